// The data corrections: the manager's run (one transaction per correction, the
// first failure stops the run), the corrections over orders, stock and report
// tables, the average-cost rebuild of a period and the bank balances.
#include "../documents/documentos_fixture.h"

#include "correcoessistema.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "patchajustefinadiantamento.h"
#include "patchajustefincontacorrentesaldo.h"
#include "patchapagaritenspedidosexcluidos.h"
#include "patchatribuircompradornf.h"
#include "patchquantprazoentrega.h"
#include "patchapagarpedidostemporariosrf.h"
#include "patchatribuehoracontroleinterno.h"
#include "patchatribuircimovestoque.h"
#include "patchcorrigeduvoworkflowid.h"
#include "patchmanager.h"
#include "patchrecalcprecomediopordata.h"
#include "patchrecalcsaldocontcorr.h"
#include "patchsetadminid.h"
#include "patchsetfldpedidonota.h"
#include "patchtabsaldoproduto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// Fixture for the correction tests, built on DocumentosTest so each test gets the document
// database in m_db, plus helpers to run a single correction and read query results as text.
class CorrecoesTest : public DocumentosTest {
protected:
    TKxConnection* Conexao() { return m_db.Connection(); }

    // Turns each result row into one string, fields joined with '/', a NULL field written as "-"
    // and other fields trimmed; a row (1, NULL) becomes "1/-". The expected lists in the tests,
    // such as "A/5" or "3/-", use this form.
    QStringList Coluna(const QString& sql, const QVariantMap& parametros = {})
    {
        QStringList valores;
        for (const kxsql::TRow& linha : kxsql::Select(Conexao(), sql, parametros)) {
            QStringList campos;
            for (const QVariant& campo : linha)
                campos << (campo.isNull() ? QStringLiteral("-") : kxsql::Text(campo).trimmed());
            valores << campos.join(QLatin1Char('/'));
        }
        return valores;
    }

    // Runs one correction through a manager, as the corrections screen does.
    void Executa(TCustomPatch& patch)
    {
        // A new manager is built on each call and holds only this correction, so calling Executa
        // twice on the same object runs it twice, as the advance test does.
        TPatchManager manager;
        manager.Adiciona(&patch);
        manager.Executa();
    }
};

// A correction that writes one order row, or fails after writing it.
class TPatchTeste final : public TCustomPatch {
public:
    // The ID doubles as the order key written by Executa, which lets the failing-run test tell the
    // three corrections' rows apart by PK_PEDIDO.
    TPatchTeste(int id, bool falha) : TCustomPatch(id, QStringLiteral("Teste")), m_falha(falha) {}
    void Executa() override
    {
        // The row is written before the throw, so the failing correction's insert exists inside
        // its transaction and only a rollback can remove it.
        kxsql::Exec(GetDefaultConnection(), QStringLiteral("INSERT INTO FATPEDIDO (PK_PEDIDO, TIPOPEDIDO) VALUES (:P, 'E')"),
                    {{QStringLiteral("P"), ID}});
        // Counted before the failure check, so a failing run is counted too; the test uses it to
        // show that a correction after the failure never started.
        ++Execucoes;
        if (m_falha)
            throw EKxError(QStringLiteral("violação simulada"));
    }
    int Execucoes = 0;

private:
    bool m_falha;
};

// Expects the second of three corrections to fail, the first to stay committed, the failed one to
// be rolled back and the third never to start.
TEST_F(CorrecoesTest, AFailingCorrectionIsRolledBackAndStopsTheRun)
{
    TPatchTeste primeiro(501, false), segundo(502, true), terceiro(503, false);
    TPatchManager manager;
    QStringList eventos;
    // The hooks record the order of calls; the failing correction gets "antes" but no "depois".
    manager.OnAntesPatch = [&](TCustomPatch* p) { eventos << QStringLiteral("antes %1").arg(p->ID); };
    manager.OnDepoisPatch = [&](TCustomPatch* p) { eventos << QStringLiteral("depois %1").arg(p->ID); };
    for (TCustomPatch* p : {static_cast<TCustomPatch*>(&primeiro), static_cast<TCustomPatch*>(&segundo),
                            static_cast<TCustomPatch*>(&terceiro)})
        manager.Adiciona(p);
    try {
        manager.Executa();
        FAIL() << "the failure should reach the caller";
    } catch (const EKxError& e) {
        // The manager wraps the correction's own message: its fixed wording, then a blank line,
        // then the text thrown by TPatchTeste.
        EXPECT_EQ(e.Message(), QStringLiteral("-Ocorreu um erro na execução da correção do sistema.\r\n"
                                              "O sistema retornou o seguinte erro: \r\n\r\nviolação simulada"));
    }
    // After the failure no transaction is left open on the shared connection.
    EXPECT_FALSE(Conexao()->InTransaction());
    // Only 501 remains: its transaction was committed before 502 ran, and 502's insert was undone
    // with its transaction.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT PK_PEDIDO FROM FATPEDIDO WHERE PK_PEDIDO > 500")), QStringList{"501"});
    EXPECT_EQ(terceiro.Execucoes, 0);
    EXPECT_EQ(eventos, (QStringList{"antes 501", "depois 501", "antes 502"}));
}

