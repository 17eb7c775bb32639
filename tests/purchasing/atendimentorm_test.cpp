// Serving released requisitions: what stock is offered to each line across
// the run, the exit documents with their cost-centre shares, the purchase
// requests and production orders, the booking on the requisitions, the
// posting that waits for a guide, and a second step that fails whole.
#include "atendimentormhandle.h"
#include "vendas.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "prodcontrolelotehandle.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Tests TAtendimentoRMHandle against a seeded test database. The fixture builds the company, stock
// place, exit operation, units, three stocked products, purposes and cost centres; helpers add
// requisitions, edit a line's split and flatten query results into text. Each test loads
// requisitions with CarregaRequisicoes and may change the split through Linhas(). It then runs
// GeraDocumentos and FinalizaAtendimento, each in its own committed transaction, and compares the
// rows written with expected strings. PrintTo makes gtest show QString values in quotes in failure
// output.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Runs the action and returns the message of an EKxError it throws, or an empty QString if it
// finishes. Other exception types are not caught, and they fail the test. Tests expecting success
// compare against "".
QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QString();
}

// Company 1, place 1, exit operation 20 at place 1. P1 kept in UN (factor
// 1), bought in CX12 (factor 12), holds 10 at place 1; NEG allows negative
// stock and holds 10 too; LOTE is lot-controlled and holds 10. Purposes: 1
// serves on the day, 2 on the requisition's date (2026-03-01).
class AtendimentoRmTest : public ::testing::Test {
protected:
    // The CX12 factor of 12 set here drives the purchase-unit conversion checked later. Every
    // product starts with an entry movement of 10 at place 1 dated 2026-01-02, before every
    // requisition date used.
    void SetUp() override
    {
        InstalaVendas();
        QStringList sql = {
            "UPDATE FATUNIDADEFISICA SET FATOR = 1 WHERE PK_UNIDADEFISICA = 'UN'",
            "INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX12', 'CAIXA', 12)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (20, 'SAIDA', 1)",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (201, 20, 1, 'S', 'N')",
            "UPDATE FATPREFERENCIA SET FK_OPFISICATRANSFAUTO = NULL, METODOESTOQUE = 'PERM' WHERE PK_PREFERENCIA = 1",
            "UPDATE ALLEMPRESAS SET FK_PREFERENCIA = 1 WHERE PK_EMPRESAS = 1",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO, ATENDRMNADATARM) VALUES (1, 'CONSUMO', '0')",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO, ATENDRMNADATARM) VALUES (2, 'OBRA', '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO) VALUES (31, '31', 'A')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO) VALUES (32, '32', 'B')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO) VALUES (33, '33', 'C')",
        };
        // Each row holds the product key, the QUANTIDADENEGAT flag and the CONTROLELOTE flag, in
        // that order.
        const char* produtos[][3] = {{"P1", "0", "0"}, {"NEG", "1", "0"}, {"LOTE", "0", "1"}};
        // chave runs 1..3, giving FATPRODLOCALEST keys 1..3 and FATMOVESTOQUE keys 9001..9003.
        int chave = 0;
        for (const auto& p : produtos) {
            ++chave;
            sql << QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, "
                                  "FK_UNIDADECOMPRA, QUANTIDADENEGAT, CONTROLELOTE) "
                                  "VALUES ('%1', 'PRODUTO %1', 'UN', 'CX12', '%2', '%3')")
                       .arg(QLatin1String(p[0]), QLatin1String(p[1]), QLatin1String(p[2]))
                << QStringLiteral("INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, "
                                  "FK_LOCALESTOQUE, ESTOQUEDEFAULT, ATIVO) VALUES (%1, '%2', 1, 1, '1', '1')")
                       .arg(chave)
                       .arg(QLatin1String(p[0]))
                << QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, "
                                  "QUANTENTRADA, TIPOLANCAMENTO) VALUES (%1, 1, '%2', '2026-01-02 08:00:00', 10, "
                                  "'E')")
                       .arg(9000 + chave)
                       .arg(QLatin1String(p[0]));
        }
        m_db.Execute(sql);
        RunTimeSession()->SetCompany(1);
        // Defaults for every test: a shipping guide is in use, there is no reservation on release,
        // and there is no per-lot registration. Tests that need other values override them after
        // SetUp.
        Config("UsaGuiaRemessa", "1");
        Config("ReservaAoLiberarRM", "0");
        Config("RegistroPorLote", "0");
    }

    void TearDown() override { TProdControleLoteHandle::Hooks.TelaLotes = nullptr; }

    void Config(const char* coluna, const char* valor)
    {
        // Sets the column to the quoted value on every CONFIGGERAL row.
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET %1 = '%2'").arg(QLatin1String(coluna),
                                                                            QLatin1String(valor))});
    }

    // Requisition rm (released, place of origin 1) with one item of the
    // product (key rm * 10 + 1) and one delivery line of the quantity
    // (key rm * 100 + 11).
    void Rm(int rm, const char* produto, const char* quantidade, int finalidade = 1, const QString& extra = {})
    {
        QStringList sql = {
            QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_RMFINALIDADE, DATA, SOLICITANTE, "
                           "FK_LOCALESTOQUEORIGEM, EMPROCESSOCOMPRA, EMPROCESSOPRODUCAO) "
                           "VALUES (%1, 1, 2, %2, '2026-03-01', 'ANA', 1, '0', '0')")
                .arg(rm)
                .arg(finalidade),
            QStringLiteral("INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
                           "FK_RMITEMSTATUS, QUANTATENDIDA, DESCRICAO) VALUES (%1, %2, '%3', 'UN', %4, 1, 0, 'ITEM')")
                .arg(rm * 10 + 1)
                .arg(rm)
                .arg(QLatin1String(produto), QLatin1String(quantidade)),
            QStringLiteral("INSERT INTO RMITEMPROGENTREGA (PK_RMITEMPROGENTREGA, FK_RMITEM, QUANTIDADE, "
                           "QUANTIDADEENTREGUE, QUANTIDADETRAMITE, DATAPREVENTREGUE, FINALIZADO) "
                           "VALUES (%1, %2, %3, 0, 0, '2026-04-01', '0')")
                .arg(rm * 100 + 11)
                .arg(rm * 10 + 1)
                .arg(QLatin1String(quantidade)),
        };
        // extra runs after the inserts, so it can update the rows just created (e.g. clear the
        // place of origin or set a cost centre).
        if (!extra.isEmpty())
            sql << extra;
        m_db.Execute(sql);
    }

    void Carrega(TAtendimentoRMHandle& handle)
    {
        // Loads company 1 with exit operation 20 over all of 2026. A 0 in the fourth argument
        // loads every matching requisition; tests that need a single one pass its key instead.
        handle.CarregaRequisicoes(1, 20, 0, 0, QDate(2026, 1, 1), QDate(2026, 12, 31));
    }

    // Sets the split of the requisition's line: stock, purchase, production.
    static void Divide(TAtendimentoRMHandle& handle, qint64 rm, const char* atender, const char* comprar = "0",
                       const char* produzir = "0")
    {
        TKxDataSet* linhas = handle.Linhas();
        // Clears any range on the lines, so Locate searches every loaded line and not only those
        // of the current requisition. Because the helper returns void, ASSERT_TRUE only leaves the
        // helper when the line is missing.
        linhas->CancelRange();
        ASSERT_TRUE(linhas->Locate(QStringLiteral("fk_rm"), rm));
        linhas->Edit();
        linhas->FieldByName(QStringLiteral("quantAtender"))->SetAsString(QString::fromLatin1(atender));
        linhas->FieldByName(QStringLiteral("quantComprar"))->SetAsString(QString::fromLatin1(comprar));
        linhas->FieldByName(QStringLiteral("quantProduzir"))->SetAsString(QString::fromLatin1(produzir));
        linhas->Post();
    }

    // Both steps, each in its own transaction, as the wizard runs them.
    static void Atende(TAtendimentoRMHandle& handle, const QString& motivo = {})
    {
        {
            // The first step is committed before the second starts. A failure in
            // FinalizaAtendimento therefore cannot undo the exit documents, as the
            // failed-second-step test shows.
            TKxTransacao transacao;
            handle.GeraDocumentos();
            transacao.Commit();
        }
        TKxTransacao transacao;
        handle.FinalizaAtendimento(motivo);
        transacao.Commit();
    }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        // Each row's values are trimmed and joined with spaces, and rows are joined with '|'. For
        // example, two rows give "31 UN 2.50000|32 UN 2.50000".
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    TKxTestDatabase m_db;
};

