// Quotations turned into orders, order copies and revisions, the generated
// order look-ups, the product tree of an item and the margin band.
#include "vendas_fixture.h"

#include "erpinfo.h"
#include "itemlink.h"
#include "kxdataset.h"
#include "pedidonotamensagem.h"

namespace pedido_copia_test {
namespace {

// Texts compared as standard strings, so a failure prints them.
#define EXPECT_TEXTO(a, b) EXPECT_EQ(QString(a).toStdString(), QString(b).toStdString())
#define ASSERT_TEXTO(a, b) ASSERT_EQ(QString(a).toStdString(), QString(b).toStdString())

// Saves the copy hooks in SetUp and restores them in TearDown, and clears the user's company list,
// so a test that replaces a hook or sets EmpresasUsuario does not leak into the next test.
class CopiaPedidoTest : public VendasTest {
protected:
    void SetUp() override
    {
        VendasTest::SetUp();
        // Taken after the base SetUp, so TearDown puts back whatever hooks were in place before
        // this test changed any of them.
        m_hooksCopia = TPedidoSaidaHandle::HooksCopia;
    }

    void TearDown() override
    {
        TPedidoSaidaHandle::HooksCopia = m_hooksCopia;
        // Only the integration-company test sets this list. Clearing it here returns every other
        // test to an empty list of user companies.
        RunTimeSession()->GetERPInfo()->EmpresasUsuario.clear();
        VendasTest::TearDown();
    }

    // A saved quotation of two items (2 and 3 units of P1) with a
    // commission row, a typed message and an internal one (kind "6").
    qint64 Orcamento()
    {
        TPedidoSaida orcamento;
        NovoCabecalho(orcamento);
        orcamento.SetFieldAsString(TPedidoNota::tipoDocumento, QStringLiteral("5"));
        NovoItem(orcamento, "P1", "2", "82");
        NovoItem(orcamento, "P1", "3", "82");
        Salva(orcamento);
        const qint64 chave = orcamento.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        // The saved quotation is then changed directly in the database. Its status is set to 3,
        // the messages its save wrote are removed, and known rows are added in their place. The
        // commission row's 12.3 value is what the generation test later looks for. Keys are
        // derived from the quotation's key so that two quotations in one test never clash: key 7
        // gives commission 70 and messages 70 and 71.
        m_db.Execute({
            QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = 3 WHERE PK_PEDIDONOTA = %1").arg(chave),
            QStringLiteral("DELETE FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = %1").arg(chave),
            QStringLiteral("INSERT INTO PEDIDONOTACOMISSAO (PK_PEDIDONOTACOMISSAO, FK_PEDIDONOTA, FK_VENDEDOR, PERCBASE, "
                           "PERCCOMISSAO, VLRBASE, VLRCOMISSAO) VALUES (%1, %2, 200, 100, 3, 410, 12.3)")
                .arg(chave * 10)
                .arg(chave),
            QStringLiteral("INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_MENSPADRAO, FK_PEDIDONOTA, "
                           "DIGITADO, OBS, MENSAGEM, ORDEM) VALUES (%1, 0, %2, '1', '1', 'ENTREGAR CEDO', 1)")
                .arg(chave * 10)
                .arg(chave),
            QStringLiteral("INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_MENSPADRAO, FK_PEDIDONOTA, "
                           "DIGITADO, OBS, MENSAGEM, ORDEM) VALUES (%1, 0, %2, '1', '6', 'SO DO ORCAMENTO', 2)")
                .arg(chave * 10 + 1)
                .arg(chave),
        });
        return chave;
    }

    // Runs GerarPedidoDoOrcamento as the facade does; the new order's number.
    QString GeraPedido(qint64 orcamento, const QString& numero)
    {
        QString gerado;
        // Executa runs the generation on the quotation. An empty returned message means the step
        // raised nothing, and the new order's number comes back through gerado.
        const QString mensagem = Executa(
            orcamento, [&](TPedidoSaida& objeto) { TPedidoSaidaHandle::GerarPedidoDoOrcamento(objeto, numero, gerado); },
            false);
        EXPECT_TEXTO(mensagem, QString());
        return gerado;
    }

    qint64 PedidoDeNumero(const QString& numero)
    {
        const QVector<kxsql::TRow> linhas =
            kxsql::Select(m_db.Connection(), QStringLiteral("SELECT PK_PEDIDONOTA FROM PEDIDONOTA WHERE NUMERO = :N"),
                          {{QStringLiteral("N"), numero}});
        // Gives -1 when no document has the number, so callers that ASSERT_GT against 0 stop at a
        // missing order.
        return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
    }