// Registering twice must not duplicate entries, and the list follows the corrections screen order
// rather than ID order.
TEST_F(CorrecoesTest, RegistryListsTheCorrectionsOnceInScreenOrder)
{
    RegistraCorrecoesSistema();
    RegistraCorrecoesSistema();
    QList<int> ids;
    // PatchCount and GetPatch are static, so the registry is shared and read by position.
    for (int i = 0; i < TPatchManager::PatchCount(); ++i)
        ids << TPatchManager::GetPatch(i)->ID;
    // IDs are out of numeric order on purpose: 23 follows 8, and 14 and 10 come after 18.
    EXPECT_EQ(ids, (QList<int>{0, 1, 5, 6, 8, 23, 9, 11, 12, 13, 15, 16, 17, 18, 14, 10, 19, 20, 22, 21, 24}));
    // GetPatch indexes by position (5 holds ID 23), while PatchPorId looks up by ID.
    EXPECT_EQ(TPatchManager::GetPatch(5)->ID, 23);
    EXPECT_EQ(TPatchManager::PatchPorId(23)->Descricao, QStringLiteral("Refazer a tabela de preco medio por data"));
}

TEST_F(CorrecoesTest, CorrectionsOverOrdersAndReportTables)
{
    // One table-driven case: its name for the trace, a factory for the correction, setup SQL, a
    // query and the rows it must return.
    struct Caso {
        const char* Nome;
        // A factory instead of an instance, so each case runs a fresh correction object.
        std::function<std::unique_ptr<TCustomPatch>()> Patch;
        // Dados runs after the loop has cleared the order tables; cases that depend on other
        // tables clear those themselves, as case 0 does with FATPRAZOENTREGAITEM and case 16 with
        // FATPEDIDONOTA.
        QStringList Dados;
        // In case 16, order 1's note 5 served order 2, whose buyer is 44, so order 1 takes 44;
        // order 3 has no note and its buyer stays NULL.
        QString Consulta;
        // In case 22, order 1 has a receipt and stays 'T', order 2 has a note and becomes 'N', and
        // order 3 has neither, so it is deleted along with its item; the subquery then counts 0
        // items on every remaining row.
        QStringList Esperado;
    };
    // Case 15: A, B and C share 5 and D has 7, so B and C get 8 and 9, above the highest number
    // present. Case 0: 15 delivered units fill the deadlines in date order; the 1 March deadline
    // takes 10 and is finalized on its own date, and the 10 March one keeps 5 and is reopened with
    // its finalization date cleared. Case 6 leaves 'XTMP1' as 'P' because only a leading TMP
    // counts.
    const Caso casos[] = {
        {"15: repeated workflow numbers get new ones, the first keeps its own",
         [] { return std::make_unique<TPatchCorrigeDUVOWorkFLowID>(); },
         {"INSERT INTO GRCAT (PK_CAT, WFID) VALUES ('A', 5)", "INSERT INTO GRCAT (PK_CAT, WFID) VALUES ('B', 5)",
          "INSERT INTO GRCAT (PK_CAT, WFID) VALUES ('C', 5)", "INSERT INTO GRCAT (PK_CAT, WFID) VALUES ('D', 7)"},
         "SELECT PK_CAT, WFID FROM GRCAT ORDER BY PK_CAT",
         {"A/5", "B/8", "C/9", "D/7"}},
        {"6: only numbers beginning with TMP",
         [] { return std::make_unique<TPatchSetFldPedidoNota>(); },
         {"INSERT INTO FATPEDIDO (PK_PEDIDO, NUMERO, PEDIDONOTA) VALUES (1, 'TMP123', 'P')",
          "INSERT INTO FATPEDIDO (PK_PEDIDO, NUMERO, PEDIDONOTA) VALUES (2, 'XTMP1', 'P')"},
         "SELECT PK_PEDIDO, PEDIDONOTA FROM FATPEDIDO ORDER BY PK_PEDIDO",
         {"1/N", "2/P"}},
        {"22: a temporary order with a receipt stays, with a note becomes N, with neither goes",
         [] { return std::make_unique<TPatchApagarPedidosTemporariosRF>(); },
         {"INSERT INTO FATPEDIDO (PK_PEDIDO, PEDIDONOTA) VALUES (1, 'T')",
          "INSERT INTO FATRECEBIMENTOFISCAL (PK_RECEBIMENTOFISCAL, FK_PEDIDOAB) VALUES (1, 1)",
          "INSERT INTO FATPEDIDO (PK_PEDIDO, PEDIDONOTA) VALUES (2, 'T')",
          "INSERT INTO FATNOTAFISCAL (PK_NOTAFISCAL, FK_PEDIDO) VALUES (2, 2)",
          "INSERT INTO FATPEDIDO (PK_PEDIDO, PEDIDONOTA) VALUES (3, 'T')",
          "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO) VALUES (30, 3)"},
         "SELECT PK_PEDIDO, PEDIDONOTA, (SELECT COUNT(*) FROM FATPEDIDOITEM I WHERE I.FK_PEDIDO = 3) "
         "FROM FATPEDIDO ORDER BY PK_PEDIDO",
         {"1/T/0", "2/N/0"}},
        {"0: an entry order item's delivered quantity spread again over its deadlines",
         [] { return std::make_unique<TPatchQuantPrazoEntrega>(); },
         {"INSERT INTO FATPEDIDO (PK_PEDIDO, TIPOPEDIDO, PEDIDONOTA) VALUES (1, 'E', 'P')",
          "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO, QTDENTREGUE) VALUES (10, 1, 15)",
          "DELETE FROM FATPRAZOENTREGAITEM",
          "INSERT INTO FATPRAZOENTREGAITEM (PK_PRAZOENTREGAITEM, FK_PEDIDOITEM, DATA, QTDPREVISTA, QTDENTREGUE, "
          "FINALIZADO) VALUES (1, 10, '2026-03-01', 10, 0, '0')",
          "INSERT INTO FATPRAZOENTREGAITEM (PK_PRAZOENTREGAITEM, FK_PEDIDOITEM, DATA, QTDPREVISTA, QTDENTREGUE, "
          "FINALIZADO, DATAFINALIZADO) VALUES (2, 10, '2026-03-10', 10, 10, '1', '2026-03-20')"},
         "SELECT PK_PRAZOENTREGAITEM, CAST(QTDENTREGUE AS INTEGER), FINALIZADO, DATAFINALIZADO "
         "FROM FATPRAZOENTREGAITEM ORDER BY 1",
         {"1/10/1/2026-03-01", "2/5/0/-"}},
        {"16: an entry order without buyer takes the buyer of an order its note served",
         [] { return std::make_unique<TPatchAtribuirCompradorNF>(); },
         {"INSERT INTO FATPEDIDO (PK_PEDIDO, TIPOPEDIDO, PEDIDONOTA) VALUES (1, 'E', 'N')",
          "INSERT INTO FATPEDIDO (PK_PEDIDO, TIPOPEDIDO, PEDIDONOTA, FK_COMPRADOR) VALUES (2, 'E', 'P', 44)",
          "INSERT INTO FATPEDIDO (PK_PEDIDO, TIPOPEDIDO, PEDIDONOTA) VALUES (3, 'E', 'N')",
          "INSERT INTO FATNOTAFISCAL (PK_NOTAFISCAL, FK_PEDIDO) VALUES (5, 1)",
          "DELETE FROM FATPEDIDONOTA",
          "INSERT INTO FATPEDIDONOTA (FK_NOTAFISCAL, FK_PEDIDO) VALUES (5, 2)"},
         "SELECT PK_PEDIDO, FK_COMPRADOR FROM FATPEDIDO ORDER BY 1",
         {"1/44", "2/44", "3/-"}},
        {"21: items of a deleted order go",
         [] { return std::make_unique<TPatchApagarItensPedidosExcluidos>(); },
         {"INSERT INTO FATPEDIDO (PK_PEDIDO) VALUES (1)",
          "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO) VALUES (10, 1)",
          "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO) VALUES (20, 2)"},
         "SELECT PK_PEDIDOITEM FROM FATPEDIDOITEM",
         {"10"}},
        {"13: controls without a time get midnight",
         [] { return std::make_unique<TPatchAtribueHoraControleInterno>(); },
         {"INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, HORA) VALUES (1, NULL)",
          "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, HORA) VALUES (2, '10:30')"},
         "SELECT PK_CONTROLEINTERNOEST, HORA FROM FATCONTROLEINTERNOEST WHERE PK_CONTROLEINTERNOEST IN (1, 2) "
         "ORDER BY 1",
         {"1/00:00", "2/10:30"}},
    };
    // Each case starts from empty order tables; items and documents are cleared before the orders
    // they point to.
    for (const Caso& caso : casos) {
        // Failures are labelled with the case name, since all cases share one test.
        SCOPED_TRACE(caso.Nome);
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM FATPEDIDOITEM"));
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM FATNOTAFISCAL"));
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM FATRECEBIMENTOFISCAL"));
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM FATPEDIDO"));
        m_db.Execute(caso.Dados);
        auto patch = caso.Patch();
        Executa(*patch);
        // Compared in Coluna's form, ordered by each case's own query.
        EXPECT_EQ(Coluna(caso.Consulta), caso.Esperado);
    }
}

