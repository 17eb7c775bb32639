// Goods held for others going back on an outgoing note: the incoming notes
// and items offered, the bound on what is returned, and the note built from
// the typed quantities (order, formulas, links, cost centres, messages),
// built again from scratch when generated a second time.
#include "retornocliente_fixture.h"

#include "retornodevolucaoclientehandle.h"

#include "businessguards.h"
#include "itemcentrocusto.h"
#include "itempedidonotalink.h"
#include "itemnotalink.h"
#include "itemnotasaida.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "notalink.h"
#include "notasaida.h"
#include "pedidonotamensagem.h"

#include <QDateTime>

namespace test_retornodevolucaocliente {
namespace {

class RetornoClienteTest : public RetornoClienteFixture {
protected:
    // The handle on March 2026, operation 9, series 1, client/supplier 100.
    void Prepara(TRetornoDevolucaoClienteHandle& h, int modo, bool transferencia)
    {
        h.SetEmpresa(1);
        h.SetCliente(100);
        h.SetSerie(QStringLiteral("1"));
        h.SetOperacao(9);
        h.SetDataInicial(QDate(2026, 3, 1));
        h.SetDataFinal(QDate(2026, 3, 31));
        h.SetOperacaoRealizar(modo);
        h.SetTransferencia(transferencia);
        if (transferencia) {
            h.SetClienteDestino(300);
            h.SetFornecedores(QStringLiteral("100"));
        }
        h.CarregaNotasEntrada();
    }

    // Types a quantity on a source item, as the wizard does: in typing order.
    static void Digita(TRetornoDevolucaoClienteHandle& h, qint64 item, const char* quantidade, int ordem)
    {
        TKxDataSet* itens = h.Itens();
        itens->CancelRange();
        ASSERT_TRUE(itens->Locate(QStringLiteral("pk_itemPedidoNota"), item)) << item;
        itens->Edit();
        itens->FieldByName(QStringLiteral("qtdDevolver"))->SetAsBCD(Dec(quantidade));
        itens->FieldByName(QStringLiteral("Ordem"))->SetAsInteger(ordem);
        itens->Post();
    }

    // "product:quantity:formula:link destination:link quantity" per item, in order.
    static QStringList Itens(TNotaSaida* nota)
    {
        QStringList linhas;
        TItemNotaSaida* itens = nota->GetItems();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            TItemNotaLink* links = itens->GetItemNotaLink();
            QString link;
            for (links->First(); !links->Eof(); links->Next())
                link += QStringLiteral(":%1:%2").arg(links->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest))
                            .arg(links->GetFieldAsDecimal(TItemNotaLink::quantidade).Rescaled(3).ToString());
            linhas << QStringLiteral("%1:%2:%3").arg(itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(),
                                                    itens->GetFieldAsDecimal(TItemPedidoNota::quantidade)
                                                        .Rescaled(3)
                                                        .ToString(),
                                                    itens->GetFieldAsString(TItemPedidoNota::fk_macro).trimmed()) +
                          link;
        }
        return linhas;
    }

    static QStringList Mensagens(TNotaSaida* nota)
    {
        QStringList textos;
        TPedidoNotaMensagem* mensagens = nota->GetMensagens();
        for (mensagens->First(); !mensagens->Eof(); mensagens->Next())
            textos << mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem);
        return textos;
    }

    QString Texto(const QString& sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql, {});
        return linhas.isEmpty() || linhas[0][0].isNull() ? QString() : linhas[0][0].toString().trimmed();
    }
};

QList<qint64> Chaves(TKxDataSet* dados, const char* campo)
{
    QList<qint64> chaves;
    for (dados->First(); !dados->Eof(); dados->Next())
        chaves << dados->FieldByName(QString::fromLatin1(campo))->AsLargeInt();
    return chaves;
}

