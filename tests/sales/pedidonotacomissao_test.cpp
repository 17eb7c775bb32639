// The salesmen's commissions of an order or note: computed at every save
// through the hook the sales area installs, commission items kept in step
// with the document's items, forecasts of a billed note by payment mode, and
// the settlement that clears them.
#include "../documents/documentos_fixture.h"

#include "pedidonotacomissaohandle.h"
#include "vendas.h"

#include "itempedidonota.h"
#include "kxrounding.h"
#include "pedidonotacomissao.h"
#include "pedidonotacomissaoitem.h"

#include <QDate>

#include <vector>

// Tests that saving an order or note computes one commission item per document item and the
// salesman's totals, and that deleted and added items are kept in step only while REFACTORY is
// set. They also check that a commission item pointing outside the document aborts the save, and
// that ParcelasComissao, GeraComissoesNota and AtualizaComissaoPrevista build and settle forecast
// rows by payment mode. The fixture copies the static TPedidoNota::Hooks before InstalaVendas and
// puts it back in TearDown, so the sales hook does not outlive each test. NovoPedido saves a
// document with one commission line, and the save hook fills in its items. ItensComissao and Texto
// turn query rows into space-joined fields and '|'-joined rows, so expectations are compared as
// strings.
class PedidoNotaComissaoTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_ganchos = TPedidoNota::Hooks;
        InstalaVendas();
    }

    void TearDown() override { TPedidoNota::Hooks = m_ganchos; }

    // A saved document of salesman 200 (3 %) with the items (product, quantity, unit price).
    qint64 NovoPedido(const std::vector<std::tuple<const char*, const char*, const char*>>& itens,
                      const char* percEncargo = nullptr)
    {
        TPedidoNota pedido;
        NovoCabecalho(pedido);
        // A null percentage leaves the header's charge field as NovoCabecalho set it.
        if (percEncargo)
            pedido.SetFieldDecimal(TPedidoNota::percEncargoFinan, Dec(percEncargo));
        for (const auto& [produto, quantidade, unitario] : itens)
            NovoItem(pedido, produto, quantidade, unitario);
        // Only the salesman line is appended here; its per-item rows are created by the save hook
        // installed in SetUp.
        TPedidoNotaComissao* comissoes = pedido.GetComissoes();
        comissoes->Append();
        comissoes->SetFieldAsInteger(TPedidoNotaComissao::fk_vendedor, 200);
        comissoes->Post();
        Salva(pedido);
        // The key exists only after Salva, which is why it is read last.
        return pedido.PKValue().toLongLong();
    }

    // "product percent rule base commission" of each commission item, in item order.
    QString ItensComissao(qint64 pedido)
    {
        QStringList linhas;
        // The LEFT JOIN keeps a commission item whose FK_PEDIDOITEM matches no document item,
        // showing its product as "null" instead of dropping the row.
        for (const kxsql::TRow& linha : kxsql::Select(
                 m_db.Connection(),
                 QStringLiteral("SELECT I.FK_PRODUTO, CI.PERCCOMISSAO, CI.FK_COMISSAOPRIOR, CI.VLRBASE, CI.VLRCOMISSAO "
                                "FROM PEDIDONOTACOMISSAO C "
                                "JOIN PEDIDONOTACOMISSAOITEM CI ON CI.FK_PEDIDONOTACOMISSAO = C.PK_PEDIDONOTACOMISSAO "
                                "LEFT JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = CI.FK_PEDIDOITEM "
                                "WHERE C.FK_PEDIDONOTA = :PEDIDO ORDER BY I.PK_ITEMPEDIDONOTA"),
                 {{QStringLiteral("PEDIDO"), pedido}})) {
            QStringList campos;
            for (const QVariant& valor : linha)
                campos << (valor.isNull() ? QStringLiteral("null") : kxsql::Text(valor).trimmed());
            linhas << campos.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    // Same rendering as ItensComissao for any query: fields joined by spaces, rows by '|', nulls
    // as "null".
    QString Texto(const QString& sql, const QVariantMap& parametros = {})
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, parametros)) {
            QStringList campos;
            for (const QVariant& valor : linha)
                campos << (valor.isNull() ? QStringLiteral("null") : kxsql::Text(valor).trimmed());
            linhas << campos.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    // Hooks as they were before InstalaVendas, restored in TearDown.
    TPedidoNota::THooks m_ganchos;
};