// Stock movements of company 1 (place 901) and the costs posted from them.
class CustosTest : public CorrecoesTest {
protected:
    // Adds two products and stock place 901 belonging to company 1, which the cost recalculations
    // are asked about through their company filter of 1.
    void SetUp() override
    {
        CorrecoesTest::SetUp();
        m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P1', 'PARAFUSO')",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P2', 'PORCA')",
                      "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (901, 'DEPOSITO', 1)"});
    }

    // Writes one movement at place 901. The quantity goes to QUANTENTRADA when the kind is "E" and
    // to QUANTSAIDA otherwise, with "0" in the other column; a null unit price is stored as NULL,
    // as the exits here do.
    void Movimento(int pk, const QDateTime& data, const char* tipo, const char* quantidade, const char* unitario,
                   const char* produto = "P1")
    {
        const bool entrada = QLatin1String(tipo) == QLatin1String("E");
        kxsql::Exec(Conexao(),
                    QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, "
                                   "QUANTENTRADA, QUANTSAIDA, TIPOLANCAMENTO, VLRUNITPRODUTO) "
                                   "VALUES (:PK, 901, :PRODUTO, :DATA, :ENTRADA, :SAIDA, :TIPO, :UNITARIO)"),
                    {{"PK", pk},
                     {"PRODUTO", QString::fromLatin1(produto)},
                     {"DATA", data},
                     {"ENTRADA", entrada ? QString::fromLatin1(quantidade) : QStringLiteral("0")},
                     {"SAIDA", entrada ? QStringLiteral("0") : QString::fromLatin1(quantidade)},
                     {"TIPO", QString::fromLatin1(tipo)},
                     {"UNITARIO", unitario ? QVariant(QString::fromLatin1(unitario)) : QVariant()}});
    }

    // "movement:kind qty>running qty/average" per cost row of P1, in date order.
    QStringList Custos(const char* produto = "P1")
    {
        // Casts fix the decimals (two places for quantities, four for the average), so "6.0000"
        // compares as text. Rows are ordered by date, then by movement.
        return Coluna(QStringLiteral("SELECT FK_MOVESTOQUE, TIPO, CAST(QTDE AS NUMERIC(18,2)), "
                                     "CAST(QTDETOTAL AS NUMERIC(18,2)), CAST(CUSTOMEDIOUNIT AS NUMERIC(18,4)) "
                                     "FROM FATPRECOMEDIO WHERE FK_PRODUTO = :P ORDER BY DATA, FK_MOVESTOQUE"),
                      {{"P", QString::fromLatin1(produto)}});
    }

    QStringList Saldos()
    {
        // Stock balance rows per product and date, ordered, for before-and-after comparison.
        return Coluna(QStringLiteral("SELECT FK_PRODUTO, DATA, CAST(SALDO AS NUMERIC(18,2)) FROM FATSALDOPRODUTO "
                                     "ORDER BY FK_PRODUTO, DATA"));
    }

    // Hour 10 by default; tests pass another hour to place a movement at the edge of a day.
    static QDateTime Dia(int ano, int mes, int dia, int hora = 10)
    {
        return QDateTime(QDate(ano, mes, dia), QTime(hora, 0));
    }
};