    // Copies the source into a new document, saved; its number.
    QString Copia(qint64 origem, bool revisao)
    {
        TPedidoSaida copia;
        // MensagemDe yields "<no exception>" when the block completes. The copy is posted, its
        // updates applied and the transaction committed in that order, so the number read below
        // belongs to a saved document.
        const QString mensagem = MensagemDe([&] {
            TKxTransacao transacao;
            TPedidoSaidaHandle::CopiarPedido(copia, origem, revisao);
            copia.Post();
            copia.ApplyUpdates(0);
            transacao.Commit();
        });
        EXPECT_TEXTO(mensagem, QStringLiteral("<no exception>"));
        return copia.GetFieldAsString(TPedidoNota::numero);
    }

    // The hooks as they were before the test; TearDown writes them back.
    TPedidoSaidaHandle::THooksCopia m_hooksCopia;
};

// Runs once with commission per invoice off ('0') and once with it on ('1'). Only with it off does
// the quotation's 12.3 commission row travel to the order: one row in the first case and none in
// the second. Each pass builds a new quotation, so keys and numbers never repeat.
TEST_F(CopiaPedidoTest, AQuotationBecomesAnOrderLinkedItemByItem)
{
    const struct {
        const char* ComissaoPorNota;
        int Comissoes;
    } casos[] = {{"0", 1}, {"1", 0}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ComissaoPorNota);
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '%1'")
                          .arg(QString::fromLatin1(caso.ComissaoPorNota))});
        const qint64 orcamento = Orcamento();
        EXPECT_TRUE(TPedidoSaidaHandle::OrcamentoPodeGerarPedido(orcamento));
        const QString numero = QStringLiteral("PV%1").arg(orcamento);
        EXPECT_TEXTO(GeraPedido(orcamento, numero), numero);
        const qint64 pedido = PedidoDeNumero(numero);
        ASSERT_GT(pedido, 0);

        // Generation marks the quotation with StatusGerouPedido, and the new order starts as
        // StatusAberto.
        EXPECT_EQ(StatusGravado(orcamento), TPedidoSaidaHandle::StatusGerouPedido);
        EXPECT_EQ(StatusGravado(pedido), TPedidoSaidaHandle::StatusAberto);
        // The order is saved as document type 2 with client 100 and payment condition 1.
        EXPECT_TEXTO(Texto(QStringLiteral("SELECT TIPODOCUMENTO, FK_CLIFOR, FK_CONDPAGTO FROM PEDIDONOTA "
                                          "WHERE PK_PEDIDONOTA = %1")
                               .arg(pedido)),
                     QStringLiteral("2 100 1"));
        // Each quotation item points at the order item copied from it.
        EXPECT_TEXTO(Texto(QStringLiteral("SELECT CAST(D.QUANTIDADE AS INTEGER) FROM ITEMLINK L "
                                          "INNER JOIN ITEMPEDIDONOTA O ON (O.PK_ITEMPEDIDONOTA = L.FK_ORIGEM) "
                                          "INNER JOIN ITEMPEDIDONOTA D ON (D.PK_ITEMPEDIDONOTA = L.FK_DESTINO) "
                                          "WHERE O.FK_PEDIDONOTA = %1 AND D.FK_PEDIDONOTA = %2 "
                                          "AND O.QUANTIDADE = D.QUANTIDADE ORDER BY 1")
                               .arg(orcamento)
                               .arg(pedido)),
                     QStringLiteral("2|3"));
        // The internal message, kind '6', stays with the quotation, so the query on the order
        // comes back empty.
        EXPECT_TEXTO(Texto(QStringLiteral("SELECT MENSAGEM FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = %1 "
                                          "AND OBS = '6'")
                               .arg(pedido)),
                     QString());
        // The typed message is copied exactly once.
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = %1 "
                                       "AND MENSAGEM = 'ENTREGAR CEDO'")
                            .arg(pedido)),
                  1);
        // Commissions computed by the order's own save are another matter:
        // what counts is whether the quotation's row came along.
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTACOMISSAO WHERE FK_PEDIDONOTA = %1 "
                                       "AND VLRCOMISSAO = 12.3")
                            .arg(pedido)),
                  caso.Comissoes);

        // Once an order exists, the quotation may not generate another one. The look-up text then
        // carries the generated number after the "Ped. Gerado: " prefix.
        EXPECT_FALSE(TPedidoSaidaHandle::OrcamentoPodeGerarPedido(orcamento));
        QString texto;
        TPedidoSaidaHandle::NumeroPedidoGerado(orcamento, texto);
        EXPECT_TEXTO(texto, QStringLiteral("Ped. Gerado: ") + numero);
    }
}

