// The items frame of the sales-order screen: the duplicate-product question,
// the stock check of point-of-sale quotations, product sets inserted as
// items, and the discount typed as a value.
#include "frmpedidosaida_fixture.h"

#include "config.h"
#include "frapedidosaidadados.h"
#include "frmshowerros.h"
#include <QTreeWidget>
#include "kxdbedit.h"
#include "kxedit.h"
#include "kxeditnum.h"
#include "itempedido.h"
#include "pedidosaida.h"

namespace frmpedidosaida_itens_test {
namespace {

class ItensTest : public FrmPedidoSaidaTest {
protected:
    // The screen on a saved open order of one item of P1, the order in edit.
    TfraPedidoSaidaItem* EditaPedido(const char* acao = "actPedidoSaida", const char* tipo = "2")
    {
        const qint64 chave = PedidoSalvo(1, tipo);
        TfrmPedidoSaida* tela = Abre(acao);
        MostraPedido(chave);
        tela->ToolNavigator1->ButtonClick(nbEditar);
        EXPECT_TRUE(tela->Pedido()->IsEditing());
        return tela->fraItens;
    }

    TItemPedidoSaida* Itens() { return m_tela->Pedido()->GetItems(); }

    // A new item of the product; what the exit of the product field did.
    QString NovoItem(TfraPedidoSaidaItem* frame, const char* produto)
    {
        frame->ToolNavigator->ButtonClick(nbNovo);
        Itens()->SetFieldAsString(TItemPedidoNota::fk_produto, QString::fromLatin1(produto));
        return MensagemDe([&] { frame->FK_PRODUTOExit(); });
    }
};

TEST_F(ItensTest, DuplicateProductQuestion)
{
    const QString pergunta = QStringLiteral("Este item já está cadastrado. Deseja adicioná-lo novamente?");
    struct Caso {
        const char* Nome;
        const char* Aviso;
        const char* Produto;
        QVector<int> Respostas;
        QStringList Caixas;
        bool Aceito;
    };
    const Caso casos[] = {
        {"same product, answered No", "1", "P1", {IDNO}, {pergunta}, false},
        {"same product, answered Yes", "1", "P1", {IDYES}, {pergunta}, true},
        {"another product", "1", "P2", {}, {}, true},
        {"company does not ask", "0", "P1", {}, {}, true},
    };
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
                  "VALUES ('P2', 'PRODUTO DOIS', 'P DOIS', 'P', '1')"});
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Preferencia(QStringLiteral("AVISAITEMREPPEDVENDA = '%1'").arg(QString::fromLatin1(caso.Aviso)));
        TfraPedidoSaidaItem* frame = EditaPedido();
        TKxScriptedMessageSink caixas;
        for (int resposta : caso.Respostas)
            caixas.Answer(resposta);
        const QString resultado = NovoItem(frame, caso.Produto);
        EXPECT_EQ(resultado == QLatin1String("<no exception>"), caso.Aceito) << resultado.toStdString();
        EXPECT_EQ(caixas.Texts(), caso.Caixas);
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

TEST_F(ItensTest, EditingARowKeepingItsProductAsksNothing)
{
    Preferencia(QStringLiteral("AVISAITEMREPPEDVENDA = '1'"));
    TfraPedidoSaidaItem* frame = EditaPedido();
    frame->ToolNavigator->ButtonClick(nbEditar);
    TKxScriptedMessageSink caixas;
    EXPECT_EQ(MensagemDe([&] { frame->FK_PRODUTOExit(); }), "<no exception>");
    EXPECT_EQ(caixas.Count(), 0);
}

// Place 1 holds 10 units of P1 for physical operation 1.
TEST_F(ItensTest, PointOfSaleStockCheck)
{
    struct Caso {
        const char* Nome;
        const char* Quantidade;
        const char* PermiteNegativo;
        bool Gravando;
        bool Passa;
        QString Caixa;
    };
    const Caso casos[] = {
        {"the whole balance", "10", "0", false, true, QString()},
        {"one more, leaving the field", "11", "0", false, false,
         QStringLiteral("O Produto: [P1] está Sem Saldo!\n\rImpossível Continuar!")},
        {"one more, saving", "11", "0", true, false,
         QStringLiteral("O Produto: [P1] está Sem Saldo!\n\rImpossível Continuar!")},
        {"one more allowed, leaving the field", "11", "1", false, true, QStringLiteral("O Produto: [P1] está sem saldo!")},
        {"one more allowed, saving", "11", "1", true, true, QStringLiteral("O Produto: [P1] está Sem Saldo!")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET PERMITIRQTDNEGORCPDV = '%1'")
                          .arg(QString::fromLatin1(caso.PermiteNegativo))});
        GetConfigGeral()->Load();
        TfraPedidoSaidaItem* frame = EditaPedido("actOrcamentoPDV", "6");
        ASSERT_TRUE(frame->OrcamentoPDV);
        frame->ToolNavigator->ButtonClick(nbEditar);
        Itens()->SetFieldDecimal(TItemPedidoNota::quantidade, Dec(caso.Quantidade));
        TKxScriptedMessageSink caixas;
        EXPECT_EQ(frame->VerificaSaldoPDV(caso.Gravando), caso.Passa);
        EXPECT_EQ(caixas.Texts(), caso.Caixa.isEmpty() ? QStringList() : QStringList{caso.Caixa});
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

TEST_F(ItensTest, DiscountValueBecomesThePercentage)
{
    TfraPedidoSaidaItem* frame = EditaPedido();
    frame->ToolNavigator->ButtonClick(nbEditar);
    ASSERT_EQ(Itens()->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec("82"));
    struct Caso {
        const char* Digitado;
        const char* Percentual;
    };
    for (const Caso& caso : {Caso{"8,2", "10"}, Caso{"20,5", "25"}, Caso{"abc", "0"}}) {
        SCOPED_TRACE(caso.Digitado);
        // A percentage already on the item is kept by the item itself.
        Itens()->SetFieldDecimal(TItemPedidoNota::percDesconto, Dec("0"));
        frame->vlrDesconto->setText(QString::fromLatin1(caso.Digitado));
        frame->vlrDescontoExit();
        EXPECT_EQ(Itens()->GetFieldAsDecimal(TItemPedidoNota::percDesconto), Dec(caso.Percentual));
    }
    // The value shown follows the percentage typed.
    Itens()->SetFieldDecimal(TItemPedidoNota::percDesconto, Dec("50"));
    EXPECT_EQ(frame->vlrDesconto->text(), "41,00");
}

// The totals of the item (and, when the company computes them on line, of the
// order) follow what the clerk types, before the order is saved.
TEST_F(ItensTest, ItemTotalsFollowWhatIsTypedBeforeTheOrderIsSaved)
{
    Preferencia(QStringLiteral("CALCULOONLINEPEDIDONOTA = '1'"));
    // The item's formula adds it to the goods total.
    m_db.Execute({"UPDATE FATMACRO SET TOTALIZADOR = '1' WHERE PK_MACRO = 'M1'"});
    TfraPedidoSaidaItem* frame = EditaPedido();
    frame->ToolNavigator->ButtonClick(nbEditar);
    TItemPedidoSaida* itens = Itens();
    ASSERT_TRUE(itens->IsEditing());
    struct Passo {
        const char* Nome;
        int Coluna;
        const char* Valor;
        const char* Bruto;
        const char* Liquido;
    };
    const Passo passos[] = {
        {"unit price typed", TItemPedido::vlrUnitarioIndice, "100", "200", "200"},
        {"discount typed", TItemPedidoNota::percDesconto, "10", "200", "180"},
        {"quantity typed", TItemPedidoNota::quantidade, "3", "300", "270"},
        {"unit price typed again", TItemPedido::vlrUnitarioIndice, "50", "150", "135"},
        // Back to the scheduled quantity, which the save checks.
        {"quantity typed again", TItemPedidoNota::quantidade, "2", "100", "90"},
    };
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.Nome);
        itens->SetFieldDecimal(passo.Coluna, Dec(passo.Valor));
        EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec(passo.Bruto));
        EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::totalLiquido), Dec(passo.Liquido));
        EXPECT_EQ(frame->totalBruto->text(), itens->FieldOf(TItemPedidoNota::totalBruto)->DisplayText());
        EXPECT_EQ(frame->totalLiquido->text(), itens->FieldOf(TItemPedidoNota::totalLiquido)->DisplayText());
    }
    frame->ToolNavigator->ButtonClick(nbGravar);
    ASSERT_FALSE(itens->IsEditing());
    EXPECT_EQ(m_tela->Pedido()->GetFieldAsDecimal(TPedidoNota::totalProduto), Dec("100"));
    EXPECT_TRUE(m_tela->fraDados->pnlTotais->isVisibleTo(m_tela.get()));
}