// Posts the costs once directly, then checks that the stock balance correction reproduces the same
// costs and balances and keeps the existing movement rows.
TEST_F(CustosTest, StockBalanceRebuildKeepsEarlierMovementsAndPostsTheCostsAgain)
{
    // 23:00 on the 15th and 08:00 on the 16th put two entries on either side of midnight.
    Movimento(1, Dia(2016, 11, 15, 23), "E", "10", "5");
    Movimento(2, Dia(2016, 11, 16, 8), "E", "10", "7");
    Movimento(3, Dia(2016, 11, 20), "S", "4", nullptr);
    // The costs as the movements' documents posted them.
    TPatchRecalcPrecoMedioPorData recalculo;
    {
        // RecalculaPrecoMedio is called outside a manager, so the test opens and commits the
        // transaction itself; the empty product means all products of company 1 for 2016.
        TKxTransacao tx;
        recalculo.RecalculaPrecoMedio({QDate(2016, 1, 1), QDate(2016, 12, 31), QString(), 1});
        tx.Commit();
    }
    // Snapshot of the first posting, the reference for both runs below.
    const QStringList custos = Custos(), saldos = Saldos();
    ASSERT_EQ(custos.size(), 3);
    // A marker on movement 1; it would be lost if the correction deleted and re-inserted the
    // movement.
    kxsql::Exec(Conexao(), QStringLiteral("UPDATE FATMOVESTOQUE SET DESCRICAO = 'ANTES' WHERE PK_MOVESTOQUE = 1"));

    TPatchTabSaldoProduto patch;
    Executa(patch);
    EXPECT_EQ(Custos(), custos);
    EXPECT_EQ(Saldos(), saldos);
    // The movement of the 15th was not deleted and inserted again.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT DESCRICAO FROM FATMOVESTOQUE WHERE PK_MOVESTOQUE = 1")),
              QStringList{"ANTES"});

    // A lower-case product code gives the same result as the full run, so the product filter
    // matches "P1" whatever the case.
    patch.Produto = QStringLiteral("p1");
    Executa(patch);
    EXPECT_EQ(Custos(), custos);
    EXPECT_EQ(Saldos(), saldos);
}

