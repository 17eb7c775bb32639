// Purchase requests served into one new quotation: the pending rows listed
// for the period, one quotation item per product whatever the request or
// unit, the links and the item schedule mirroring the rows taken, the
// requests' quantities in process, and the save that is all or nothing.
#include "atendimentoscparacotacaohandle.h"

#include "cotacao.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Product P1 bought in CX, P2 in UN; default buyer 3. Request 1 (company 1,
// released, "OBS UM") has item 11 of P1 in UN "PARAF A" with row 111 (6, due
// tomorrow) and item 12 of P2 with row 121 (3, due in 40 days); request 2
// (company 2, partly served, "OBS DOIS") has item 21 of P1 in CX "PARAF B"
// with row 211 (10, 4 already in process, due in 2 days); request 3 is
// still open, with row 311 of P1.
class AtendimentoSCParaCotacaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEESTOQUE, "
            "FK_UNIDADECOMPRA) VALUES ('P1', 'PARAFUSO', 'PARAFUSO', '1', 'UN', 'CX')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEESTOQUE, "
            "FK_UNIDADECOMPRA) VALUES ('P2', 'PORCA', 'PORCA', '1', 'UN', 'UN')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR, OBSERVACAO) "
            "VALUES (1, 1, 2, CURRENT_DATE, 5, 'OBS UM')",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR, OBSERVACAO) "
            "VALUES (2, 2, 3, CURRENT_DATE, 5, 'OBS DOIS')",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR) VALUES (3, 1, 1, CURRENT_DATE, 5)",
        });
        Item(11, 1, "P1", "UN", "PARAFUSO ALFA", "PARAF A", 111, 6, 0, 1);
        Item(12, 1, "P2", "UN", "PORCA", "PORCA", 121, 3, 0, 40);
        Item(21, 2, "P1", "CX", "PARAFUSO BETA", "PARAF B", 211, 10, 4, 2);
        Item(31, 3, "P1", "UN", "PARAFUSO", "PARAF", 311, 5, 0, 1);
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
    }

    void Item(int chave, int sc, const char* produto, const char* unidade, const char* descricao, const char* reduzida,
              int linha, int quantidade, int tramite, int dias)
    {
        m_db.Execute({QStringLiteral("INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, "
                                     "FK_UNIDADEFISICA, QUANTSOLICITADA, NUMEROITEM, DESCRICAO, DESCRICAORED) "
                                     "VALUES (%1, %2, 1, '%3', '%4', %5, 1, '%6', '%7')")
                          .arg(chave)
                          .arg(sc)
                          .arg(QLatin1String(produto), QLatin1String(unidade))
                          .arg(quantidade)
                          .arg(QLatin1String(descricao), QLatin1String(reduzida)),
                      QStringLiteral("INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, "
                                     "QUANTIDADETRAMITE, QUANTIDADEENTREGUE, DATAPREVENTREGA) "
                                     "VALUES (%1, %2, %3, %4, 0, CURRENT_DATE + %5)")
                          .arg(linha)
                          .arg(chave)
                          .arg(quantidade)
                          .arg(tramite)
                          .arg(dias)});
    }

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

    // The rows of the next ten days (of one request when sc is above 0).
    QList<int> Lista(TAtendimentoSCParaCotacaoHandle& handle, qint64 sc = 0)
    {
        const QDate hoje = GetDefaultConnection()->DATE();
        handle.CarregaProgramacoes(1, sc, hoje.addDays(10), hoje);
        QList<int> linhas;
        TKxDataSet* p = handle.Programacoes();
        for (p->First(); !p->Eof(); p->Next())
            linhas << int(p->FieldByName(QStringLiteral("FK_PROGRAMACAO"))->AsLargeInt());
        return linhas;
    }

    // Types the quantities to quote per schedule row, then builds and saves.
    void Cota(TAtendimentoSCParaCotacaoHandle& handle, const std::map<int, int>& quantidades)
    {
        Lista(handle);
        TKxDataSet* p = handle.Programacoes();
        for (p->First(); !p->Eof(); p->Next()) {
            const auto it = quantidades.find(int(p->FieldByName(QStringLiteral("FK_PROGRAMACAO"))->AsLargeInt()));
            if (it == quantidades.end())
                continue;
            p->Edit();
            p->FieldByName(QStringLiteral("QUANTATENDER"))->SetAsInteger(it->second);
            p->Post();
        }
        handle.Agrupa(1);
        handle.CriaCotacao();
        handle.Grava();
    }

    TKxTestDatabase m_db;
};

