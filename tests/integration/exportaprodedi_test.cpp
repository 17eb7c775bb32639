// Products by layout: the record "0" cut by the layout's columns, or the
// comma-separated line of ten values; one line per product and fiscal
// classification, with the balance, average cost and ownership of a place.
// The expected lines are written by hand from the layout below.
#include "exportaprodedi.h"

#include "fintestes.h"
#include "kxclientdataset.h"
#include "kxcp1252.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Declared inside Qt's namespace so googletest can find it by argument-dependent lookup; a failed
// comparison of QString values then prints each one as quoted UTF-8 text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// One column of record "0": Tag is the content marker with its leading '#', Inicio and Fim are
// 1-based inclusive positions, and Decimais is how many implied decimals an "N" column carries, so
// 12.5 with 3 decimals is written as 00012500.
struct TColuna {
    const char* Tag;
    const char* Formato;
    int Inicio;
    int Fim;
    int Decimais;
};

// Record "0": code 1-6, classification 7-16 and masked 17-26, inventory
// month 27-33, quantity 34-41 (3 decimals), unit cost 42-49 and total 50-59
// (2 decimals), ownership 60, description 61-70; numbers zero-padded on the
// left without a decimal separator.
const TColuna kColunas[] = {
    {"#CODPRODUTO", "C", 1, 6, 0},         {"#FK_CLASFISCAL", "C", 7, 16, 0},
    {"#FK_CLASFISCAL_MASCARADA", "C", 17, 26, 0}, {"#DATAINVENTARIO", "C", 27, 33, 0},
    {"#QUANTIDADE", "N", 34, 41, 3},       {"#VALORUNITARIO", "N", 42, 49, 2},
    {"#VALORTOTAL", "N", 50, 59, 2},       {"#POSSE", "C", 60, 60, 0},
    {"#DESCRICAO", "C", 61, 70, 0},
};

// Builds a layout in TKxFormatText, one general row and then one column row per kColunas entry on
// record "0", and stores its definition in ALLEDILAYOUT under chave; Exporta finds it by that key,
// so the 16 used in SetUp must match the key ColunadoPeloLayout passes.
void GravaLayoutProdutos(qint64 chave)
{
    TKxFormatText f;
    TKxClientDataSet* info = f.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("Produtos"));
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(0);
    info->FieldByName(QStringLiteral("ZerosEsquerda"))->SetAsString(QStringLiteral("1"));
    info->Post();
    TKxClientDataSet* c = f.Colunas();
    for (const TColuna& col : kColunas) {
        c->Append();
        c->FieldByName(QStringLiteral("Linha"))->SetAsString(QStringLiteral("0"));
        // Descricao takes the tag without its '#', so "#QUANTIDADE" becomes "QUANTIDADE", while
        // Conteudo keeps the full tag.
        c->FieldByName(QStringLiteral("Descricao"))->SetAsString(QLatin1String(col.Tag).mid(1));
        c->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(col.Inicio);
        c->FieldByName(QStringLiteral("Fim"))->SetAsInteger(col.Fim);
        // The width follows from the inclusive bounds: quantity 34..41 gives 8 and the total
        // 50..59 gives 10.
        c->FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(col.Fim - col.Inicio + 1);
        c->FieldByName(QStringLiteral("Formato"))->SetAsString(QLatin1String(col.Formato));
        c->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QLatin1String(col.Tag));
        c->FieldByName(QStringLiteral("Decimal"))->SetAsInteger(col.Decimais);
        c->Post();
    }
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) VALUES (:K, 'P', :L)"),
                {{QStringLiteral("K"), chave}, {QStringLiteral("L"), f.GetDefinicao()}});
}

class ExportaProd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink returned here is kept and put back in TearDown; the three callbacks of the
        // replacement do nothing.
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        RunTimeSession()->SetCompany(1);
        ASSERT_TRUE(m_pasta.isValid());
        // A1 is linked to two classifications, 9010 on the product and 9011 through
        // FATPRODUTOCLASSFISCAL, which is why it appears on two output lines; B2 has only 9010 and
        // neither balance nor cost. Place 3 belongs to company 1 and carries POSSEPRODUTO '1'.
        m_db.Execute({
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (9010, '84713012', 'MAQ')",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (9011, '73181500', 'PARAF')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL) VALUES ('A1', 'PARAFUSO', 9010)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL) VALUES ('B2', 'PORCA', 9010)",
            "INSERT INTO FATPRODUTOCLASSFISCAL (PK_PRODUTOCLASSFISCAL, FK_PRODUTO, FK_CLASFISCAL) VALUES (1, 'A1', 9011)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, POSSEPRODUTO) "
            "VALUES (3, 'TERCEIROS', 1, '1')",
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
            "VALUES (1, 'A1', 3, '2026-02-10', 12.5)",
            // After the base date: not part of the picture.
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
            "VALUES (2, 'A1', 3, '2026-04-01', 99)",
            "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, TIPOTABELA, FK_EMPRESAS, FK_PRODUTO, TIPO, DATA, "
            "CUSTOMEDIOUNIT) VALUES (1, 'PERM', 1, 'A1', 'CO', '2026-02-01', 3.4567)",
        });
        GravaLayoutProdutos(16);
    }
    void TearDown() override { KxSetWaitSink(m_espera); }

    // Reads the export as Windows-1252, checks that it ends with CR LF, drops that last CR LF and
    // splits the rest, so an empty file gives an empty list; a missing file gives the single
    // marker "<sem arquivo>", which fails any comparison with a readable value.
    QStringList Linhas(const QString& caminho)
    {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<sem arquivo>")};
        QString texto = KxCp1252Decode(f.readAll());
        EXPECT_TRUE(texto.isEmpty() || texto.endsWith(QStringLiteral("\r\n")));
        texto.chop(2);
        return texto.isEmpty() ? QStringList() : texto.split(QStringLiteral("\r\n"));
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QTemporaryDir m_pasta;
};