// Runs the same period recalculation with TABPRECOMEDIOSIMP at "0" (procedure) and at "1"
// (simplified).
TEST_F(CustosTest, PeriodRecalculationInBothModes)
{
    struct Caso {
        const char* Nome;
        const char* Simplificada;
    };
    for (const Caso& caso : {Caso{"procedure", "0"}, Caso{"simplified", "1"}}) {
        SCOPED_TRACE(caso.Nome);
        // Each mode starts from empty cost, movement and balance tables.
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM FATPRECOMEDIO"));
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM FATMOVESTOQUE"));
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM FATSALDOPRODUTO"));
        kxsql::Exec(Conexao(), QStringLiteral("UPDATE CONFIGGERAL SET TABPRECOMEDIOSIMP = :S"),
                    {{"S", QString::fromLatin1(caso.Simplificada)}});
        // An exit with no balance before it, an entry that leaves the quantity
        // at zero or below restarts the average, a later entry averages.
        Movimento(1, Dia(2026, 1, 5), "S", "4", nullptr);
        Movimento(2, Dia(2026, 1, 6), "E", "3", "6");
        Movimento(3, Dia(2026, 1, 31, 23), "E", "6", "10");
        // At 00:00 on 1 February this entry is past the period's last day and must not be posted,
        // unlike movement 3 at 23:00 on 31 January.
        Movimento(4, Dia(2026, 2, 1, 0), "E", "1", "99");
        // A P2 cost row dated inside the period that must survive the P1 recalculation.
        kxsql::Exec(Conexao(), QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, "
                                              "FK_MOVESTOQUE, DATA, TIPO, TIPOTABELA) VALUES (-1, 'P2', 1, NULL, "
                                              "'2026-01-10', 'CO', 'PERM')"));

        TPatchRecalcPrecoMedioPorData patch;
        // Interactive mode: the filter comes from the PedeFiltros hook and each step is confirmed
        // through message boxes.
        TPatchRecalcPrecoMedioPorData::Desassistido = false;
        // The lower-case "p1" appears upper-cased as "[P1]" in the confirmation text.
        TFiltroPrecoMedio pedido{QDate(2026, 1, 1), QDate(2026, 1, 31), QStringLiteral("p1"), 1};
        TPatchRequisicoes::PedeFiltros = [&](TFiltroPrecoMedio& f) {
            f = pedido;
            return true;
        };
        // The sink answers IDYES to every box and records its text.
        TKxScriptedMessageSink caixas{IDYES};
        Executa(patch);
        // The hook is static and is cleared so it does not reach later tests.
        TPatchRequisicoes::PedeFiltros = nullptr;
        // At least the confirmation box and the final box with the finishing time.
        ASSERT_GE(caixas.Count(), 2);
        EXPECT_EQ(caixas.Asked()[0].Text,
                  QStringLiteral("Confirma recálculo para o período [01/01/2026] e [31/01/2026]  para o [P1] ? "));
        EXPECT_TRUE(caixas.Last().Text.startsWith(QStringLiteral("Data/Hora Finalização: ")));
        // Only the simplified mode is checked value by value; the procedure mode is checked for
        // which rows were posted and that they are PERM.
        if (QLatin1String(caso.Simplificada) == QLatin1String("1")) {
            EXPECT_EQ(Custos(),
                      (QStringList{"1/VE/4.00/-4.00/0.0000", "2/CO/3.00/3.00/6.0000", "3/CO/6.00/9.00/8.6667"}));
        } else {
            EXPECT_EQ(Coluna(QStringLiteral("SELECT FK_MOVESTOQUE, TIPO, TIPOTABELA FROM FATPRECOMEDIO "
                                            "WHERE FK_PRODUTO = 'P1' ORDER BY DATA, FK_MOVESTOQUE")),
                      (QStringList{"1/VE/PERM", "2/CO/PERM", "3/CO/PERM"}));
        }
        // Another product's row is none of the period's.
        EXPECT_EQ(Custos("P2").size(), 1);
    }
}