TEST_F(PedidoNotaComissaoTest, GravarCalculaItensETotaisDoVendedor)
{
    // P1 is 2 x 50 = 100,00 at 3 %, which gives 3,00. P2 is 50,00 at 3 %, which gives 1,50.
    const qint64 pedido = NovoPedido({{"P1", "2", "50"}, {"P2", "1", "50"}});
    EXPECT_EQ(ItensComissao(pedido), QStringLiteral("P1 3.0000 1 100.00 3.00|P2 3.0000 1 50.00 1.50"));
    // With no deduction preferences on, VLRBASE equals VLRPRODUTOS (150,00), PERCBASE is 100 % and
    // the commission is 3,00 + 1,50 = 4,50.
    EXPECT_EQ(Texto(QStringLiteral("SELECT PERCBASE, PERCCOMISSAO, VLRBASE, VLRPRODUTOS, VLRCOMISSAO "
                                   "FROM PEDIDONOTACOMISSAO WHERE FK_PEDIDONOTA = :P"),
                    {{QStringLiteral("P"), pedido}}),
              QStringLiteral("100.0000 3.0000 150.00 150.00 4.50"));
}

TEST_F(PedidoNotaComissaoTest, ItensApagadosSaemENovosEntramComAsRegrasDeHoje)
{
    // Three items of 10, 20 and 30 get 3 % at this first save.
    const qint64 pedido = NovoPedido({{"P1", "1", "10"}, {"P2", "1", "20"}, {"P3", "1", "30"}});
    // The rule changes: items already computed keep the percentage they received.
    m_db.Execute({"UPDATE FATCLIFORVEND SET PERCCOMISSAO = 10 WHERE PK_CLIFORVEND = 20"});

    TPedidoNota documento;
    ASSERT_TRUE(documento.LoadByPk(pedido));
    TItemPedidoNota* itens = documento.GetItems();
    // After each Delete the cursor lands on the next row, so the two deletes remove P1 and P2 and
    // leave P3.
    itens->First();
    itens->Delete();
    itens->Delete();  // two adjacent items
    // P4 is computed at the save below, so it takes the new 10 % rule while P3 keeps its stored 3
    // %.
    NovoItem(documento, "P4", "1", "40");
    Salva(documento);

    EXPECT_EQ(ItensComissao(pedido), QStringLiteral("P3 3.0000 1 30.00 0.90|P4 10.0000 1 40.00 4.00"));
    // The totals are summed again from the surviving items: base 30 + 40 = 70,00 and commission
    // 0,90 + 4,00 = 4,90. The header percentage follows as 4,90 / 70,00 = 7 %.
    EXPECT_EQ(Texto(QStringLiteral("SELECT VLRBASE, VLRCOMISSAO, PERCCOMISSAO FROM PEDIDONOTACOMISSAO "
                                   "WHERE FK_PEDIDONOTA = :P"),
                    {{QStringLiteral("P"), pedido}}),
              QStringLiteral("70.00 4.90 7.0000"));
}

TEST_F(PedidoNotaComissaoTest, SemRefactoryNaoAlinha)
{
    const qint64 pedido = NovoPedido({{"P1", "1", "10"}});
    // With REFACTORY off on every commission line, the save leaves the existing commission items
    // untouched, so the new P2 gets none.
    m_db.Execute({"UPDATE PEDIDONOTACOMISSAO SET REFACTORY = '0'"});

    TPedidoNota documento;
    ASSERT_TRUE(documento.LoadByPk(pedido));
    NovoItem(documento, "P2", "1", "20");
    Salva(documento);
    EXPECT_EQ(ItensComissao(pedido), QStringLiteral("P1 3.0000 1 10.00 0.30"));
}