class ConjuntoTest : public ItensTest {
protected:
    void SetUp() override
    {
        ItensTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
            "VALUES ('P2', 'PRODUTO DOIS', 'P DOIS', 'P', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
            "VALUES ('P3', 'PRODUTO TRES', 'P TRES', 'P', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
            "VALUES ('KIT', 'CONJUNTO', 'KIT', 'P', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
            "VALUES ('KIT2', 'CONJUNTO SEM PRECO', 'KIT2', 'P', '1')",
            // KIT: P1 at its table price (82 each), then P2 taking what is left.
            "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, QUANTIDADE, VALORFIXO) "
            "VALUES (1, 'KIT', 'P2', 1, '0')",
            "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, QUANTIDADE, VALORFIXO) "
            "VALUES (2, 'KIT', 'P1', 1, '1')",
            // KIT2: P1 priced, then P3 fixed without a price.
            "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, QUANTIDADE, VALORFIXO) "
            "VALUES (3, 'KIT2', 'P1', 1, '1')",
            "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, QUANTIDADE, VALORFIXO) "
            "VALUES (4, 'KIT2', 'P3', 1, '1')",
            "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, QUANTIDADE, VALORFIXO) "
            "VALUES (5, 'KIT2', 'P2', 1, '0')",
            // What a component's item takes from its product and formula.
            "UPDATE FATPRODUTO SET FK_UNIDADEVENDA = 'UN'",
            "UPDATE FATMACRO SET FK_OPERFISICA = 1 WHERE PK_MACRO = 'M1'",
        });
        TfrmShowErros::ModalRunner() = [this](TfrmShowErros* dialog) {
            for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
                m_erros << dialog->LV->topLevelItem(i)->text(2);
            dialog->btCancelarClick();
            return dialog->result();
        };
    }

    void TearDown() override
    {
        TfrmShowErros::ModalRunner() = nullptr;
        ItensTest::TearDown();
    }

    QStringList m_erros;

    void Conjunto(const char* produto, const char* quantidade, const char* valor)
    {
        TfraPedidoSaidaItem::Hooks.InserirConjunto = [=](int tabela, qint64 cliente, QString& p, TKxDecimal& q,
                                                         TKxDecimal& v) {
            EXPECT_EQ(tabela, 1);
            EXPECT_EQ(cliente, 100);
            p = QString::fromLatin1(produto);
            q = Dec(quantidade);
            v = Dec(valor);
            return true;
        };
    }

    // Product and unit price of each item, by item number.
    QStringList Linhas()
    {
        QStringList linhas;
        TItemPedidoSaida* itens = Itens();
        for (itens->First(); !itens->Eof(); itens->Next())
            linhas << itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed() + QLatin1Char(' ') +
                          itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).Rescaled(2).ToString();
        return linhas;
    }
};