// Answering No must leave the costs untouched; an empty product filter asks about all products.
TEST_F(CustosTest, PeriodRecalculationAnsweredNoOrEmptyPeriod)
{
    Movimento(1, Dia(2026, 1, 5), "E", "4", "3");
    kxsql::Exec(Conexao(), QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, "
                                          "FK_MOVESTOQUE, DATA, TIPO, TIPOTABELA) VALUES (-1, 'P1', 1, 1, "
                                          "'2026-01-05', 'CO', 'PERM')"));
    TPatchRecalcPrecoMedioPorData patch;
    TPatchRecalcPrecoMedioPorData::Desassistido = false;
    TFiltroPrecoMedio pedido{QDate(2026, 1, 1), QDate(2026, 1, 31), QString(), 1};
    TPatchRequisicoes::PedeFiltros = [&](TFiltroPrecoMedio& f) {
        f = pedido;
        return true;
    };
    {
        TKxScriptedMessageSink caixas{IDNO};
        Executa(patch);
        EXPECT_EQ(caixas.Asked()[0].Text,
                  QStringLiteral("Confirma recálculo para o período [01/01/2026] e [31/01/2026]  para TODOS os produtos? "));
        // The seeded row is unchanged: its NULL quantities and average still read "-".
        EXPECT_EQ(Custos(), QStringList{"1/CO/-/-/-"});
    }
    // A period without movements deletes its rows and posts nothing.
    kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM FATMOVESTOQUE"));
    // The remaining row is no longer tied to any movement.
    kxsql::Exec(Conexao(), QStringLiteral("UPDATE FATPRECOMEDIO SET FK_MOVESTOQUE = NULL"));
    {
        TKxScriptedMessageSink caixas{IDYES};
        Executa(patch);
    }
    TPatchRequisicoes::PedeFiltros = nullptr;
    EXPECT_EQ(Custos(), QStringList{"-/CO/-/-/-"});
}