// For P1 (10 in stock), requisition 1 is offered 8 and requisition 2 only the remaining 2, with
// situations 1 and 0. NEG may go negative, so it is offered the full 8 and 6, with both situations
// 1.
TEST_F(AtendimentoRmTest, StockIsPromisedFirstComeFirstServedAcrossTheRun)
{
    struct Caso {
        const char* Produto;
        const char* Ofertas;
        const char* Situacoes;
    };
    // Requisition 1 needs 8 and requisition 2 needs 6 of 10 in stock.
    const Caso casos[] = {
        {"P1", "8.00000 2.00000", "1 0"},
        {"NEG", "8.00000 6.00000", "1 1"},
    };
    // rm is the key offset of the current case, so case 2 uses requisitions 3 and 4.
    int rm = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Produto);
        Rm(rm + 1, caso.Produto, "8");
        Rm(rm + 2, caso.Produto, "6");
        TAtendimentoRMHandle handle;
        handle.CarregaRequisicoes(1, 20, 0, 0, QDate(2026, 1, 1), QDate(2026, 12, 31));
        QStringList ofertas;
        QStringList situacoes;
        TKxDataSet* requisicoes = handle.Requisicoes();
        // Moving through the requisitions brings Linhas() to the current requisition's single
        // line, which is why RecordCount is asserted as 1.
        for (requisicoes->First(); !requisicoes->Eof(); requisicoes->Next()) {
            // Skips requisitions from earlier cases, which belong to another product.
            if (requisicoes->FieldByName(QStringLiteral("PK_RM"))->AsInteger() <= rm)
                continue;
            ASSERT_EQ(handle.Linhas()->RecordCount(), 1);
            ofertas << handle.Linhas()->FieldByName(QStringLiteral("quantAtender"))->AsString();
            situacoes << QString::number(handle.SituacaoLinha());
        }
        EXPECT_EQ(ofertas.join(QLatin1Char(' ')), QString::fromLatin1(caso.Ofertas));
        EXPECT_EQ(situacoes.join(QLatin1Char(' ')), QString::fromLatin1(caso.Situacoes));
        // Marks this case's requisitions with status 5 before the next case runs.
        m_db.Execute({QStringLiteral("UPDATE RM SET FK_RMSTATUS = 5 WHERE PK_RM <= %1").arg(rm + 2)});
        rm += 2;
    }
}

