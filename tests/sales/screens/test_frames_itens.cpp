// The item frames and dialogs the order and note screens share, offscreen:
// the cost-centre split typed by percentage or value, the product tree scaled
// to the item's measures and costed with its losses, and the delivery
// schedule's balance and settling.
#include "../../documents/documentos_fixture.h"

#include "colunacalculadadelegate.h"
#include "frapedidocentrocusto.h"
#include "frapedidoitemprazoentrega.h"
#include "frmpedidosaidaitemarvore.h"

#include "itemcentrocusto.h"
#include "itempedido.h"
#include "itemprogramacaoentrega.h"
#include "kxdbgrid.h"
#include "pedido.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"

#include <QLineEdit>
#include <QPushButton>

namespace test_frames_itens {
namespace {

class FramesItensTest : public DocumentosTest {
protected:
    // An item of 10 units at 100 (gross total 1000) being edited.
    TItemPedidoNota* Item()
    {
        NovoCabecalho(m_pedido);
        NovoItem(m_pedido, "P-1", "10", "100");
        TItemPedidoNota* item = m_pedido.GetItems();
        item->Edit();
        return item;
    }

    TPedidoNota m_pedido;
    TKxScriptedMessageSink m_caixas;
};

TEST_F(FramesItensTest, CostCentrePercentageAndValueBecomeTheRowQuantity)
{
    TItemPedidoNota* item = Item();
    TFraPedidoCentroCusto frame;
    frame.SetDataSetMestre(item->GetInternalDataSet());
    frame.SetCentroCustos(item->GetCentroCustos());
    EXPECT_FALSE(frame.lkCC->isVisibleTo(&frame));  // apportionment tables serve purchases only
    TItemCentroCusto* centros = item->GetCentroCustos();
    centros->Append();
    centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, 10);

    frame.PercRateio->setText(QStringLiteral("25"));
    EXPECT_TRUE(frame.PercRateioExit());
    EXPECT_EQ(centros->GetFieldAsDecimal(TItemCentroCusto::quantidade), Dec("2.5"));
    EXPECT_EQ(frame.lblVlrRateio->text(), QStringLiteral("250,00"));

    // A value counts only while no percentage is shown.
    frame.lblVlrRateio->setText(QStringLiteral("500"));
    EXPECT_TRUE(frame.lblVlrRateioExit());
    EXPECT_EQ(centros->GetFieldAsDecimal(TItemCentroCusto::quantidade), Dec("2.5"));
    frame.PercRateio->setText(QStringLiteral("0"));
    frame.lblVlrRateio->setText(QStringLiteral("400"));
    EXPECT_TRUE(frame.lblVlrRateioExit());
    EXPECT_EQ(centros->GetFieldAsDecimal(TItemCentroCusto::quantidade), Dec("4"));
    EXPECT_EQ(frame.PercRateio->text(), QStringLiteral("40,00"));

    const struct {
        const char* percentual;
        const char* valor;
        const char* mensagem;
    } recusas[] = {
        {"120", "", "Percentual não pode ultrapassar a 100% !"},
        {"", "1200", "Valor informado não pode ultrapassar o valor do item!"},
    };
    for (const auto& recusa : recusas) {
        m_caixas.Clear();
        frame.PercRateio->setText(QString::fromLatin1(recusa.percentual));
        frame.lblVlrRateio->setText(QString::fromLatin1(recusa.valor));
        const bool aceito = *recusa.percentual ? frame.PercRateioExit() : frame.lblVlrRateioExit();
        EXPECT_FALSE(aceito) << recusa.mensagem;
        EXPECT_EQ(m_caixas.Texts(), QStringList{QString::fromUtf8(recusa.mensagem)});
        EXPECT_EQ(centros->GetFieldAsDecimal(TItemCentroCusto::quantidade), Dec("4"));
    }
}

TEST_F(FramesItensTest, CostCentreTotalsOfTheItem)
{
    TItemPedidoNota* item = Item();
    TFraPedidoCentroCusto frame;
    frame.SetDataSetMestre(item->GetInternalDataSet());
    frame.SetCentroCustos(item->GetCentroCustos());
    TItemCentroCusto* centros = item->GetCentroCustos();
    for (const char* quantidade : {"4", "3"}) {
        centros->Append();
        centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, 10);
        centros->SetFieldDecimal(TItemCentroCusto::quantidade, Dec(quantidade));
        centros->Post();
    }
    frame.dsDataChange();
    EXPECT_EQ(frame.QtdeTotal->text(), QStringLiteral("10,00"));
    EXPECT_EQ(frame.TotalRateio->text(), QStringLiteral("7,00"));
    EXPECT_EQ(frame.Diferenca->text(), QStringLiteral("3,00"));
    EXPECT_EQ(frame.PercTotal->text(), QStringLiteral("70,00"));
}