// Unattended mode reads jobs from Recalculo_Sequencia.txt in Pasta, runs each one and writes a log
// per job under the log folder.
TEST_F(CustosTest, SequenceFileRunsEachJobAndLogsIt)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    Movimento(1, Dia(2026, 1, 5), "E", "4", "3");
    Movimento(2, Dia(2026, 1, 6), "E", "2", "6", "P2");
    Movimento(3, Dia(2026, 2, 6), "E", "2", "9", "P2");
    QFile sequencia(QDir(pasta.path()).filePath(QStringLiteral("Recalculo_Sequencia.txt")));
    ASSERT_TRUE(sequencia.open(QIODevice::WriteOnly));
    // Four lines: a January job for P1 with '|' separators, an empty line, a job with day 32, and
    // a February job for all products separated by spaces.
    sequencia.write("1|01/01/2026|31/01/2026|P1\n\n1|32/01/2026|31/01/2026\n1 01/02/2026 28/02/2026\n");
    sequencia.close();

    TPatchRecalcPrecoMedioPorData patch;
    // Both settings are static and are reset right after the run.
    TPatchRecalcPrecoMedioPorData::Desassistido = true;
    TPatchRecalcPrecoMedioPorData::Pasta = pasta.path();
    // No scripted answers: unattended mode only reports messages here.
    TKxScriptedMessageSink caixas;
    Executa(patch);
    TPatchRecalcPrecoMedioPorData::Desassistido = false;
    TPatchRecalcPrecoMedioPorData::Pasta.clear();

    // The bad line failed alone; the jobs around it ran.
    EXPECT_EQ(caixas.Texts(), QStringList{"Falha na importação -Data inválida: \"32/01/2026\"."});
    // P1 gets only movement 1 from the January job; the February job finds no P1 movement.
    EXPECT_EQ(Custos(), QStringList{"1/CO/4.00/4.00/3.0000"});
    // P2's January entry falls under the P1-only job and is not posted; its February entry is,
    // giving one row.
    EXPECT_EQ(Custos("P2").size(), 1);
    const QStringList logs = QDir(pasta.filePath(QStringLiteral("log"))).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(logs.size(), 2);
    EXPECT_TRUE(logs[0].startsWith(QStringLiteral("Recalculo_0_")));
    // The log names carry 0 and 2, so the empty line is not numbered and the failed job keeps its
    // number without writing a log.
    EXPECT_TRUE(logs[1].startsWith(QStringLiteral("Recalculo_2_")));
    QFile log(QDir(pasta.filePath(QStringLiteral("log"))).filePath(logs[0]));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log uses CRLF line endings; it starts with the parameter block, a blank " " line and the
    // processing header.
    const QStringList linhas = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(linhas.size(), 9);
    EXPECT_EQ(linhas.mid(0, 6), (QStringList{"___________Parametros____________", "Empresa:1",
                                             "Periodo:01/01/2026 a 31/01/2026", "Produto:P1", " ",
                                             "__________Processamento__________"}));
    EXPECT_TRUE(linhas[8].startsWith(QStringLiteral("Execução em: ")));

    // No sequence file: the run says so.
    TPatchRecalcPrecoMedioPorData::Desassistido = true;
    // A folder with no sequence file produces exactly one box, reporting that the file could not
    // be opened.
    TPatchRecalcPrecoMedioPorData::Pasta = pasta.filePath(QStringLiteral("nenhuma"));
    caixas.Clear();
    Executa(patch);
    TPatchRecalcPrecoMedioPorData::Desassistido = false;
    TPatchRecalcPrecoMedioPorData::Pasta.clear();
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_TRUE(caixas.Last().Text.startsWith(QStringLiteral("Falha na abertura do arquivo - ")));
}

// Movement 1 points to adjustment 7, whose control is 77, and is renamed; movement 2 points to an
// adjustment that has no row, and movement 3 to none, so both keep "X".
TEST_F(CustosTest, InternalControlNamedInItsMovements)
{
    m_db.Execute({"INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST) VALUES (77)",
                  "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST) VALUES (7, 77)"});
    Movimento(1, Dia(2026, 1, 5), "E", "4", "3");
    Movimento(2, Dia(2026, 1, 5), "E", "4", "3");
    Movimento(3, Dia(2026, 1, 5), "E", "4", "3");
    m_db.Execute({"UPDATE FATMOVESTOQUE SET DESCRICAO = 'X'",
                  "UPDATE FATMOVESTOQUE SET FK_CONTROLEINTERNOADJ = 7 WHERE PK_MOVESTOQUE = 1",
                  "UPDATE FATMOVESTOQUE SET FK_CONTROLEINTERNOADJ = 8 WHERE PK_MOVESTOQUE = 2"});
    TPatchAtribuirCIMovEstoque patch;
    Executa(patch);
    EXPECT_EQ(Coluna(QStringLiteral("SELECT DESCRICAO FROM FATMOVESTOQUE ORDER BY PK_MOVESTOQUE")),
              (QStringList{"CONTROLE INTERNO N. 77", "X", "X"}));
}