// Requisition 1 has 8 pending. 4+2+2 equals 8 and passes; 5+2+2 is 9 and is rejected; all zeros is
// rejected because nothing was given to serve.
TEST_F(AtendimentoRmTest, TheSplitIsCheckedAgainstWhatIsPending)
{
    Rm(1, "P1", "8");
    TAtendimentoRMHandle handle;
    Carrega(handle);
    struct Caso {
        const char* Atender;
        const char* Comprar;
        const char* Produzir;
        const char* Mensagem;
    };
    const Caso casos[] = {
        {"4", "2", "2", ""},
        {"5", "2", "2", "Produto \"P1 - ITEM \"\r\nexcede a quantidade pendente para atendimento !"},
        {"0", "0", "0", "Não informada quantidade para atendimento para nenhum Item !"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Atender);
        // The same handle and line are reused, so each case overwrites the previous split.
        Divide(handle, 1, caso.Atender, caso.Comprar, caso.Produzir);
        QString mensagem;
        // An empty expected message means ValidaQuantidades must return true.
        EXPECT_EQ(handle.ValidaQuantidades(mensagem), *caso.Mensagem == 0);
        EXPECT_EQ(mensagem, QString::fromUtf8(caso.Mensagem));
    }
}

// Served 10 is split by the cost lines' weights. Weights 1,1,2 give 2.5, 2.5 and 5. Weights 1,1,1
// give 3.33333 twice, and the last share takes 3.33334 so the three add up to 10.
TEST_F(AtendimentoRmTest, CostCentreSharesAreInTheStockUnitAndAddUpToTheServedQuantity)
{
    struct Caso {
        QList<int> Linhas;
        const char* Partes;
    };
    // Shares used to be multiplied by the purchase unit's factor (12).
    const Caso casos[] = {
        {{1, 1, 2}, "31 UN 2.50000|32 UN 2.50000|33 UN 5.00000"},
        {{1, 1, 1}, "31 UN 3.33333|32 UN 3.33333|33 UN 3.33334"},
    };
    int rm = 0;
    for (const Caso& caso : casos) {
        ++rm;
        SCOPED_TRACE(rm);
        QStringList custos;
        // The cost rows hang on item rm*10+1 and use cost centres 31, 32, 33 in order.
        for (int i = 0; i < caso.Linhas.size(); ++i)
            custos << QStringLiteral("INSERT INTO RMITEMCUSTO (PK_RMITEMCUSTO, FK_RMITEM, FK_CENTROCUSTO, QUANTIDADE) "
                                     "VALUES (%1, %2, %3, %4)")
                          .arg(rm * 100 + i)
                          .arg(rm * 10 + 1)
                          .arg(31 + i)
                          .arg(caso.Linhas[i]);
        // The requisition is inserted before the cost rows, which refer to its item.
        Rm(rm, "P1", "10");
        m_db.Execute(custos);
        // Resets P1's stock to exactly 10, so the second case is not short after the first case's
        // exit.
        m_db.Execute({"DELETE FROM FATMOVESTOQUE", QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, "
                                                                  "FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
                                                                  "TIPOLANCAMENTO) VALUES (%1, 1, 'P1', "
                                                                  "'2026-01-02 08:00:00', 10, 'E')")
                                                       .arg(9100 + rm)});
        TAtendimentoRMHandle handle;
        // The fourth argument restricts the load to this case's requisition.
        handle.CarregaRequisicoes(1, 20, 0, rm, QDate(2026, 1, 1), QDate(2026, 12, 31));
        Divide(handle, rm, "10");
        Atende(handle);
        ASSERT_EQ(handle.Documentos().size(), 1);
        EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CENTROCUSTO, FK_UNIDADEFISICA, QTDESOLICITADA FROM "
                                       "FATCONTROLEINTERNOADJ WHERE FK_CONTROLEINTERNOEST = %1 "
                                       "ORDER BY PK_CONTROLEINTERNOADJ")
                          .arg(handle.Documentos().first())),
                  QString::fromLatin1(caso.Partes));
        // Each control item is linked to the requisition item.
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM RMITEMLINKCTLITEM WHERE FK_RMITEM = %1").arg(rm * 10 + 1)),
                  QString::number(caso.Linhas.size()));
    }
}