// The first expected line traced by column: "A1    " at 1-6, "73181500  " at 7-16, "7318.15.00" at
// 17-26, "03/2026" at 27-33, "00012500" for 12.500 at 34-41, "00000346" at 42-49, "0000004321" at
// 50-59, ownership "1" from place 3, then "PARAFUSO  ". The balance of 99 is dated after 31 March
// and is left out.
TEST_F(ExportaProd, ColunadoPeloLayout)
{
    const QString caminho = QDir(m_pasta.path()).filePath(QStringLiteral("produtos.txt"));
    TExportaProdEdi e;
    e.Exporta(caminho, std::nullopt, QDate(2026, 3, 31), 3, 16);
    // 12,500 x 3,4567 = 43,20875: 43,21 in two decimals; the cost 3,46.
    EXPECT_EQ(Linhas(caminho), (QStringList{
                                   QStringLiteral("A1    73181500  7318.15.0003/2026000125000000034600000043211PARAFUSO  "),
                                   QStringLiteral("A1    84713012  8471.30.1203/2026000125000000034600000043211PARAFUSO  "),
                                   QStringLiteral("B2    84713012  8471.30.1203/2026000000000000000000000000001PORCA     "),
                               }));
    // Only the export file is in the folder afterwards; nothing else is created beside it.
    EXPECT_EQ(QDir(m_pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("produtos.txt")});
}

// With Colunado off, the layout key passed is 0 and each line holds ten comma-separated values
// ending in a blank. Every case writes to one path, and the empty result of "nenhum escolhido"
// shows that each export replaces the earlier content. For place 99, which has no row, ownership
// is "0" and balance and total are zero, while the cost 3.46 stays, since the seeded average cost
// names a company and product but no place.
TEST_F(ExportaProd, SeparadoPorVirgulas)
{
    const QString caminho = QDir(m_pasta.path()).filePath(QStringLiteral("produtos.csv"));
    const QString a1 = QStringLiteral("\"A1\",\"03/2026\",12.50,3.46,\"0.00\",43.21,\"1\",\"\",\"\",\"\" ");
    const QString b2 = QStringLiteral("\"B2\",\"03/2026\",0.00,0.00,\"0.00\",0.00,\"1\",\"\",\"\",\"\" ");
    const struct {
        const char* nome;
        std::optional<QStringList> produtos;
        int local;
        QStringList linhas;
    } casos[] = {
        {"todos", std::nullopt, 3, {a1, a1, b2}},
        {"só os escolhidos", QStringList{QStringLiteral("B2")}, 3, {b2}},
        {"nenhum escolhido", QStringList{}, 3, {}},
        {"local que não existe: posse 0, sem saldo",
         QStringList{QStringLiteral("A1")},
         99,
         {QStringLiteral("\"A1\",\"03/2026\",0.00,3.46,\"0.00\",0.00,\"0\",\"\",\"\",\"\" "),
          QStringLiteral("\"A1\",\"03/2026\",0.00,3.46,\"0.00\",0.00,\"0\",\"\",\"\",\"\" ")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TExportaProdEdi e;
        e.Colunado = false;
        e.Exporta(caminho, caso.produtos, QDate(2026, 3, 31), caso.local, 0);
        EXPECT_EQ(Linhas(caminho), caso.linhas);
    }
}

// Masking groups the digits 4, 2, 2 with dots, and a short code still gets both dots: "8471" gives
// "8471..". Values come out with two decimals, 2.005 rounding up to 2.01 and -1.5 padded to -1.50.
TEST(ExportaProdRegras, ClassificacaoMascaradaEValores)
{
    EXPECT_EQ(TExportaProdEdi::ClassificacaoMascarada(QStringLiteral("84713012")), QStringLiteral("8471.30.12"));
    EXPECT_EQ(TExportaProdEdi::ClassificacaoMascarada(QStringLiteral("8471")), QStringLiteral("8471.."));
    EXPECT_EQ(TExportaProdEdi::FormataValor(fintestes::Dec("2.005")), QStringLiteral("2.01"));
    EXPECT_EQ(TExportaProdEdi::FormataValor(fintestes::Dec("-1.5")), QStringLiteral("-1.50"));
}

// The unknown layout key 77 raises the message below and no file appears at the path, so the
// layout is looked up before anything is written.
TEST_F(ExportaProd, LayoutQueNaoExisteNaoCriaArquivo)
{
    const QString caminho = QDir(m_pasta.path()).filePath(QStringLiteral("nada.txt"));
    TExportaProdEdi e;
    EXPECT_EQ(fintestes::MensagemDe([&] { e.Exporta(caminho, std::nullopt, QDate(2026, 3, 31), 3, 77); }),
              QStringLiteral("-O Layout não foi encontrado."));
    EXPECT_FALSE(QFile::exists(caminho));
}

} // namespace