TEST_F(FramesItensTest, CostCentreFreedFromTheAppropriationByTheFinancePreferences)
{
    m_db.Execute({"UPDATE FINPREFERENCIA SET CENTROCUSTOSEMAPROP = '1' WHERE PK_PREFERENCIA = 1",
                  "UPDATE ALLEMPRESAS SET FK_FINPREFERENCIA = 1 WHERE PK_EMPRESAS = 1"});
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    TItemPedidoNota* item = Item();
    TFraPedidoCentroCusto frame;
    ASSERT_TRUE(frame.CentroCustoSemAprop());
    frame.SetDataSetMestre(item->GetInternalDataSet());
    frame.SetCentroCustos(item->GetCentroCustos());
    TItemCentroCusto* centros = item->GetCentroCustos();
    centros->Append();
    centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, 12);  // outside the formula's appropriation
    centros->SetFieldDecimal(TItemCentroCusto::quantidade, Dec("1"));
    EXPECT_EQ(MensagemDe([&] { centros->Post(); }), QStringLiteral("<no exception>"));
}

class ArvoreTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        // The final product measures 1 x 2; a wood component costed per unit
        // and a fixed-value screw pack with 10 % loss.
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, LARGURA, COMPRIMENTO, MARGEMLUCRO) "
            "VALUES ('CAD', 'CADEIRA', 1, 2, 30)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('MAD', 'MADEIRA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('PAR', 'PARAFUSOS')",
            "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE, CUSTOUNIT, "
            "VALORFIXO, PERDA) VALUES (1, 'CAD', 'MAD', 1, 3, 5, '0', 0)",
            "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE, CUSTOUNIT, "
            "VALORFIXO, PERDA) VALUES (2, 'CAD', 'PAR', 2, 4, 2, '1', 10)",
        });
    }

    static QString Linhas(TKxDataSet* arvore)
    {
        QStringList linhas;
        for (arvore->First(); !arvore->Eof(); arvore->Next())
            linhas << QStringLiteral("%1 %2x%3=%4")
                          .arg(arvore->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString(),
                               Dec(arvore->FieldByName(QStringLiteral("QUANTIDADE"))->AsString().toLatin1().constData())
                                   .Rescaled(2)
                                   .ToString(),
                               Dec(arvore->FieldByName(QStringLiteral("CUSTOUNIT"))->AsString().toLatin1().constData())
                                   .Rescaled(2)
                                   .ToString(),
                               Dec(arvore->FieldByName(QStringLiteral("CUSTOTOTAL"))->AsString().toLatin1().constData())
                                   .Rescaled(2)
                                   .ToString());
        return linhas.join(QStringLiteral("; "));
    }

    TKxScriptedMessageSink m_caixas;
};

TEST_F(ArvoreTest, RowTotalWithLossAndFixedValue)
{
    const struct {
        const char* unitario;
        const char* quantidade;
        bool fixo;
        const char* perda;
        const char* total;
    } casos[] = {
        {"5", "2", false, "10", "11"},
        {"5", "7", true, "10", "5.5"},
        {"5", "2", false, "0", "10"},
        {"5", "2", false, "-3", "10"},  // no negative loss
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TFrmPedidoSaidaItemArvore::CustoTotalLinha(Dec(caso.unitario), Dec(caso.quantidade), caso.fixo,
                                                             Dec(caso.perda)),
                  Dec(caso.total))
            << caso.unitario << " x " << caso.quantidade << " perda " << caso.perda;
}

