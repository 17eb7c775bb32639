// What a run over many documents reads once for all of them (TRegistrosEscopo),
// and the item sums read without moving the item list.
#include "documentos_fixture.h"

#include "pedidonotaimposto.h"
#include "registrosescopo.h"

#include "automacaofiscal.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "produto.h"

#include <QPointer>

namespace {

class RegistrosEscopoTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO, PESOBRUTO) "
            "VALUES ('A1', 'PRIMEIRO', 'P', '1', 2)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO) VALUES ('B2', 'SEGUNDO', 'p', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO) VALUES ('S1', 'SERVICO', 'S', '1')",
        });
    }

    static QString Descricao(TPedidoNota& pedido)
    {
        TProduto* produto = pedido.GetItems()->GetProduto();
        return produto && !produto->IsEmpty() ? produto->GetFieldAsString(TProduto::descricao) : QStringLiteral("-");
    }
};

} // namespace

TEST_F(RegistrosEscopoTest, DocumentsOfARunShareOneReadAndNothingOutlivesIt)
{
    TPedidoNota primeiro;
    QPointer<TProduto> doEscopo;
    {
        TRegistrosEscopo externo;
        {
            TRegistrosEscopo interno;
            NovoCabecalho(primeiro);
            NovoItem(primeiro, "A1", "1", "10");
            EXPECT_EQ(Descricao(primeiro), QStringLiteral("PRIMEIRO"));
            doEscopo = primeiro.GetItems()->GetProduto();
        }
        // The inner scope ends; the outer keeps what was read.
        ASSERT_FALSE(doEscopo.isNull());

        m_db.Execute({"UPDATE FATPRODUTO SET DESCRICAO = 'PRIMEIRO NOVO' WHERE PK_PRODUTO = 'A1'"});
        TPedidoNota segundo;
        NovoCabecalho(segundo);
        NovoItem(segundo, "A1", "1", "10");
        // Read once in the run: the next document takes the same object.
        EXPECT_EQ(segundo.GetItems()->GetProduto(), doEscopo.data());
        EXPECT_EQ(Descricao(segundo), QStringLiteral("PRIMEIRO"));
    }
    // Gone with the scope; the document that outlived it reads its own.
    EXPECT_TRUE(doEscopo.isNull());
    EXPECT_EQ(Descricao(primeiro), QStringLiteral("PRIMEIRO NOVO"));

    // Without a scope each document reads its own.
    TPedidoNota terceiro;
    NovoCabecalho(terceiro);
    NovoItem(terceiro, "A1", "1", "10");
    EXPECT_NE(terceiro.GetItems()->GetProduto(), primeiro.GetItems()->GetProduto());
}

TEST_F(RegistrosEscopoTest, TheNextDocumentOfARunReadsNoneOfTheSharedRegistersAgain)
{
    const QStringList consultas = {"FROM FATPRODUTO T1 WHERE", "FROM FATCONDPAGTO T1 WHERE", "FROM ALLCLIFORCONFIG",
                                   "FROM FATOPERNOTA OPN", "FROM FATMACRO M"};
    const auto constroi = [this](TPedidoNota& pedido) {
        GetTracer()->Clear();
        GetTracer()->Active = true;
        NovoCabecalho(pedido);
        NovoItem(pedido, "A1", "1", "10");
        pedido.GetCondPagto();
        GetTracer()->Active = false;
        return GetTracer()->Lines().join(QLatin1Char('\n'));
    };
    TRegistrosEscopo escopo;
    TPedidoNota primeiro;
    TPedidoNota segundo;
    const QString doPrimeiro = constroi(primeiro);
    const QString doSegundo = constroi(segundo);
    for (const QString& consulta : consultas) {
        EXPECT_TRUE(doPrimeiro.contains(consulta)) << consulta.toStdString();
        EXPECT_FALSE(doSegundo.contains(consulta)) << consulta.toStdString();
    }
    EXPECT_EQ(segundo.GetFieldAsBoolean(TPedidoNota::ConsumidorFinal), primeiro.GetFieldAsBoolean(TPedidoNota::ConsumidorFinal));
    EXPECT_EQ(segundo.GetItems()->GetFieldAsString(TItemPedidoNota::fk_macro), QStringLiteral("M1"));
}

// A save recomputes the totals from the registers as they are now, also when
// the document was built inside a run.
TEST_F(RegistrosEscopoTest, ASaveInsideTheRunReadsTheRegistersAnew)
{
    TRegistrosEscopo escopo;
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "A1", "3", "10");
    TItemPedidoNota* items = pedido.GetItems();
    EXPECT_EQ(items->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal), Dec("6"));

    m_db.Execute({"UPDATE FATPRODUTO SET PESOBRUTO = 5 WHERE PK_PRODUTO = 'A1'"});
    Salva(pedido);
    items->First();
    EXPECT_EQ(items->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal), Dec("15"));
    EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::pesobruto), Dec("15"));
}