TEST_F(AtendimentoSCParaCotacaoTest, PendingRowsOfTheReleasedRequestsWithinThePeriodAreListed)
{
    TAtendimentoSCParaCotacaoHandle handle;
    // Row 121 is due after the period; request 3 is not released; the list
    // runs by short description and crosses companies.
    EXPECT_EQ(Lista(handle), QList<int>({111, 211}));
    EXPECT_EQ(Lista(handle, 2), QList<int>({211}));
    TKxDataSet* p = handle.Programacoes();
    p->First();
    EXPECT_EQ(p->FieldByName(QStringLiteral("QUANTPENDENTE"))->AsInteger(), 6);
    handle.AtenderTudo();
    EXPECT_EQ(p->FieldByName(QStringLiteral("QUANTATENDER"))->AsInteger(), 6);
}

TEST_F(AtendimentoSCParaCotacaoTest, OneItemPerProductWithTheSumThePurchaseUnitAndTheFirstDescription)
{
    TAtendimentoSCParaCotacaoHandle handle;
    Cota(handle, {{111, 6}, {211, 5}});
    const QString cotacao = handle.GetCotacao()->PKValue().toString();
    EXPECT_EQ(Texto("SELECT NUMERO, FK_EMPRESA, FK_COTACAOSTATUS, FK_COMPRADOR, ENVIAROBS FROM COTACAO"),
              cotacao + " 1 1 3 0");
    EXPECT_EQ(Texto("SELECT FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, DESCRICAO, DESCRICAORED FROM COTACAOITEM"),
              "P1 CX 11.0000 PARAFUSO ALFA PARAF A");
    EXPECT_EQ(Texto("SELECT FK_SCITEM FROM SCITEMLINKCOTACAOITEM ORDER BY FK_SCITEM"), "11|21");
    // The item's schedule mirrors the rows taken, so it adds up to the item.
    EXPECT_EQ(Texto("SELECT E.QUANTIDADE, E.DATAPREVENTREGA - CURRENT_DATE, L.FK_SCITEMPROGENTREGA, L.QUANTIDADE "
                    "FROM COTACAOITEMPROGENTREGA E JOIN SCITEMPROGENTLINK L "
                    "ON L.FK_COTACAOITEMPROGENTREGA = E.PK_COTACAOITEMPROGENTREGA ORDER BY 3"),
              "6.0000 1 111 6.0000|5.0000 2 211 5.0000");
    EXPECT_EQ(Texto("SELECT SUM(QUANTIDADE) FROM COTACAOITEMPROGENTREGA"), "11.0000");
    EXPECT_EQ(Texto("SELECT PK_SCITEMPROGENTREGA, QUANTIDADETRAMITE FROM SCITEMPROGENTREGA "
                    "WHERE PK_SCITEMPROGENTREGA IN (111, 211) ORDER BY 1"),
              "111 6.0000|211 9.0000");
    EXPECT_EQ(Texto("SELECT OBS FROM COTACAO"), "OBS DOIS");
}

TEST_F(AtendimentoSCParaCotacaoTest, RowsLeftAtZeroAreIgnoredAndNoneStillGivesAnEmptyQuotation)
{
    struct Caso {
        const char* Nome;
        std::map<int, int> Quantidades;
        const char* Itens;
        const char* Tramite;
    };
    const Caso casos[] = {
        {"one row at zero", {{111, 0}, {211, 2}}, "P1 2.0000", "111 0.0000|211 6.0000"},
        {"none above zero", {}, "", "111 0.0000|211 4.0000"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM COTACAO"});
        m_db.Execute({"UPDATE SCITEMPROGENTREGA SET QUANTIDADETRAMITE = 4 WHERE PK_SCITEMPROGENTREGA = 211"});
        TAtendimentoSCParaCotacaoHandle handle;
        Cota(handle, caso.Quantidades);
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM COTACAO"), "1");
        EXPECT_EQ(Texto("SELECT FK_PRODUTO, QUANTIDADE FROM COTACAOITEM"), caso.Itens);
        EXPECT_EQ(Texto("SELECT PK_SCITEMPROGENTREGA, QUANTIDADETRAMITE FROM SCITEMPROGENTREGA "
                        "WHERE PK_SCITEMPROGENTREGA IN (111, 211) ORDER BY 1"),
                  caso.Tramite);
    }
}

TEST_F(AtendimentoSCParaCotacaoTest, AFailureAtTheLastRequestLeavesNeitherQuotationNorQuantitiesInProcess)
{
    m_db.Execute({"CREATE TRIGGER T_FALHA FOR SCITEMPROGENTREGA BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_SCITEMPROGENTREGA = 211) THEN EXCEPTION KX_ERRO 'falha injetada'; END"});
    TAtendimentoSCParaCotacaoHandle handle;
    EXPECT_THROW(Cota(handle, {{111, 6}, {211, 5}}), EKxError);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM COTACAO"), "0");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM COTACAOITEM"), "0");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM SCITEMPROGENTLINK"), "0");
    EXPECT_EQ(Texto("SELECT PK_SCITEMPROGENTREGA, QUANTIDADETRAMITE FROM SCITEMPROGENTREGA "
                    "WHERE PK_SCITEMPROGENTREGA IN (111, 211) ORDER BY 1"),
              "111 0.0000|211 4.0000");
}

} // namespace