TEST_F(PedidoNotaComissaoTest, ItemDaComissaoForaDoPedidoRecusaAGravacao)
{
    const qint64 pedido = NovoPedido({{"P1", "1", "10"}});
    // Recomputation is turned off and the only commission item is pointed at a key that no item of
    // the document has.
    m_db.Execute({"UPDATE PEDIDONOTACOMISSAO SET REFACTORY = '0'",
                  "UPDATE PEDIDONOTACOMISSAOITEM SET FK_PEDIDOITEM = 999999"});

    TPedidoNota documento;
    ASSERT_TRUE(documento.LoadByPk(pedido));
    // A header change gives the save something to write, so the test can check below that it was
    // not written.
    documento.SetFieldAsString(TPedidoNota::numero, QStringLiteral("X1"));
    // The save raises, and the message names the handle method that found the dangling item.
    EXPECT_EQ(MensagemDe([&] { Salva(documento); }),
              QStringLiteral("-Item informado na comissão não encontrado no pedido. "
                             "(TPedidoNotaComissaoHandle.CalcComissaoVendedor)"));
    // NUMERO is still null, so the failed save left the stored header as it was.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COALESCE(NUMERO, 'vazio') FROM PEDIDONOTA WHERE PK_PEDIDONOTA = :P"),
                    {{QStringLiteral("P"), pedido}}),
              QStringLiteral("vazio"));
}

TEST_F(PedidoNotaComissaoTest, EncargoEDescontoDoItemSaoDeduzidosQuandoLigados)
{
    m_db.Execute({"UPDATE FATPREFERENCIA SET DEDUZCOMENCFINAN = '1', DEDUZCOMDESCONTO = '1' WHERE PK_PREFERENCIA = 1"});
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    // This 2 % charge lowers the base only because DEDUZCOMENCFINAN was switched on above.
    pedido.SetFieldDecimal(TPedidoNota::percEncargoFinan, Dec("2"));
    NovoItem(pedido, "P1", "2", "50");
    // The discount is set after NovoItem, so the item is posted again to keep it.
    pedido.GetItems()->SetFieldDecimal(TItemPedidoNota::percDesconto, Dec("10"));
    pedido.GetItems()->Post();
    TPedidoNotaComissao* comissoes = pedido.GetComissoes();
    comissoes->Append();
    comissoes->SetFieldAsInteger(TPedidoNotaComissao::fk_vendedor, 200);
    comissoes->Post();
    Salva(pedido);
    // 100,00 less the 2 % charge (2,00) and the discount of 2 x 5,00: base 88,00, 3 % = 2,64.
    EXPECT_EQ(ItensComissao(pedido.PKValue().toLongLong()), QStringLiteral("P1 3.0000 1 88.00 2.64"));
}

TEST_F(PedidoNotaComissaoTest, ComissaoDoItem)
{
    const qint64 pedido = NovoPedido({{"P1", "1", "10"}, {"P2", "1", "20"}});
    TPedidoNota documento;
    ASSERT_TRUE(documento.LoadByPk(pedido));
    TItemPedidoNota* itens = documento.GetItems();
    // The last item (P2) is used, so the lookup cannot succeed by matching the first row.
    itens->Last();
    const qint64 item = itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    TPedidoNotaComissao* comissoes = documento.GetComissoes();
    // After LoadByPk the commission cursor is on the document's single commission line.
    const qint64 linha = comissoes->GetFieldAsLargeInt(TPedidoNotaComissao::pk_pedidonotacomissao);
    // GetComissaoDoItem returns the key of the commission line holding an item for that document
    // item, and -1 when no line holds one.
    EXPECT_EQ(TPedidoNotaComissaoHandle::GetComissaoDoItem(*comissoes, item), linha);
    EXPECT_EQ(TPedidoNotaComissaoHandle::GetComissaoDoItem(*comissoes, 999999), -1);
    // The lookup does not move the items cursor away from the item it searched for.
    EXPECT_EQ(itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota), item);
}

