// Requisitions imported from a planning sheet: the groups by destination or
// by observation, the carrier read from a text cell, the group the origin
// place cannot supply, an empty sheet, and a sheet read and built once.
#include "importarmexcelhandle.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print a failed QString comparison as quoted text.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Company 1 with places 1 (origin), 10 and 11 (destinations) and the
// automatic transfer set, so the sheet carries destination in A, quantity in
// D, product in E. P1 holds 100 at place 1; P2 holds 5.
class ImportaRmExcelTest : public ::testing::Test {
protected:
    // Only place 1 holds stock: 100 of P1 and 5 of P2. The RM sequence restarts at 100 before any
    // requisition is made. The cooperator name ANA is what the requisition header stores as its
    // requester.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'CENTRAL', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (10, 'LOJA A', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (11, 'LOJA B', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (20, 'TRANSF', 1)",
            "UPDATE FATPREFERENCIA SET FK_OPFISICATRANSFAUTO = 20 WHERE PK_PREFERENCIA = 1",
            "UPDATE ALLEMPRESAS SET FK_PREFERENCIA = 1 WHERE PK_EMPRESAS = 1",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (1, 'TRANSFERENCIA')",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (4, 'OBRA')",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (7, 'EVENTO')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
            "VALUES ('P1', 'PARAFUSO SEXTAVADO', 'PARAFUSO', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
            "VALUES ('P2', 'PORCA', 'PORCA', 'UN')",
            "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
            "TIPOLANCAMENTO) VALUES (9001, 1, 'P1', '2026-01-02 08:00:00', 100, 'E')",
            "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
            "TIPOLANCAMENTO) VALUES (9002, 1, 'P2', '2026-01-02 08:00:00', 5, 'E')",
            "ALTER SEQUENCE RM RESTART WITH 100",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        RunTimeSession()->GetERPInfo()->NomeCooperador = QStringLiteral("ANA");
    }

    // One sheet line: destination, product, quantity, observation, carrier.
    struct Linha {
        const char* Destino;
        const char* Produto;
        const char* Qtde;
        const char* Obs = "";
        const char* Transp = "7";
    };
    // Each line fills column A with the destination, D with the quantity and E with the product.
    // The delivery date 01/04/2026, origin 1, vehicle 2 and requisition date 15/03/2026 are the
    // same on every line. Every call writes a new numbered file, such as plan1.csv, so an earlier
    // sheet is never overwritten.
    QString Planilha(const QList<Linha>& linhas)
    {
        QString texto = QStringLiteral("DESTINO;B;C;QTDE;PRODUTO;DATA;ORIGEM;VEICULO;DATARM;TRANSP;OBS\n");
        for (const Linha& l : linhas)
            texto += QStringLiteral("%1;;;%2;%3;01/04/2026;1;2;15/03/2026;%4;%5\n")
                         .arg(QLatin1String(l.Destino), QLatin1String(l.Qtde), QLatin1String(l.Produto),
                              QLatin1String(l.Transp), QString::fromUtf8(l.Obs));
        const QString arquivo = m_pasta.filePath(QStringLiteral("plan%1.csv").arg(++m_arquivos));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(texto.toUtf8());
        return arquivo;
    }

    // Joins columns with spaces and rows with '|', so a single-row, single-column count such as
    // "0" can be compared directly.
    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    // The quantities of each requisition's items, requisitions in key order.
    QString Grupos()
    {
        // Each requisition becomes its item quantities, cast to integers and joined by commas,
        // with requisitions separated by '|'. For example, two requisitions with items 2, 3, 4 and
        // 5 give "2,3,4|5".
        QStringList grupos;
        for (const kxsql::TRow& rm : kxsql::Select(m_db.Connection(), QStringLiteral("SELECT PK_RM FROM RM ORDER BY 1"))) {
            QStringList itens;
            for (const kxsql::TRow& item :
                 kxsql::Select(m_db.Connection(),
                               QStringLiteral("SELECT CAST(QUANTIDADE AS INTEGER) FROM RMITEM WHERE FK_RM = %1 "
                                              "ORDER BY PK_RMITEM")
                                   .arg(kxsql::Key(rm[0]))))
                itens << kxsql::Text(item[0]);
            grupos << itens.join(QLatin1Char(','));
        }
        return grupos.join(QLatin1Char('|'));
    }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
    int m_arquivos = 0;
};