// Transfer: the supplier's received notes only, their pending items, the
// note to the destination client with the transfer formula, items in the
// order the quantities were typed; a second generation gives the same note
// with the new quantities; saved and committed with the returned NF-e key.
TEST_F(RetornoClienteTest, TransferenciaMontaANotaParaOClienteDestino)
{
    TRetornoDevolucaoClienteHandle h;
    Prepara(h, TRetornoDevolucaoClienteHandle::RemessaDevolucao, true);
    EXPECT_EQ(Chaves(h.Notas(), "pk_pedidoNota"), (QList<qint64>{10, 12}));
    h.Notas()->First();
    EXPECT_EQ(Chaves(h.Itens(), "pk_itemPedidoNota"), (QList<qint64>{1001, 1003}));
    h.Notas()->Next();
    EXPECT_EQ(Chaves(h.Itens(), "pk_itemPedidoNota"), (QList<qint64>{1201}));

    Digita(h, 1201, "5", 1);
    Digita(h, 1001, "9", 2);
    h.GeraNotaSaida();
    TNotaSaida* nota = h.GetNotaSaida();
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor), 300);
    EXPECT_EQ(Itens(nota), (QStringList{"P2:5.000:TRF:1201:5.000", "P1:9.000:TRF:1001:9.000"}));
    EXPECT_EQ(Mensagens(nota), QStringList{"Sua(s) NF(s): 10 - 10/03/2026 *** 12 - 10/03/2026 *** "});
    EXPECT_EQ(h.GetPkNotaGerada(), nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    EXPECT_EQ(h.NotasGeradas()->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("FILIAL"));

    // The note screen was cancelled; the user lowers one quantity and goes on.
    Digita(h, 1001, "7", 3);
    h.GeraNotaSaida();
    EXPECT_EQ(Itens(nota), (QStringList{"P2:5.000:TRF:1201:5.000", "P1:7.000:TRF:1001:7.000"}));
    EXPECT_EQ(Mensagens(nota).size(), 1);
    TItemNotaSaida* itens = nota->GetItems();
    itens->First();
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::Obs), QStringLiteral("Devolução da Nota :12, Item: 1"));
    EXPECT_EQ(itens->GetFieldAsInteger(TItemPedidoNota::numeroItem), 1);
    itens->Next();
    EXPECT_EQ(itens->GetFieldAsInteger(TItemPedidoNota::numeroItem), 2);
    TItemCentroCusto* centros = itens->GetCentroCustos();
    ASSERT_EQ(centros->RecordCount(), 1);
    EXPECT_EQ(centros->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto), 10);
    EXPECT_EQ(centros->GetFieldAsDecimal(TItemCentroCusto::quantidade), Dec("7"));

    nota->Post();
    nota->ApplyUpdates(0);
    itens->First();
    h.AtualizaChaveNFeOrigem(nota);
    h.Confirma();
    const QString chave = QString::number(nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    EXPECT_EQ(Texto(QStringLiteral("SELECT LIST(L.FK_ITEMNOTADEST || '=' || CAST(L.QUANTIDADE AS NUMERIC(15,3)), ' ') "
                                   "FROM (SELECT L.* FROM ITEMNOTALINK L JOIN ITEMPEDIDONOTA I "
                                   "ON I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA WHERE I.FK_PEDIDONOTA = ") +
                    chave + QStringLiteral(" ORDER BY L.FK_ITEMNOTADEST) L")),
              QStringLiteral("1001=7.000 1201=5.000"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CHV_NFEORIGEM FROM NOTA WHERE PK_PEDIDONOTA = ") + chave),
              QStringLiteral("NFe33260312"));
    EXPECT_FALSE(h.TransacaoAberta());
}

// An item the transformed-material editor added (tied to an order) stays
// through every generation and takes the returned quantity of its source;
// the client's order reference goes into the messages.
TEST_F(RetornoClienteTest, ItemDoEditorFicaEGanhaAQuantidade)
{
    m_db.Execute({"INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (900500)",
                  "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO, "
                  "FK_PEDIDONOTAIMPOSTO) VALUES (500, 1, 100, '500', '2', 900500)",
                  "INSERT INTO PEDIDO (PK_PEDIDONOTA, SEUPEDIDO) VALUES (500, 'PC-77')",
                  "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (805001)",
                  "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, NUMEROITEM, "
                  "FK_PEDIDONOTAIMPOSTO, QUANTIDADE) VALUES (5001, 500, 'P3', 1, 805001, 4)"});
    TRetornoDevolucaoClienteHandle h;
    Prepara(h, TRetornoDevolucaoClienteHandle::RemessaDevolucao, false);
    h.CriaNotaSaida();
    TNotaSaida* nota = h.GetNotaSaida();
    {
        TBusinessSemValidacao semValidacao(nota);
        TItemNotaSaida* itens = nota->GetItems();
        itens->Append();
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P3"));
        itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 9);
        itens->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("REM"));
        itens->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
        itens->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
        itens->SetFieldAsString(TItemPedidoNota::descricao, QStringLiteral("ARRUELA"));
        itens->SetFieldAsString(TItemPedidoNota::descricaoRed, QStringLiteral("ARRUELA"));
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("4"));
        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("3"));
        TItemNotaLink* links = itens->GetItemNotaLink();
        links->Append();
        links->SetFieldAsInteger(TItemNotaLink::fk_itemNotaDest, 1001);
        links->SetFieldAsString(TItemNotaLink::materialTransformado, QStringLiteral("1"));
        links->Post();
        TItemPedidoNotaLink* pedidos = itens->GetItemPedidoNotaLink();
        pedidos->Append();
        pedidos->SetFieldAsInteger(TItemPedidoNotaLink::fk_itemPedido, 5001);
        pedidos->Post();
        itens->Post();
    }
    Digita(h, 1001, "6", 1);
    h.SetMaterialTransformado(true);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        h.GeraNotaSaida();
        EXPECT_EQ(Itens(nota), (QStringList{"P3:4.000:REM:1001:6.000", "P1:6.000:REM:1001:6.000"}));
        EXPECT_EQ(Mensagens(nota), (QStringList{"Sua(s) NF(s): 10 - 10/03/2026 *** ", "Seu Pedidos: PC-77 *** "}));
    }
}