// Purpose 1 (ATENDRMNADATARM '0') dates its exit document with the connection's current date.
// Purpose 2 ('1') uses the requisition's date, 2026-03-01. With no Divide, each requisition's 2
// are served from stock in a document of its own.
TEST_F(AtendimentoRmTest, TheExitDocumentIsDatedByThePurpose)
{
    Rm(1, "P1", "2", 1);
    Rm(2, "P1", "2", 2);
    TAtendimentoRMHandle handle;
    Carrega(handle);
    Atende(handle);
    ASSERT_EQ(handle.Documentos().size(), 2);
    const QString hoje = m_db.Connection()->DATE().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(Texto("SELECT TIPOMOVIMENTO, TIPO, SOLICITANTE, OBS, FK_EMPRESAS FROM FATCONTROLEINTERNOEST "
                    "ORDER BY PK_CONTROLEINTERNOEST"),
              "S 0 ANA Movimento de Atendimento de Requisição n. 1 1|"
              "S 0 ANA Movimento de Atendimento de Requisição n. 2 1");
    EXPECT_EQ(Texto("SELECT CAST(DATA AS VARCHAR(10)) FROM FATCONTROLEINTERNOEST ORDER BY PK_CONTROLEINTERNOEST"),
              hoje + QStringLiteral("|2026-03-01"));
    // Served: the lines are delivered and the requisitions fully served.
    EXPECT_EQ(Texto("SELECT QUANTIDADEENTREGUE, FINALIZADO FROM RMITEMPROGENTREGA ORDER BY 1"),
              "2.000000 1|2.000000 1");
    // Both requisitions reach status 4 once their only lines are fully delivered.
    EXPECT_EQ(Texto("SELECT FK_RMSTATUS FROM RM ORDER BY PK_RM"), "4|4");
}