TEST_F(ArvoreTest, ProductTreeScaledByTheItemsWidthThenSavedTreeLoadedAsItIs)
{
    TFrmPedidoSaidaItemArvore dialogo(77, QStringLiteral("CAD"));
    // Twice the product's width, the same length: every quantity and unit cost doubles.
    dialogo.CarregaArvore(Dec("2"), Dec("2"), Dec("0"));
    EXPECT_EQ(Linhas(dialogo.Arvore()), QStringLiteral("MAD 6.00x10.00=60.00; PAR 8.00x4.00=4.40"));
    EXPECT_FALSE(dialogo.ValorFinal());  // never worked out: the item's price stays
    dialogo.Recalcula();
    EXPECT_EQ(dialogo.CustoTotal(), Dec("64.4"));
    ASSERT_TRUE(dialogo.ValorFinal());
    EXPECT_EQ(*dialogo.ValorFinal(), Dec("83.72"));  // margin 30 %
    dialogo.Grava();
    dialogo.Grava();  // saved again: replaced, not added

    const QVector<kxsql::TRow> contagem = kxsql::Select(
        m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ITEMPEDIDOSAIDAARV WHERE FK_ITEMPEDIDOSAIDA = 77"));
    EXPECT_EQ(contagem[0][0].toInt(), 2);
    TFrmPedidoSaidaItemArvore salvo(77, QStringLiteral("CAD"));
    salvo.CarregaArvore(Dec("4"), Dec("2"), Dec("0"));
    EXPECT_EQ(Linhas(salvo.Arvore()), QStringLiteral("MAD 6.00x10.00=60.00; PAR 8.00x4.00=4.40"));
}

TEST_F(ArvoreTest, AFailedFinishKeepsTheSavedTree)
{
    TFrmPedidoSaidaItemArvore dialogo(77, QStringLiteral("CAD"));
    dialogo.CarregaArvore(Dec("1"), Dec("2"), Dec("0"));
    dialogo.Grava();
    m_db.Execute({"CREATE EXCEPTION E_ARVORE_TESTE 'arvore travada'",
                  "CREATE TRIGGER T_ARVORE_TESTE FOR ITEMPEDIDOSAIDAARV BEFORE INSERT AS BEGIN "
                  "IF (NEW.FK_PRODUTOFILHO = 'PAR') THEN EXCEPTION E_ARVORE_TESTE; END"});
    TFrmPedidoSaidaItemArvore outro(77, QStringLiteral("CAD"));
    outro.CarregaArvore(Dec("1"), Dec("2"), Dec("0"));
    EXPECT_ANY_THROW(outro.Grava());
    const QVector<kxsql::TRow> contagem = kxsql::Select(
        m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ITEMPEDIDOSAIDAARV WHERE FK_ITEMPEDIDOSAIDA = 77"));
    EXPECT_EQ(contagem[0][0].toInt(), 2);
}

// An order whose items are plain order items.
class TPedidoProgramado final : public TPedido {
public:
    TPedidoProgramado() : TPedido(nullptr, [](QObject* owner) { return new TItemPedido(owner); }) {}
};

TEST_F(FramesItensTest, DeliveryScheduleShowsBalancesAndSettlesOnlyOpenRows)
{
    TPedidoProgramado pedido;
    NovoCabecalho(pedido);
    TItemPedidoNota* item = pedido.GetItems();
    item->Append();
    item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
    item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("20"));
    auto* programacao = static_cast<TItemPedido*>(item)->GetProgramacaoEntrega();
    TFraPedidoItemPrazoEntrega frame;
    frame.SetDataSetMestre(item->GetInternalDataSet());
    frame.SetProgramacao(programacao);
    const struct {
        const char* quantidade;
        const char* entregue;
        const char* finalizado;
        const char* excedente;
    } linhas[] = {{"10", "4", "0", "0"}, {"1234.5", "0", "1", "1"}};
    programacao->DisableValidation();
    for (const auto& linha : linhas) {
        programacao->Append();
        programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, Dec(linha.quantidade));
        programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantEntregue, Dec(linha.entregue));
        programacao->SetFieldAsString(TItemProgramacaoEntrega::finalizado, QLatin1String(linha.finalizado));
        programacao->SetFieldAsString(TItemProgramacaoEntrega::excedente, QLatin1String(linha.excedente));
        programacao->Post();
    }
    programacao->EnableValidation();

    // Each row of the grid shows its own balance.
    const QAbstractItemModel* modelo = frame.kxdbgItens->model();
    ASSERT_EQ(modelo->rowCount(), 2);
    auto* delegado = dynamic_cast<TColunaCalculadaDelegate*>(frame.kxdbgItens->itemDelegateForColumn(3));
    ASSERT_TRUE(delegado);
    EXPECT_EQ(delegado->Texto(modelo->index(0, 3)), QStringLiteral("6,000"));
    EXPECT_EQ(delegado->Texto(modelo->index(1, 3)), QStringLiteral("1.234,500"));
    programacao->First();
    EXPECT_EQ(frame.TextoSaldo(), QStringLiteral("6,000"));
    EXPECT_EQ(frame.TextoExcedente(), QString());
    EXPECT_TRUE(frame.btnLiqProgramacao->isEnabled());
    programacao->Next();
    EXPECT_EQ(frame.TextoSaldo(), QStringLiteral("1.234,500"));
    EXPECT_EQ(frame.TextoExcedente(), QStringLiteral("Sim"));
    EXPECT_FALSE(frame.btnLiqProgramacao->isEnabled());
}

} // namespace
} // namespace test_frames_itens