TEST_F(RegistrosEscopoTest, QuantityOfGoodsSumsGoodsOnlyAndKeepsTheRowAndItsTaxRow)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "A1", "2", "10");
    NovoItem(pedido, "S1", "5", "10");
    NovoItem(pedido, "B2", "3.5", "10");
    TItemPedidoNota* items = pedido.GetItems();
    EXPECT_EQ(items->GetQuantidadeProdutos(), Dec("5.5"));  // the service stays out; "p" is goods

    // From another row, with an edit pending: posted, counted, left there.
    items->First();
    items->Next();
    items->Next();
    items->Edit();
    items->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("4"));
    EXPECT_EQ(items->GetQuantidadeProdutos(), Dec("6"));
    EXPECT_FALSE(items->IsEditing());
    EXPECT_EQ(items->GetInternalDataSet()->RecNo(), 3);
    EXPECT_TRUE(TBusiness::SameKey(items->GetImposto()->PKValue(),
                                   items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value()));
}

// The items of a run read what their header gives the fiscal automation once;
// a header that moves to another client, client address or operation gives
// the next question the new answer.
TEST_F(RegistrosEscopoTest, TheAutomationFollowsItsHeaderWithinARun)
{
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (300, 'OUTRO', '1', 'F')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
        "VALUES (3001, 300, 1, '1', '1', 'RUA COMERCIAL', 'MG')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDERECO, FK_UF) "
        "VALUES (3002, 300, 1, '1', 'RUA DA ENTREGA', 'BA')",
        "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, AUTOFISCALPADRAO) VALUES (3, 'PADRAO', '1')",
    });
    TRegistrosEscopo escopo;
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "A1", "1", "10");
    TItemPedidoNota* items = pedido.GetItems();
    TAutomacaoFiscal* automacao = items->GetAutomacaoFiscal();
    const auto pergunta = [&] {
        items->AtualizaAutomacao();
        return automacao->UFOrigem() + (automacao->AutoFiscalPadrao() ? QStringLiteral("+") : QString());
    };
    EXPECT_EQ(pergunta(), QStringLiteral("RJ"));
    EXPECT_EQ(pergunta(), QStringLiteral("RJ"));

    pedido.SetFieldAsInteger(TPedidoNota::fk_clifor, 300);
    EXPECT_EQ(pergunta(), QStringLiteral("MG"));
    ASSERT_TRUE(pedido.GetCliFor()->GetEnderecos()->LocatePK(3002));
    EXPECT_EQ(pergunta(), QStringLiteral("BA"));
    pedido.SetFieldAsInteger(TPedidoNota::fk_operNota, 3);
    EXPECT_EQ(pergunta(), QStringLiteral("BA+"));

    // Another company, and back: its state is the document's other side.
    m_db.Execute({"INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf, tipoPessoa) "
                  "VALUES (2, 'Filial', 1, 1, 'PR', 'J')"});
    pedido.SetFieldAsInteger(TPedidoNota::fk_empresa, 2);
    items->AtualizaAutomacao();
    EXPECT_EQ(automacao->UFDestino(), QStringLiteral("PR"));
    pedido.SetFieldAsInteger(TPedidoNota::fk_empresa, 1);
    items->AtualizaAutomacao();
    EXPECT_EQ(automacao->UFDestino(), QStringLiteral("SP"));
}

// The key of a kind asked last is answered at once, but only within the
// opening that read it: a later opening reads the row again instead of
// handing out an object gone with the earlier one.
TEST_F(RegistrosEscopoTest, TheKeyAskedLastBelongsToItsOpeningOnly)
{
    const auto descricao = [](TProduto* produto) {
        return produto ? produto->GetFieldAsString(TProduto::descricao) : QStringLiteral("-");
    };
    QPointer<TProduto> primeiro;
    {
        TRegistrosEscopo escopo;
        primeiro = TRegistrosEscopo::Objeto<TProduto>(QStringLiteral("A1"));
        ASSERT_FALSE(primeiro.isNull());
        // Trailing blanks name the same row; another key, and back.
        EXPECT_EQ(TRegistrosEscopo::Objeto<TProduto>(QStringLiteral("A1  ")), primeiro.data());
        TProduto* segundo = TRegistrosEscopo::Objeto<TProduto>(QStringLiteral("B2"));
        EXPECT_NE(segundo, primeiro.data());
        EXPECT_EQ(descricao(segundo), QStringLiteral("SEGUNDO"));
        EXPECT_EQ(TRegistrosEscopo::Objeto<TProduto>(QStringLiteral("A1")), primeiro.data());
        EXPECT_EQ(TRegistrosEscopo::Objeto<TProduto>(QStringLiteral("B2")), segundo);
    }
    EXPECT_TRUE(primeiro.isNull());
    EXPECT_EQ(TRegistrosEscopo::Objeto<TProduto>(QStringLiteral("A1")), nullptr);

    m_db.Execute({"UPDATE FATPRODUTO SET DESCRICAO = 'PRIMEIRO NOVO' WHERE PK_PRODUTO = 'A1'"});
    TRegistrosEscopo outro;
    TProduto* novo = TRegistrosEscopo::Objeto<TProduto>(QStringLiteral("A1"));
    EXPECT_EQ(descricao(novo), QStringLiteral("PRIMEIRO NOVO"));
}