// The quantity may not exceed what is pending, compared exactly: 0,125
// pending refuses 0,13 (a rounding to money would let it through).
TEST_F(RetornoClienteTest, QuantidadeLimitadaAoPendente)
{
    TRetornoDevolucaoClienteHandle h;
    Prepara(h, TRetornoDevolucaoClienteHandle::RemessaDevolucao, false);
    const struct {
        qint64 item;
        const char* quantidade;
        bool aceita;
    } casos[] = {
        {1001, "11", false}, {1001, "9", true},     {1001, "10", true},
        {1003, "0.13", false}, {1003, "0.125", true}, {1003, "0.12501", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.item) + " " + caso.quantidade);
        Digita(h, caso.item, caso.quantidade, 1);
        EXPECT_EQ(h.ValidaQtdDevolver(), caso.aceita);
    }
}

// Ordinary returns offer the client's notes in statuses 2, 3, 4, 10, 7 and 9;
// the formula follows the mode, and a transfer takes the transfer formula.
TEST_F(RetornoClienteTest, FormulaPeloModo)
{
    const struct {
        int modo;
        bool transferencia;
        const char* esperado;
    } casos[] = {
        {0, false, "REM"}, {1, false, "SRV"}, {2, false, "REM"}, {0, true, "TRF"}, {1, true, "TRF"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.modo) + (caso.transferencia ? " transf" : ""));
        TRetornoDevolucaoClienteHandle h;
        h.SetNotaVinculada(77);
        Prepara(h, caso.modo, caso.transferencia);
        if (!caso.transferencia) {
            EXPECT_EQ(Chaves(h.Notas(), "pk_pedidoNota"), (QList<qint64>{10, 11, 12}));
        }
        Digita(h, 1001, "1", 1);
        ASSERT_NO_THROW(h.GeraNotaSaida());
        const QString link = caso.modo == 1 ? QStringLiteral("0.000") : QStringLiteral("1.000");
        EXPECT_EQ(Itens(h.GetNotaSaida()),
                  QStringList{QStringLiteral("P1:1.000:%1:1001:%2").arg(QString::fromLatin1(caso.esperado), link)});
        EXPECT_EQ(h.GetNotaSaida()->GetFieldAsLargeInt(TPedidoNota::fk_clifor), caso.transferencia ? 300 : 100);
    }
}

// Charge only: the note points to the chosen note and its links return
// nothing; without a chosen note it is refused plainly.
TEST_F(RetornoClienteTest, SomenteCobrancaLigaANotaEscolhida)
{
    TRetornoDevolucaoClienteHandle h;
    Prepara(h, TRetornoDevolucaoClienteHandle::SomenteCobranca, false);
    Digita(h, 1001, "3", 1);
    EXPECT_EQ(MensagemDe([&] { h.GeraNotaSaida(); }),
              QStringLiteral("-Informe a Nota para a operação Somente Cobrança!"));
    EXPECT_EQ(h.GetNotaSaida(), nullptr);
    EXPECT_FALSE(h.TransacaoAberta());
    h.SetNotaVinculada(77);
    h.GeraNotaSaida();
    TNotaLink* links = h.GetNotaSaida()->GetNotaLinks();
    ASSERT_EQ(links->RecordCount(), 1);
    EXPECT_EQ(links->GetFieldAsLargeInt(TNotaLink::fk_PedidoNota), 77);
    EXPECT_EQ(Itens(h.GetNotaSaida()), QStringList{"P1:3.000:SRV:1001:0.000"});
}

// The handle gone with its note unsaved: nothing reached the database.
TEST_F(RetornoClienteTest, AbandonarDesfazANota)
{
    const qint64 antes = Conta(QStringLiteral("PEDIDONOTA"));
    {
        TRetornoDevolucaoClienteHandle h;
        Prepara(h, TRetornoDevolucaoClienteHandle::RemessaDevolucao, false);
        Digita(h, 1001, "2", 1);
        h.GeraNotaSaida();
        h.GetNotaSaida()->Post();
        h.GetNotaSaida()->ApplyUpdates(0);
        EXPECT_TRUE(h.TransacaoAberta());
    }
    EXPECT_EQ(Conta(QStringLiteral("PEDIDONOTA")), antes);
}

// A supplier list is keys and commas; anything else never reaches a query.
TEST_F(RetornoClienteTest, ListaDeFornecedoresSoDeChaves)
{
    TRetornoDevolucaoClienteHandle h;
    h.SetFornecedores(QStringLiteral("100,400,"));
    EXPECT_EQ(h.Fornecedores(), (QVector<qint64>{100, 400}));
    for (const char* lista : {"100) OR (1=1", "100;400", "abc"}) {
        SCOPED_TRACE(lista);
        EXPECT_NE(MensagemDe([&] { h.SetFornecedores(QString::fromLatin1(lista)); }), QStringLiteral("<no exception>"));
    }
    h.SetFornecedores(QString());
    EXPECT_TRUE(h.Fornecedores().isEmpty());
}

} // namespace
} // namespace test_retornodevolucaocliente
