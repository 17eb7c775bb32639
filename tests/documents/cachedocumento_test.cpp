// What the items of one document read once and share: the objects of their
// keys, the general configuration and the tax row each item stands on. Shared
// within the document, read anew by the next one.
#include "documentos_fixture.h"

#include "pedidonotaimposto.h"

#include "produto.h"

namespace {

class CacheDocumentoTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO) VALUES ('A1', 'PRIMEIRO', 'P', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO) VALUES ('B2', 'SEGUNDO', 'P', '1')",
        });
    }

    static QString DescricaoDoProduto(TItemPedidoNota* item)
    {
        TProduto* produto = item->GetProduto();
        return produto && !produto->IsEmpty() ? produto->GetFieldAsString(TProduto::descricao) : QStringLiteral("-");
    }
};

} // namespace

TEST_F(CacheDocumentoTest, ItemsAlternatingProductsEachReachTheirOwnProduct)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    for (const char* produto : {"A1", "B2", "A1", "B2"})
        NovoItem(pedido, produto, "1", "10");
    TItemPedidoNota* items = pedido.GetItems();
    QStringList lidos;
    for (int volta = 0; volta < 2; ++volta) {
        for (items->First(); !items->Eof(); items->Next())
            lidos << items->GetFieldAsString(TItemPedidoNota::fk_produto) + QLatin1Char('=') + DescricaoDoProduto(items);
    }
    EXPECT_EQ(lidos, (QStringList{"A1=PRIMEIRO", "B2=SEGUNDO", "A1=PRIMEIRO", "B2=SEGUNDO", "A1=PRIMEIRO",
                                  "B2=SEGUNDO", "A1=PRIMEIRO", "B2=SEGUNDO"}));

    // A key cleared gives an empty product, never the one another row keeps.
    items->First();
    items->Edit();
    items->SetFieldNull(TItemPedidoNota::fk_produto);
    ASSERT_NE(items->GetProduto(), nullptr);
    EXPECT_TRUE(items->GetProduto()->IsEmpty());
    items->Cancel();
    EXPECT_EQ(DescricaoDoProduto(items), QStringLiteral("PRIMEIRO"));
}

TEST_F(CacheDocumentoTest, TheNextDocumentReadsRegistersAndConfigurationAnew)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "A1", "1", "10");
    TItemPedidoNota* items = pedido.GetItems();
    EXPECT_EQ(items->GetFieldAsString(TItemPedidoNota::NumItemPed), QStringLiteral("1"));
    EXPECT_EQ(DescricaoDoProduto(items), QStringLiteral("PRIMEIRO"));
    Salva(pedido);
    const QVariant chave = pedido.PKValue();

    // Another workstation changes both meanwhile.
    m_db.Execute({"UPDATE CONFIGGERAL SET NUMPADRAOSAP = '1'",
                  "UPDATE FATPRODUTO SET DESCRICAO = 'PRIMEIRO NOVO' WHERE PK_PRODUTO = 'A1'"});

    // The same object reading its document again.
    ASSERT_TRUE(pedido.LoadByPk(chave));
    items->First();
    EXPECT_EQ(DescricaoDoProduto(items), QStringLiteral("PRIMEIRO NOVO"));

    // The same object starting a new document.
    NovoCabecalho(pedido);
    NovoItem(pedido, "A1", "1", "10");
    EXPECT_EQ(items->GetFieldAsString(TItemPedidoNota::NumItemPed), QStringLiteral("010"));
}

// The items' tax rows are reached by where each key was last found: after
// rows are removed and added, every item must still reach its own row.
TEST_F(CacheDocumentoTest, EveryItemReachesItsTaxRowAfterItemsComeAndGo)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    for (const char* produto : {"P-1", "P-2", "P-3", "P-4"})
        NovoItem(pedido, produto, "1", "10");
    TItemPedidoNota* items = pedido.GetItems();
    TPedidoNotaImposto* impostos = items->GetImposto();
    auto confere = [&](const char* quando) {
        SCOPED_TRACE(quando);
        for (int volta = 0; volta < 2; ++volta) {
            if (volta == 0)
                items->First();
            else
                items->Last();
            while (volta == 0 ? !items->Eof() : !items->Bof()) {
                const QVariant chave = items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value();
                impostos->LocalizaImposto(chave);
                EXPECT_TRUE(TBusiness::SameKey(impostos->PKValue(), chave))
                    << items->GetFieldAsString(TItemPedidoNota::fk_produto).toStdString();
                if (volta == 0)
                    items->Next();
                else
                    items->Prior();
            }
        }
    };
    confere("four items");

    items->First();
    items->Next();
    const QVariant removida = items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value();
    items->Delete();
    NovoItem(pedido, "P-5", "1", "10");
    confere("one removed, one added");

    // The key of a removed row leaves the list where it stands.
    items->Last();
    const QVariant atual = impostos->PKValue();
    impostos->LocalizaImposto(removida);
    EXPECT_TRUE(TBusiness::SameKey(impostos->PKValue(), atual));
}