TEST_F(CopiaPedidoTest, AQuotationWhoseOrderWasCancelledGeneratesAgainAndItsLinksMove)
{
    const qint64 orcamento = Orcamento();
    GeraPedido(orcamento, QStringLiteral("PRIMEIRO"));
    const qint64 primeiro = PedidoDeNumero(QStringLiteral("PRIMEIRO"));
    // The quotation goes back to status 3, so the only thing that still blocks a new order is the
    // live order PRIMEIRO.
    m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = 3 WHERE PK_PEDIDONOTA = %1").arg(orcamento)});
    EXPECT_FALSE(TPedidoSaidaHandle::OrcamentoPodeGerarPedido(orcamento));

    // With the first order at status 7, the same quotation may generate again.
    m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = 7 WHERE PK_PEDIDONOTA = %1").arg(primeiro)});
    EXPECT_TRUE(TPedidoSaidaHandle::OrcamentoPodeGerarPedido(orcamento));
    GeraPedido(orcamento, QStringLiteral("SEGUNDO"));
    const qint64 segundo = PedidoDeNumero(QStringLiteral("SEGUNDO"));
    // All quotation links are grouped by destination order. The expected single row is SEGUNDO
    // with 2 links: the links moved to the new order instead of being added next to the old ones.
    EXPECT_TEXTO(Texto(QStringLiteral("SELECT D.FK_PEDIDONOTA, COUNT(*) FROM ITEMLINK L "
                                      "INNER JOIN ITEMPEDIDONOTA O ON (O.PK_ITEMPEDIDONOTA = L.FK_ORIGEM) "
                                      "INNER JOIN ITEMPEDIDONOTA D ON (D.PK_ITEMPEDIDONOTA = L.FK_DESTINO) "
                                      "WHERE O.FK_PEDIDONOTA = %1 GROUP BY D.FK_PEDIDONOTA")
                           .arg(orcamento)),
                 QStringLiteral("%1 2").arg(segundo));
    // One live order among the generated ones is enough to refuse another.
    EXPECT_FALSE(TPedidoSaidaHandle::OrcamentoPodeGerarPedido(orcamento));
    QString texto;
    TPedidoSaidaHandle::NumeroPedidoGerado(orcamento, texto);
    EXPECT_TEXTO(texto, QStringLiteral("Ped. Gerado: SEGUNDO"));
}

// Each revision takes the next free suffix of the base number. Revising "000150/1" gives
// "000150/2", not "000150/1/1".
TEST_F(CopiaPedidoTest, RevisionsAreNumberedAfterTheirSource)
{
    const qint64 pedido = PedidoSalvo(3);
    m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET NUMERO = '000150' WHERE PK_PEDIDONOTA = %1").arg(pedido)});
    const struct {
        const char* Origem;
        bool Revisao;
        const char* Numero;
    } casos[] = {
        {"000150", true, "000150/1"},
        {"000150/1", true, "000150/2"},
        {"000150/2", true, "000150/3"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Numero);
        // Each pass copies the revision made in the previous pass, looked up by its number.
        const qint64 origem = PedidoDeNumero(QString::fromLatin1(caso.Origem));
        ASSERT_GT(origem, 0);
        EXPECT_TEXTO(Copia(origem, caso.Revisao), QString::fromLatin1(caso.Numero));
    }
    // Without the flag the copy takes the next number of its own.
    const QString numero = Copia(pedido, false);
    // A plain copy carries neither the revision separator nor a '#'.
    EXPECT_FALSE(numero.contains(QLatin1Char('/')));
    EXPECT_FALSE(numero.contains(QLatin1Char('#')));
    // The first revision is saved open and with the source's single item.
    const qint64 copia = PedidoDeNumero(QStringLiteral("000150/1"));
    EXPECT_EQ(StatusGravado(copia), TPedidoSaidaHandle::StatusAberto);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = %1").arg(copia)), 1);
    // An order copied as a revision keeps its own status.
    EXPECT_EQ(StatusGravado(pedido), 3);
}