TEST(ParcelasComissao, PorModoDePagamento)
{
    // Fixed dates keep the expected instalments independent of the real clock.
    const QDate hoje(2026, 3, 10), emissao(2026, 3, 1);
    const QVector<qint64> titulos{11, 12, 13};
    const QVector<QDate> vencimentos{QDate(2026, 4, 1), QDate(2026, 5, 1), QDate(2026, 6, 1)};
    struct Caso {
        const char* modo;
        bool comTitulos;
        QString esperado;  // "valor data título" per instalment
    };
    // Modes 5, 1 and empty give no instalment. Mode 2 gives one instalment of the full value dated
    // today with no title. Mode 3 gives one dated at the first title, or at emission when there
    // are no titles. Mode 4 splits by title, and 100/3 gives 33,33 + 33,33 + 33,34 with the
    // remainder on the last; without titles it gives nothing. "44" gives the same result as "4".
    const Caso casos[] = {
        {"5", true, QString()},
        {"1", true, QString()},
        {"", true, QString()},
        {"2", true, QStringLiteral("100.00 2026-03-10 0")},
        {"3", true, QStringLiteral("100.00 2026-04-01 11")},
        {"3", false, QStringLiteral("100.00 2026-03-01 0")},
        {"4", true, QStringLiteral("33.33 2026-04-01 11|33.33 2026-05-01 12|33.34 2026-06-01 13")},
        {"4", false, QString()},
        {"44", true, QStringLiteral("33.33 2026-04-01 11|33.33 2026-05-01 12|33.34 2026-06-01 13")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.modo) + (caso.comTitulos ? " com títulos" : " sem títulos"));
        const TParcsComissao parcelas = TPedidoNotaComissaoHandle::ParcelasComissao(
            QString::fromLatin1(caso.modo), Dec("100.00"), hoje, emissao, caso.comTitulos ? titulos : QVector<qint64>(),
            caso.comTitulos ? vencimentos : QVector<QDate>());
        QStringList linhas;
        for (const TParcComissao& parcela : parcelas) {
            // Every instalment comes back flagged as a forecast.
            EXPECT_EQ(parcela.Prevista, QStringLiteral("1"));
            linhas << QStringLiteral("%1 %2 %3")
                          .arg(RoundDecimals(parcela.Valor, 2).ToString(), parcela.DataPrevista.toString(Qt::ISODate))
                          .arg(parcela.PK_CRec);
        }
        EXPECT_EQ(linhas.join(QLatin1Char('|')), caso.esperado);
    }
}

// A billed document's forecasts: a commission of 100,00 and, for the
// instalment modes, three titles of the note (one of another origin beside them).
class PrevisaoComissaoTest : public PedidoNotaComissaoTest {
protected:
    void SetUp() override
    {
        PedidoNotaComissaoTest::SetUp();
        // A single-item note whose commission is then forced to 100, so the split across titles
        // shows in round numbers.
        m_nota = NovoPedido({{"P1", "1", "10"}});
        m_db.Execute({QStringLiteral("UPDATE PEDIDONOTACOMISSAO SET VLRCOMISSAO = 100 WHERE FK_PEDIDONOTA = %1")
                          .arg(m_nota)});
    }

    void Titulos()
    {
        // Titles are inserted out of due-date order. Modes 3 and 4 expect 901, 902, 903, which is
        // due-date order with 901 before 902 on the same date. Title 904 has origin 50 and is left
        // out despite its earlier date.
        m_db.Execute({
            QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTVENCIMENTO) "
                           "VALUES (903, 1, 215, %1, '2026-06-01')").arg(m_nota),
            QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTVENCIMENTO) "
                           "VALUES (902, 1, 215, %1, '2026-05-01')").arg(m_nota),
            QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTVENCIMENTO) "
                           "VALUES (901, 1, 215, %1, '2026-05-01')").arg(m_nota),
            QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTVENCIMENTO) "
                           "VALUES (904, 1, 50, %1, '2026-01-01')").arg(m_nota),
        });
    }

    void Fatura()
    {
        TPedidoNota nota;
        ASSERT_TRUE(nota.LoadByPk(m_nota));
        // Generation runs between opening this transaction and Commit, so the forecast rows are
        // persisted before the test queries them.
        TKxTransacao transacao;
        TPedidoNotaComissaoHandle::GeraComissoesNota(nota);
        transacao.Commit();
    }

    // "value forecast type title instalment" of the note's forecasts.
    QString Previsoes()
    {
        // Forecasts are reached through the link table by note and listed by instalment number.
        return Texto(QStringLiteral("SELECT F.VALORCREDITO, F.PREVISTA, F.TIPOCOMISSAO, F.FK_TITULOPEDIDO, F.PARCELA "
                                    "FROM FATCOMISSAO F JOIN PEDIDONOTACOMISSAOLINK L ON L.FK_COMISSAO = F.PK_COMISSAO "
                                    "WHERE L.FK_PEDIDONOTA = :N ORDER BY F.PARCELA"),
                     {{QStringLiteral("N"), m_nota}});
    }

    qint64 m_nota = 0;
};