TEST_F(ImportaRmExcelTest, LinesAreGroupedByDestinationOrByObservation)
{
    struct Caso {
        int Finalidade;
        QList<Linha> Linhas;
        const char* Grupos;
    };
    // Quantities number the lines: 2 is sheet line 2, and so on.
    const Caso casos[] = {
        {1, {{"10", "P1", "2"}, {"10", "P1", "3"}, {"10", "P1", "4"}, {"11", "P1", "5"}}, "2,3,4|5"},
        {4,
         {{"10", "P1", "2"}, {"10", "P1", "3"}, {"10", "P1", "4", "A"}, {"10", "P1", "5"}, {"11", "P1", "6"},
          {"11", "P1", "7", "B"}, {"10", "P1", "8"}, {"10", "P1", "9"}},
         "2,3,4|5,6,7|8,9"},
        {7, {{"10", "P1", "2"}, {"11", "P1", "3"}}, "2,3"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Finalidade);
        // Rows are deleted children first, so each case starts with no requisitions.
        m_db.Execute({"DELETE FROM RMITEMPROGENTREGA", "DELETE FROM RMITEMCUSTO", "DELETE FROM RMITEM",
                      "DELETE FROM RM"});
        TImportaRmExcelHandle handle;
        handle.Finalidade = caso.Finalidade;
        handle.CarregaPlanilha(Planilha(caso.Linhas));
        handle.GeraRMs();
        EXPECT_EQ(Grupos(), QString::fromLatin1(caso.Grupos));
        EXPECT_EQ(Texto("SELECT DISTINCT FK_RMFINALIDADE FROM RM").toInt(), caso.Finalidade);
        // The logged count equals the number of groups, which is the count of '|' plus one. For
        // "2,3,4|5,6,7|8,9" that gives 3.
        EXPECT_TRUE(handle.Log().contains(
            QStringLiteral("%1 RMs Importadas com sucesso.").arg(QString::fromLatin1(caso.Grupos).count('|') + 1)))
            << handle.Log().join('\n').toStdString();
    }
    // Without an observation the header says only where it came from.
    EXPECT_EQ(Texto("SELECT OBSERVACAO FROM RM"), "Rm importada de Planilha Excel.");
}

TEST_F(ImportaRmExcelTest, TheHeaderTakesThePlacesCarrierAndRequisitionDate)
{
    TImportaRmExcelHandle handle;
    handle.Finalidade = 4;
    handle.CarregaPlanilha(Planilha({{"10", "P1", "2", "OBRA NORTE", "TRANSP X"}}));
    TKxDataSet* dados = handle.DadosTemp();
    ASSERT_EQ(dados->RecordCount(), 1);
    // The carrier cell holds the text "TRANSP X", and the expected carrier is 344 both here in the
    // temporary data and later in the header.
    EXPECT_EQ(dados->FieldByName(QStringLiteral("FK_TRANSP"))->AsInteger(), 344);
    // The temporary data adds the sheet line number to the observation, but the saved header keeps
    // only the observation text after its fixed prefix.
    EXPECT_EQ(dados->FieldByName(QStringLiteral("Obs"))->AsString(), "OBRA NORTE - Ln 2");
    EXPECT_EQ(dados->FieldByName(QStringLiteral("LocalDestino"))->AsString(), "LOJA A");
    handle.GeraRMs();
    EXPECT_EQ(Texto("SELECT FK_EMPRESA, FK_LOCALESTOQUEORIGEM, FK_LOCALESTOQUEDESTINO, FK_TIPOVEICULO, FK_TRANSP, "
                    "CAST(DATA AS VARCHAR(10)), SOLICITANTE, OBSERVACAO FROM RM"),
              "1 1 10 2 344 2026-03-15 ANA Rm importada de Planilha Excel. OBRA NORTE");
    // The item's unit and description come from the product: stock unit UN and the short
    // description PARAFUSO rather than DESCRICAO. The delivery date comes from the sheet's DATA
    // column.
    EXPECT_EQ(Texto("SELECT I.FK_PRODUTO, I.FK_UNIDADEFISICA, I.DESCRICAO, CAST(E.DATAPREVENTREGUE AS DATE) "
                    "FROM RMITEM I INNER JOIN RMITEMPROGENTREGA E ON (E.FK_RMITEM = I.PK_RMITEM)"),
              "P1 UN PARAFUSO 2026-04-01");
}