// Revising a quotation marks it StatusRevisado, and each of its 2 items gets a link pointing at an
// item of the revision.
TEST_F(CopiaPedidoTest, AQuotationRevisedIsMarkedAndItsItemsPointAtTheRevision)
{
    const qint64 orcamento = Orcamento();
    m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET NUMERO = 'ORC7' WHERE PK_PEDIDONOTA = %1").arg(orcamento)});
    EXPECT_TEXTO(Copia(orcamento, true), QStringLiteral("ORC7/1"));
    const qint64 revisao = PedidoDeNumero(QStringLiteral("ORC7/1"));
    EXPECT_EQ(StatusGravado(orcamento), TPedidoSaidaHandle::StatusRevisado);
    // The links are counted from the revision's side, that is, by their destination items.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMLINK L INNER JOIN ITEMPEDIDONOTA D ON "
                                   "(D.PK_ITEMPEDIDONOTA = L.FK_DESTINO) WHERE D.FK_PEDIDONOTA = %1")
                        .arg(revisao)),
              2);
    // Both messages travel with a copy, typed flag included.
    EXPECT_TEXTO(Texto(QStringLiteral("SELECT DIGITADO, MENSAGEM FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = %1 "
                                      "AND MENSAGEM IN ('ENTREGAR CEDO', 'SO DO ORCAMENTO') ORDER BY ORDEM")
                           .arg(revisao)),
                 QStringLiteral("1 ENTREGAR CEDO|1 SO DO ORCAMENTO"));
}

// A copy goes into the company "kova.ini" names only when the user may work
// there, and only when he says so.
TEST_F(CopiaPedidoTest, ACopyGoesIntoTheIntegrationCompanyOnlyAmongTheUsersCompanies)
{
    // Company 2 must exist for the copy to be moved into it.
    m_db.Execute({"INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_PREFERENCIA) VALUES (2, 'FILIAL', 1)"});
    const qint64 pedido = PedidoSalvo(3);
    // The source is given a net margin of 50 and an index unit price of 82 on its only item.
    m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET MARGEMLIQUIDA = 50 WHERE PK_PEDIDONOTA = %1").arg(pedido),
                  QStringLiteral("UPDATE ITEMPEDIDO SET VLRUNITARIOINDICE = 82 WHERE PK_ITEMPEDIDONOTA = %1")
                      .arg(ItemDoPedido(pedido))});
    // The hook names company 2 as the integration company.
    TPedidoSaidaHandle::HooksCopia.EmpresaIntegracao = [] { return QStringLiteral("2"); };
    const struct {
        const char* EmpresasUsuario;
        int Resposta;
        int Perguntas;
        int Empresa;
        const char* Unitario;
    } casos[] = {
        {"1", IDNO, 0, 1, "82.0000"},
        {"1, 2", IDYES, 1, 1, "82.0000"},
        {"1, 2", IDNO, 1, 2, "41.0000"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.EmpresasUsuario);
        RunTimeSession()->GetERPInfo()->EmpresasUsuario = QString::fromLatin1(caso.EmpresasUsuario);
        // The sink answers every question with the case's reply and counts how many questions were
        // put.
        TKxScriptedMessageSink perguntas{caso.Resposta};
        TPedidoSaida copia;
        // The copy is never saved; only its fields in memory are checked.
        ASSERT_TEXTO(MensagemDe([&] { TPedidoSaidaHandle::CopiarPedido(copia, pedido, false); }),
                     QStringLiteral("<no exception>"));
        EXPECT_EQ(perguntas.Count(), caso.Perguntas);
        EXPECT_EQ(copia.GetFieldAsInteger(TPedidoNota::fk_empresa), caso.Empresa);
        copia.GetItems()->First();
        EXPECT_TEXTO(copia.GetItems()->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).Rescaled(4).ToString(),
                     QString::fromLatin1(caso.Unitario));
        if (caso.Empresa == 2) {
            EXPECT_TRUE(copia.GetFieldAsDecimal(TPedidoSaida::MargemLiquida).IsZero());
            // In the integration company the source's number, with its padding trimmed, becomes
            // the copy's "seu pedido".
            EXPECT_EQ(copia.GetFieldAsString(TPedido::seuPedido),
                      kxsql::Text(kxsql::Select(m_db.Connection(),
                                                QStringLiteral("SELECT NUMERO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1")
                                                    .arg(pedido),
                                                {})[0][0])
                          .trimmed());
        }
    }
}