TEST_F(PrevisaoComissaoTest, UmaLinhaPorParcelaConformeOModo)
{
    Titulos();
    struct Caso {
        const char* modo;
        QString esperado;
    };
    const Caso casos[] = {
        {"5", QString()},
        {"1", QString()},
        {"2", QStringLiteral("100.00 1 2 null 1")},
        {"3", QStringLiteral("100.00 1 3 901 1")},
        {"4", QStringLiteral("33.33 1 4 901 1|33.33 1 4 902 2|33.34 1 4 903 3")},
    };
    // Each case bills the same note again after changing the salesman's payment mode.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.modo);
        // Row 20 of FATCLIFORVEND is the one the commission calculation reads; the 10 % change in
        // an earlier test acts through the same row.
        m_db.Execute({QStringLiteral("UPDATE FATCLIFORVEND SET PAGTOCOMISSAO = '%1' WHERE PK_CLIFORVEND = 20")
                          .arg(QString::fromLatin1(caso.modo))});
        Fatura();
        EXPECT_EQ(Previsoes(), caso.esperado);
        // Billing again from scratch leaves no row of the earlier billing behind.
        EXPECT_EQ(Conta(QStringLiteral("FATCOMISSAO")), caso.esperado.isEmpty() ? 0 : caso.esperado.count('|') + 1);
    }
}

TEST_F(PrevisaoComissaoTest, ModoDoisDataDeHojeEFaturarDuasVezesDeixaUmConjunto)
{
    m_db.Execute({"UPDATE FATCLIFORVEND SET PAGTOCOMISSAO = '2' WHERE PK_CLIFORVEND = 20"});
    Fatura();
    // A second billing replaces the first, so exactly one forecast row and one link remain.
    Fatura();
    EXPECT_EQ(Conta(QStringLiteral("FATCOMISSAO")), 1);
    EXPECT_EQ(Conta(QStringLiteral("PEDIDONOTACOMISSAOLINK")), 1);
    // The mode-2 row has company 1, salesman 200, STATUS 2 and BAIXATIPO 0, and both its forecast
    // date and its status date are today.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_EMPRESAS, FK_VENDEDOR, STATUS, BAIXATIPO, "
                                   "IIF(DATAPREVISTA = CURRENT_DATE AND DATASTATUS = CURRENT_DATE, 'hoje', 'outro') "
                                   "FROM FATCOMISSAO")),
              QStringLiteral("1 200 2 0 hoje"));
}

// Without titles of the note, mode 4 has nothing to split, matching the "4 sem títulos" case of
// ParcelasComissao.
TEST_F(PrevisaoComissaoTest, ModoQuatroSemTituloNaoGeraLinha)
{
    m_db.Execute({"UPDATE FATCLIFORVEND SET PAGTOCOMISSAO = '4' WHERE PK_CLIFORVEND = 20"});
    Fatura();
    EXPECT_EQ(Conta(QStringLiteral("FATCOMISSAO")), 0);
}