TEST_F(ConjuntoTest, FixedValueComponentsAboveTheValueLeaveTheRestNegative)
{
    TfraPedidoSaidaItem* frame = EditaPedido();
    Conjunto("KIT", "1", "50");
    TKxScriptedMessageSink caixas;
    EXPECT_EQ(MensagemDe([&] { frame->btnInserirConjuntoClick(); }), "<no exception>");
    // Beside the order's own P1: the set's P1 at its price of 82 takes more than
    // the 50 of the set, and P2 gets what is left, -32.
    EXPECT_EQ(Linhas(), (QStringList{"P1 82.00", "P1 82.00", "P2 -32.00"}));
    EXPECT_TRUE(m_erros.isEmpty()) << m_erros.join('|').toStdString();
}

TEST_F(ConjuntoTest, MissingPriceStopsTheSetAfterTheItemsBefore)
{
    TfraPedidoSaidaItem* frame = EditaPedido();
    Conjunto("KIT2", "1", "500");
    TKxScriptedMessageSink caixas;
    EXPECT_EQ(MensagemDe([&] { frame->btnInserirConjuntoClick(); }),
              "-Item de VALOR FIXO sem valor definido na Lista de preço escolhida!");
    EXPECT_EQ(Linhas(), (QStringList{"P1 82.00", "P1 82.00"}));
}

} // namespace
} // namespace frmpedidosaida_itens_test