TEST_F(CopiaPedidoTest, MarginBandAroundTheAverageCost)
{
    // P1 gets an average cost of 50, dated before the day the check uses. P2 has no cost history
    // at all.
    m_db.Execute({"INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_EMPRESAS, FK_PRODUTO, TIPOTABELA, TIPO, DATA, "
                  "CUSTOMEDIOUNIT) VALUES (1, 1, 'P1', 'PERM', 'CO', '2026-03-01', 50)",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO) "
                  "VALUES ('P2', 'SEM CUSTO', 'P', '1')"});
    const struct {
        const char* Produto;
        const char* Unitario;
        const char* Desconto;
        bool Fora;
    } casos[] = {
        {"P1", "60", "0", false},      // exactly 20 %
        {"P1", "100", "0", false},     // exactly 100 %
        {"P1", "59.99", "0", true},    // 19,98 %
        {"P1", "100.01", "0", true},   // 100,02 %
        {"P1", "75", "20", false},     // 60 after the discount: 20 %
        {"P1", "75", "20.1", true},
        {"P2", "100", "0", true},      // no cost history: the supervisor decides
    };
    TPedidoSaida pedido;
    NovoCabecalho(pedido);
    TItemPedidoSaida* item = pedido.GetItems();
    // The item dataset is opened once. Each case appends a row and cancels it afterwards, so rows
    // never pile up and the order is never saved.
    item->Open();
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.Produto) + " " + caso.Unitario + " " + caso.Desconto);
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QString::fromLatin1(caso.Produto));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec(caso.Unitario));
        item->SetFieldDecimal(TItemPedidoNota::percDesconto, Dec(caso.Desconto));
        // The date given is the day the margin is judged at; the P1 cost is dated before it.
        EXPECT_EQ(TPedidoSaidaHandle::MargemForaDaFaixa(*item, QDate(2026, 4, 1)), caso.Fora);
        item->Cancel();
    }
}

TEST_F(CopiaPedidoTest, TheProductTreeIsWrittenUnderTheItem)
{
    TKxDataSet arvore;
    // Two tree rows are built on the single-row RDB$DATABASE table. The second child code holds a
    // quote and a semicolon to show that it is written exactly as given.
    arvore.SetCommandText(QStringLiteral("SELECT CAST(1 AS INTEGER) AS ORDEM, CAST('P1' AS VARCHAR(30)) AS FK_PRODUTOFILHO, "
                                         "CAST(2.5 AS NUMERIC(15,4)) AS QUANTIDADE FROM RDB$DATABASE UNION ALL "
                                         "SELECT 2, 'P9''; DROP', 1 FROM RDB$DATABASE"));
    arvore.Open();
    {
        TKxTransacao transacao;
        // Rows are written under item key 4321, which no saved item needs to have. The commit
        // comes before the read below.
        TPedidoSaidaHandle::CopiarArvoreItem(arvore, 4321);
        transacao.Commit();
    }
    // Quantities come back at four decimals: 2.5 is read as 2.5000 and 1 as 1.0000.
    EXPECT_TEXTO(Texto("SELECT ORDEM, FK_PRODUTOFILHO, QUANTIDADE FROM ITEMPEDIDOSAIDAARV WHERE FK_ITEMPEDIDOSAIDA = 4321 "
                       "ORDER BY ORDEM"),
                 QStringLiteral("1 P1 2.5000|2 P9'; DROP 1.0000"));
}

TEST_F(CopiaPedidoTest, TheGeneratedOrderOpensOnlyWhereTheOrderScreenExists)
{
    const qint64 orcamento = Orcamento();
    // Before any order exists, opening the generated order raises this message, and the look-up
    // text is just the bare prefix.
    EXPECT_TEXTO(MensagemDe([&] { TPedidoSaidaHandle::AbrePedidoGerado(orcamento); }),
                 QStringLiteral("-Nenhum pedido foi gerado a partir deste orçamento."));
    QString texto;
    TPedidoSaidaHandle::NumeroPedidoGerado(orcamento, texto);
    EXPECT_TEXTO(texto, QStringLiteral("Ped. Gerado: "));

    GeraPedido(orcamento, QStringLiteral("ABERTO"));
    // With an order but no AbrePedido hook, opening is refused with a message.
    EXPECT_TEXTO(MensagemDe([&] { TPedidoSaidaHandle::AbrePedidoGerado(orcamento); }),
                 QStringLiteral("-A tela de pedidos de venda não está disponível nesta instalação."));
    QString aberto;
    // Once a hook is installed, it receives the generated order loaded from the database, and its
    // number is recorded.
    TPedidoSaidaHandle::HooksCopia.AbrePedido = [&](TPedidoSaida& pedido) {
        aberto = pedido.GetFieldAsString(TPedidoNota::numero);
        return true;
    };
    EXPECT_TEXTO(MensagemDe([&] { TPedidoSaidaHandle::AbrePedidoGerado(orcamento); }), QStringLiteral("<no exception>"));
    EXPECT_TEXTO(aberto, QStringLiteral("ABERTO"));
}

} // namespace
} // namespace pedido_copia_test