// Forecast rows of titles 50 and 51, orders 700 and 701; note 800 was billed
// from order 700, note 801 from no order.
class BaixaComissaoTest : public ::testing::Test {
protected:
    // Note 800's item 8001 is linked to order 700's item 7001, while note 801's item has no link,
    // so 801 reaches no order.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA) VALUES (700)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA) VALUES (800)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA) VALUES (801)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (7001, 700)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (8001, 800)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (8101, 801)",
            "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (1, 8001, 7001)",
            "INSERT INTO FATCOMISSAO (PK_COMISSAO, TIPOCOMISSAO, FK_TITULOPEDIDO, PREVISTA) VALUES (1, '3', 50, '1')",
            "INSERT INTO FATCOMISSAO (PK_COMISSAO, TIPOCOMISSAO, FK_TITULOPEDIDO, PREVISTA) VALUES (2, '4', 50, '1')",
            "INSERT INTO FATCOMISSAO (PK_COMISSAO, TIPOCOMISSAO, FK_TITULOPEDIDO, PREVISTA) VALUES (3, '2', 50, '1')",
            "INSERT INTO FATCOMISSAO (PK_COMISSAO, TIPOCOMISSAO, FK_TITULOPEDIDO, PREVISTA) VALUES (4, '3', 51, '1')",
            "INSERT INTO FATCOMISSAO (PK_COMISSAO, TIPOCOMISSAO, FK_PEDIDO, PREVISTA) VALUES (5, '1', 700, '1')",
            "INSERT INTO FATCOMISSAO (PK_COMISSAO, TIPOCOMISSAO, FK_PEDIDO, PREVISTA) VALUES (6, '2', 700, '1')",
            "INSERT INTO FATCOMISSAO (PK_COMISSAO, TIPOCOMISSAO, FK_PEDIDO, PREVISTA) VALUES (7, '3', 700, '1')",
            "INSERT INTO FATCOMISSAO (PK_COMISSAO, TIPOCOMISSAO, FK_PEDIDO, PREVISTA) VALUES (8, '1', 701, '1')",
        });
    }

    // The keys of the rows no longer forecast.
    QString Baixadas()
    {
        QStringList chaves;
        // Lists the settled rows, those whose PREVISTA was set to '0', in key order.
        for (const kxsql::TRow& linha : kxsql::Select(
                 m_db.Connection(), QStringLiteral("SELECT PK_COMISSAO FROM FATCOMISSAO WHERE PREVISTA = '0' "
                                                   "ORDER BY PK_COMISSAO")))
            chaves << kxsql::Text(linha[0]);
        return chaves.join(QLatin1Char(' '));
    }

    // Its own database, without the documents fixture or the installed hooks.
    TKxTestDatabase m_db;
};

TEST_F(BaixaComissaoTest, EscolheAsLinhasPelaNotaPedidoOuTitulo)
{
    struct Caso {
        const char* nome;
        qint64 pedido, nota, titulo;
        const char* baixadas;
    };
    // Title 50 settles only its mode 3 and 4 rows (1, 2), leaving mode 2 (3) and title 51 (4).
    // Order 700 settles only its mode 1 row (5). Note 800 settles modes 1 and 2 (5, 6) of order
    // 700, which it reaches through the item link. When a note is given, the order and title are
    // ignored, so note 801 with title 50 settles nothing.
    const Caso casos[] = {
        {"título: só os modos 3 e 4 dele", 0, 0, 50, "1 2"},
        {"pedido: só o modo 1", 700, 0, 0, "5"},
        {"nota: modos 1 e 2 do pedido dela", 0, 800, 0, "5 6"},
        {"a nota vale antes do pedido e do título", 701, 800, 50, "5 6"},
        {"nada informado", 0, 0, 0, ""},
        {"nota sem pedido", 0, 801, 50, ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Every row is reset to forecast first, so each case starts from the same state.
        m_db.Execute({"UPDATE FATCOMISSAO SET PREVISTA = '1'"});
        // Arguments are order, note, title and connection, where zero means not given.
        AtualizaComissaoPrevista(caso.pedido, caso.nota, caso.titulo, m_db.Connection());
        EXPECT_EQ(Baixadas(), QString::fromUtf8(caso.baixadas));
    }
}