// Nothing comes from stock and 5 are bought. The extra statement gives the requisition cost centre
// 31, which the purchase request's cost row carries.
TEST_F(AtendimentoRmTest, BuyingInThePurchaseUnitWaitsForReleaseAndPutsTheLineInProcess)
{
    Rm(1, "P1", "10", 1, "UPDATE RM SET FK_CENTROCUSTO = 31 WHERE PK_RM = 1");
    TAtendimentoRMHandle handle;
    Carrega(handle);
    Divide(handle, 1, "0", "5");
    Atende(handle);
    // Nothing is served from stock, so no exit document is created.
    EXPECT_TRUE(handle.Documentos().isEmpty());
    ASSERT_EQ(handle.Solicitacoes().size(), 1);
    // The request carries company 1 and status 6, and its note names the requisition.
    EXPECT_EQ(Texto("SELECT FK_EMPRESA, FK_SCSTATUS, OBSERVACAO FROM SC"),
              "1 6 Solicitação gerada pelo atendimento de Requisição de Material n.º 1");
    EXPECT_EQ(Texto("SELECT FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, FK_SCITEMSTATUS FROM SCITEM"),
              "P1 CX12 60.0000 1");
    EXPECT_EQ(Texto("SELECT FK_CENTROCUSTO, QUANTIDADE FROM SCITEMCUSTO"), "31 60.0000");
    EXPECT_EQ(Texto("SELECT L.FK_RMITEM FROM RMITEMLINKSCITEM L"), "11");
    EXPECT_EQ(Texto("SELECT CAST(E.DATAPREVENTREGA AS DATE), L.FK_RMITEMPROGENTREGA, L.QUANTIDADE "
                    "FROM SCITEMPROGENTREGA E INNER JOIN RMITEMPROGENTLINK L "
                    "ON (L.FK_SCITEMPROGENTREGA = E.PK_SCITEMPROGENTREGA)"),
              "2026-04-01 111 60.000000");
    // 60 in boxes of 12 are 5 in process on the requisition's line.
    EXPECT_EQ(Texto("SELECT QUANTIDADETRAMITE, QUANTIDADEENTREGUE FROM RMITEMPROGENTREGA"), "5.000000 0.000000");
}

// The production order for 4 takes the due date 2026-04-01 and keys 11 and 111 from the
// requisition's line. Its order number is 1, and it marks the requisition as in production.
TEST_F(AtendimentoRmTest, MakingCreatesAProductionOrderForTheLine)
{
    Rm(1, "P1", "10");
    TAtendimentoRMHandle handle;
    Carrega(handle);
    Divide(handle, 1, "0", "0", "4");
    Atende(handle);
    EXPECT_EQ(Texto("SELECT FK_EMPRESA, QUANTIDADE, NUMEROPEDIDO, FK_PRODUTO, ORIGEM, CAST(DATAENTREGA AS DATE), "
                    "FK_RMITEM, FK_RMITEMPROGENTREGA, FK_OPSTATUS FROM PCPOP"),
              "1 4.0000 1 P1 RM 2026-04-01 11 111 1");
    EXPECT_EQ(Texto("SELECT EMPROCESSOPRODUCAO FROM RM"), "1");
    // Loaded again, the line shows only what is not being made.
    Carrega(handle);
    EXPECT_EQ(handle.Linhas()->FieldByName(QStringLiteral("quantPendente"))->AsString(), "6.00000");
}

// With UsaGuiaRemessa '1', the exit item has no stock movement and no average-cost row. With '0',
// it has one of each.
TEST_F(AtendimentoRmTest, ExitDocumentsArePostedAtOnceOnlyWithoutAShippingGuide)
{
    struct Caso {
        const char* Guia;
        const char* Movimentos;
    };
    const Caso casos[] = {{"1", "0 0"}, {"0", "1 1"}};
    int rm = 0;
    for (const Caso& caso : casos) {
        ++rm;
        SCOPED_TRACE(caso.Guia);
        // The configuration changes before loading, so each case's handle reads its own value.
        Config("UsaGuiaRemessa", caso.Guia);
        Rm(rm, "P1", "3");
        TAtendimentoRMHandle handle;
        handle.CarregaRequisicoes(1, 20, 0, rm, QDate(2026, 1, 1), QDate(2026, 12, 31));
        Atende(handle);
        ASSERT_EQ(handle.Documentos().size(), 1);
        EXPECT_EQ(Texto(QStringLiteral("SELECT (SELECT COUNT(*) FROM FATMOVESTOQUE M WHERE M.FK_CONTROLEINTERNOADJ = "
                                       "A.PK_CONTROLEINTERNOADJ), (SELECT COUNT(*) FROM FATPRECOMEDIO C WHERE "
                                       "C.FK_CONTROLEINTERNOADJ = A.PK_CONTROLEINTERNOADJ) FROM FATCONTROLEINTERNOADJ A "
                                       "WHERE A.FK_CONTROLEINTERNOEST = %1")
                          .arg(handle.Documentos().first())),
                  QString::fromLatin1(caso.Movimentos));
    }
}