// Unreconciled balances follow movement dates: 100 on the 2nd, then 100 - 30 = 70 on the 3rd. The
// reconciled balance holds only the debit, -30 on its reconciliation date. The 500 credit with
// situation 3 appears in neither, and the stale 999 row is gone.
TEST_F(CorrecoesTest, BankBalancesRebuiltFromTheMovements)
{
    m_db.Execute({"INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                  "TIPOMOVTO, FK_SITUACAO) VALUES (1, 1, 1, '2026-03-02', 100, 'C', 1)",
                  "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                  "TIPOMOVTO, FK_SITUACAO, DTCONCILIACAO) VALUES (2, 1, 1, '2026-03-03', 30, 'D', 2, '2026-03-05')",
                  "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                  "TIPOMOVTO, FK_SITUACAO) VALUES (3, 1, 1, '2026-03-04', 500, 'C', 3)",
                  "DELETE FROM FINCONTACORRENTESALDO",
                  "INSERT INTO FINCONTACORRENTESALDO (FK_CONTACORRENTE, CONCILIADO, DTSALDO, VALORSALDO) "
                  "VALUES (1, '0', '2026-01-01', 999)"});
    TPatchRecalcSaldoContCorr patch;
    QStringList mensagens;
    TPatchManager manager;
    // Progress messages reach the caller through OnMensagem, in the order of the two phases.
    manager.OnMensagem = [&](const QString& m) { mensagens << m; };
    manager.Adiciona(&patch);
    manager.Executa();
    EXPECT_EQ(mensagens, (QStringList{"Zerando saldos anteriores ...", "Recalculando os saldos..."}));
    const QString saldos = QStringLiteral("SELECT CONCILIADO, DTSALDO, CAST(VALORSALDO AS NUMERIC(18,2)) "
                                          "FROM FINCONTACORRENTESALDO ORDER BY CONCILIADO, DTSALDO");
    const QStringList esperado{"0/2026-03-02/100.00", "0/2026-03-03/70.00", "1/2026-03-05/-30.00"};
    EXPECT_EQ(Coluna(saldos), esperado);

    // The per-account rebuild agrees with the basic one.
    kxsql::Exec(Conexao(), QStringLiteral("UPDATE FINCONTACORRENTESALDO SET VALORSALDO = 1"));
    TPatchAjusteFinContaCorrenteSaldo porConta;
    Executa(porConta);
    EXPECT_EQ(Coluna(saldos), esperado);
}

// With no supplier advances the correction refuses with an error; once two exist, running it twice
// copies each one only once.
TEST_F(CorrecoesTest, SupplierAdvancesCopiedOnceWhenRunTwice)
{
    TPatchAjusteFinAdiantamento patch;
    try {
        Executa(patch);
        FAIL() << "no supplier advance should be refused";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("-Não existem lançamentos de adiantamentos,\r\nlançados em "
                                                        "C.Pagar à serem transferidos ao C.Receber !")));
    }
    // The two advances differ only in their description, so each is copied separately; the
    // customer row with no kind ends up with kind R, and the copies get P.
    m_db.Execute({"INSERT INTO FINADIANTAMENTOFOR (PK_ADIANTAMENTOFOR, FK_CLIFOR, TIPOMOVTO, DTADIANTAMENTO, VALOR, "
                  "DESCRICAO) VALUES (1, 100, 'D', '2026-03-02', 50, 'ADTO')",
                  "INSERT INTO FINADIANTAMENTOFOR (PK_ADIANTAMENTOFOR, FK_CLIFOR, TIPOMOVTO, DTADIANTAMENTO, VALOR, "
                  "DESCRICAO) VALUES (2, 100, 'D', '2026-03-02', 50, 'OUTRO')",
                  "INSERT INTO FINADIANTAMENTOCLI (PK_ADIANTAMENTOCLI, FK_CLIFOR, VALOR, TIPO) VALUES (-1, 100, 9, NULL)"});
    Executa(patch);
    Executa(patch);
    EXPECT_EQ(Coluna(QStringLiteral("SELECT TIPO, DESCRICAO, CAST(VALOR AS NUMERIC(18,2)) FROM FINADIANTAMENTOCLI "
                                    "ORDER BY TIPO, DESCRICAO")),
              (QStringList{"P/ADTO/50.00", "P/OUTRO/50.00", "R/-/9.00"}));
    // The supplier advances stay in place after both runs.
    EXPECT_EQ(Conta(QStringLiteral("FINADIANTAMENTOFOR")), 2);
}

} // namespace