// With no purpose set, the lines still split by destination. The group for place 11 needs 8 of P2
// against 5 at the origin, so the whole group is dropped, including its P1 line. The log names the
// group's first sheet line, 3.
TEST_F(ImportaRmExcelTest, AGroupTheOriginCannotSupplyIsNotSaved)
{
    TImportaRmExcelHandle handle;
    handle.CarregaPlanilha(Planilha({{"10", "P1", "2"}, {"11", "P2", "8"}, {"11", "P1", "1"}}));
    handle.GeraRMs();
    EXPECT_EQ(Grupos(), "2");
    EXPECT_TRUE(handle.Log().contains("Saldo Insuficiente para o produto: P2"));
    EXPECT_TRUE(handle.Log().contains("RM não gerada, verifique a linha: 3"));
    EXPECT_TRUE(handle.Log().contains("1 RMs Importadas com sucesso."));
    // A product that may go negative is never short.
    m_db.Execute({"UPDATE FATPRODUTO SET QUANTIDADENEGAT = '1' WHERE PK_PRODUTO = 'P2'", "DELETE FROM RMITEMPROGENTREGA",
                  "DELETE FROM RMITEMCUSTO", "DELETE FROM RMITEM", "DELETE FROM RM"});
    TImportaRmExcelHandle outro;
    outro.CarregaPlanilha(Planilha({{"11", "P2", "8"}}));
    outro.GeraRMs();
    EXPECT_EQ(Grupos(), "8");
}

// A sheet with only its header creates no requisition and still logs a count of 0.
TEST_F(ImportaRmExcelTest, AnEmptySheetCreatesNothing)
{
    TImportaRmExcelHandle handle;
    handle.CarregaPlanilha(Planilha({}));
    handle.GeraRMs();
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM RM"), "0");
    EXPECT_TRUE(handle.Log().contains("0 RMs Importadas com sucesso."));
}

// Loading the same file twice keeps 2 rows, not 4, and generating twice still leaves only the two
// requisitions that Requisicoes lists.
TEST_F(ImportaRmExcelTest, BackAndForwardReadsAndBuildsOnce)
{
    TImportaRmExcelHandle handle;
    const QString arquivo = Planilha({{"10", "P1", "2"}, {"11", "P1", "3"}});
    handle.CarregaPlanilha(arquivo);
    handle.CarregaPlanilha(arquivo);
    EXPECT_EQ(handle.DadosTemp()->RecordCount(), 2);
    handle.GeraRMs();
    handle.GeraRMs();
    EXPECT_EQ(Grupos(), "2|3");
    EXPECT_EQ(handle.Requisicoes().size(), 2);
}

TEST_F(ImportaRmExcelTest, ThePurposeTypedIsANumberOrOne)
{
    // The text is trimmed and read as an integer, so " 7 " gives 7. Blank or non-numeric text
    // falls back to purpose 1.
    const std::pair<const char*, int> casos[] = {{"4", 4}, {" 7 ", 7}, {"", 1}, {"x", 1}};
    for (const auto& [texto, finalidade] : casos)
        EXPECT_EQ(TImportaRmExcelHandle::FinalidadeDe(QString::fromLatin1(texto)), finalidade) << texto;
}

} // namespace