// Only the second step fails. Afterwards there is still one exit document with one item from the
// committed first step. There is no purchase request, the delivery line is unchanged, the
// requisition keeps status 2, and no stock movement references an exit item.
TEST_F(AtendimentoRmTest, AFailedSecondStepLeavesOnlyTheFirstStepsDocuments)
{
    // Reservations consumed at service, but the product has no default
    // place in the company and the requisition no place of origin.
    Config("ReservaAoLiberarRM", "1");
    Rm(1, "P1", "10", 1,
       "UPDATE RM SET FK_LOCALESTOQUEORIGEM = NULL WHERE PK_RM = 1");
    // Without a default place for P1 and without a place of origin on the requisition, the
    // reservation has no place to use.
    m_db.Execute({"UPDATE FATPRODLOCALEST SET ESTOQUEDEFAULT = '0' WHERE FK_PRODUTO = 'P1'"});
    TAtendimentoRMHandle handle;
    Carrega(handle);
    // 2 from stock go into the first step's document; the 3 to buy are handled in the failing
    // second step.
    Divide(handle, 1, "2", "3");
    {
        TKxTransacao transacao;
        handle.GeraDocumentos();
        transacao.Commit();
    }
    EXPECT_EQ(MensagemDe([&] {
                  TKxTransacao transacao;
                  handle.FinalizaAtendimento(QString());
                  transacao.Commit();
              }),
              "RESERVA: Item P1 não possui Local de Estoque ativo para a empresa selecionada");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATCONTROLEINTERNOEST"), "1");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATCONTROLEINTERNOADJ"), "1");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM SC"), "0");
    EXPECT_EQ(Texto("SELECT QUANTIDADEENTREGUE, QUANTIDADETRAMITE FROM RMITEMPROGENTREGA"), "0.000000 0.000000");
    EXPECT_EQ(Texto("SELECT FK_RMSTATUS FROM RM"), "2");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATMOVESTOQUE WHERE FK_CONTROLEINTERNOADJ IS NOT NULL"), "0");
}

// GeraDocumentos opens the lot screen through the hook. A non-zero return aborts the step with the
// lot-failure message and leaves no document. A 0 return lets it create one.
TEST_F(AtendimentoRmTest, LotControlledExitsGoThroughTheLotScreen)
{
    Config("RegistroPorLote", "1");
    Rm(1, "LOTE", "4");
    struct Caso {
        int Falha;
        const char* Mensagem;
        const char* Documentos;
    };
    const Caso casos[] = {
        {1, "Houve uma falha na movimentação dos lotes,\r\nEsse processo será interrompido. Tente novamente.", "0"},
        {0, "", "1"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Falha);
        QStringList aberturas;
        // The hook is static and captures locals by reference, so TearDown resets it to nullptr
        // after each test.
        TProdControleLoteHandle::Hooks.TelaLotes = [&](const TProdControleLoteHandle::TAbertura& abertura) {
            TKxClientDataSet* itens = abertura.DataSetItens;
            itens->First();
            // Records direction, document type, document id, product and quantity, e.g. "S RM 1
            // LOTE 4.00000".
            aberturas << QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(abertura.Sentido, abertura.Documento)
                             .arg(abertura.IdDocumento)
                             .arg(itens->FieldByName(QStringLiteral("fk_produto"))->AsString(),
                                  itens->FieldByName(QStringLiteral("Qtde"))->AsString());
            return caso.Falha;
        };
        // A fresh handle per case loads requisition 1 again. The failed first case left no
        // document, so the requisition is still pending.
        TAtendimentoRMHandle handle;
        Carrega(handle);
        // When GeraDocumentos throws, Commit is skipped. The zero document count in the first case
        // confirms nothing from it remained.
        EXPECT_EQ(MensagemDe([&] {
                      TKxTransacao transacao;
                      handle.GeraDocumentos();
                      transacao.Commit();
                  }),
                  QString::fromUtf8(caso.Mensagem));
        EXPECT_EQ(aberturas, QStringList{"S RM 1 LOTE 4.00000"});
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATCONTROLEINTERNOEST"), QString::fromLatin1(caso.Documentos));
    }
}

} // namespace
