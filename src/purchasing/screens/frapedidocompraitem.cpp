#include "frapedidocompraitem.h"

#include "fraunitarioestado.h"

#include "pedidoentradahandle.h"

#include "frapedidocentrocusto.h"
#include "frapedidoitemprazoentrega.h"
#include "frapedidonotaimposto.h"
#include "telasdocumento.h"

#include "itempedidoentrada.h"
#include "itemprogramacaoentrega.h"
#include "pedidonota.h"
#include "opernota.h"
#include "tabelapreco.h"
#include "tabelaprecodao.h"
#include "estoque.h"
#include "produto.h"

#include "config.h"
#include "hintmanager.h"
#include "kxfieldvalue.h"
#include "kxmessages.h"
#include "prefcomercial.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frapedidocompraitem {

TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& coluna)
{
    auto* c = new TKxDBEdit(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetCaption(rotulo);
    c->SetDataSource(ds);
    c->SetDataField(coluna);
    return c;
}

TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& coluna,
                     const QString& tabela, const QString& chave, const QString& mostra)
{
    auto* c = new TKxLocateCode(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetCaption(rotulo);
    c->LocateTable = tabela;
    c->SetLocateKeyField(chave);
    c->SetLocateSearchFields(mostra);
    c->SetLocateDisplayField(mostra);
    c->SetDataSource(ds);
    c->SetDataField(coluna);
    return c;
}

} // namespace frapedidocompraitem

TfraPedidoCompraItem::TfraPedidoCompraItem(QWidget* owner) : TfraPadraoBusiness(owner)
{
    using namespace frapedidocompraitem;
    setObjectName(QStringLiteral("fraPedidoCompraItem"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("NUMEROITEM"), QStringLiteral("Item"), 40),
                             coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 110),
                             coluna(QStringLiteral("DESCRICAO"), QString::fromUtf8("Descrição"), 220),
                             coluna(QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("Unidade"), 60),
                             coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 80),
                             coluna(QStringLiteral("VLRUNITARIO"), QString::fromUtf8("Valor Unitário"), 90),
                             coluna(QStringLiteral("TOTALLIQUIDO"), QString::fromUtf8("Total Líquido"), 90)};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setFixedHeight(150);
    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(2, 2, 2, 2);
    FK_PRODUTO = Busca(pnlEdit, ds, "FK_PRODUTO", QStringLiteral("Produto"), QStringLiteral("FK_PRODUTO"),
                       QStringLiteral("VIEW_FATPRODUTO"), QStringLiteral("PK_PRODUTO"), QStringLiteral("descricao"));
    FK_PRODUTO->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    DESCRICAO = Edit(pnlEdit, ds, "DESCRICAO", QString::fromUtf8("Descrição Alterada"), QStringLiteral("DESCRICAO"));
    DESCRICAO->SetReadOnly(true);
    FK_UNIDADEFISICA = Busca(pnlEdit, ds, "FK_UNIDADEFISICA", QStringLiteral("Unidade"),
                             QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("FATUNIDADEFISICA"),
                             QStringLiteral("PK_UNIDADEFISICA"), QStringLiteral("DESCRICAO"));
    QUANTIDADE = Edit(pnlEdit, ds, "QUANTIDADE", QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE"));
    VLRUNITARIO = Edit(pnlEdit, ds, "VLRUNITARIO", QString::fromUtf8("Valor Unitário"), QStringLiteral("VLRUNITARIO"));
    TOTALBRUTO = Edit(pnlEdit, ds, "TOTALBRUTO", QStringLiteral("Total Bruto"), QStringLiteral("TOTALBRUTO"));
    TOTALBRUTO->SetReadOnly(true);
    TOTALLIQUIDO = Edit(pnlEdit, ds, "TOTALLIQUIDO", QString::fromUtf8("Total Líquido"), QStringLiteral("TOTALLIQUIDO"));
    TOTALLIQUIDO->SetReadOnly(true);
    PERCDESCONTO = Edit(pnlEdit, ds, "PERCDESCONTO", QStringLiteral("% Desconto"), QStringLiteral("PERCDESCONTO"));
    ALIQIPI = Edit(pnlEdit, ds, "ALIQIPI", QStringLiteral("Aliq. IPI"), QStringLiteral("ALIQIPI"));
    ALIQICMS = Edit(pnlEdit, ds, "ALIQICMS", QStringLiteral("Aliq. ICMS"), QStringLiteral("ALIQICMS"));
    grade->addWidget(FK_PRODUTO, 0, 0, 1, 2);
    grade->addWidget(DESCRICAO, 0, 2, 1, 2);
    grade->addWidget(FK_UNIDADEFISICA, 1, 0);
    grade->addWidget(QUANTIDADE, 1, 1);
    grade->addWidget(VLRUNITARIO, 1, 2);
    grade->addWidget(PERCDESCONTO, 1, 3);
    grade->addWidget(TOTALBRUTO, 2, 0);
    grade->addWidget(TOTALLIQUIDO, 2, 1);
    grade->addWidget(ALIQIPI, 2, 2);
    grade->addWidget(ALIQICMS, 2, 3);
    pnlEdit->setEnabled(false);

    lblAviso = new QLabel(this);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    if (auto* caixa = qobject_cast<QBoxLayout*>(layout()))
        caixa->addWidget(lblAviso);
    FK_PRODUTO->OnExit = [this](QWidget*) { KxProtege([this] { FK_PRODUTOExit(); }); };
    QUANTIDADE->OnEnter = [this](QWidget*) { KxProtege([this] { QUANTIDADEEnter(); }); };
    QUANTIDADE->OnExit = [this](QWidget*) { KxProtege([this] { QUANTIDADEExit(); }); };
    FK_UNIDADEFISICA->OnExit = [this](QWidget*) { KxProtege([this] { FK_UNIDADEFISICAExit(); }); };

    pcItem = new QTabWidget(this);
    pcItem->setObjectName(QStringLiteral("pcItem"));
    tsProgramacao = new QWidget;
    tsProgramacao->setObjectName(QStringLiteral("tsProgramacao"));
    auto* programacao = new QVBoxLayout(tsProgramacao);
    programacao->setContentsMargins(0, 0, 0, 0);
    fraPrazoEntrega = new TFraPedidoItemPrazoEntrega(tsProgramacao);
    programacao->addWidget(fraPrazoEntrega);
    pcItem->addTab(tsProgramacao, QString::fromUtf8("Programação de Entrega"));
    tsCentroCusto = new QWidget;
    tsCentroCusto->setObjectName(QStringLiteral("tsCentroCusto"));
    pcItem->addTab(tsCentroCusto, QStringLiteral("Centro de Custos"));
    // Created with the frame: the tab is hidden unless items are split by cost centre.
    const bool centroCusto = GetConfigGeral()->IsSet(QStringLiteral("CentroCustoItemPedidoCompra"));
    pcItem->setTabVisible(pcItem->indexOf(tsCentroCusto), centroCusto);
    if (centroCusto) {
        fraCentroCusto = new TFraPedidoCentroCusto(tsCentroCusto);
        auto* centros = new QVBoxLayout(tsCentroCusto);
        centros->setContentsMargins(0, 0, 0, 0);
        centros->addWidget(fraCentroCusto);
    }
    tsImpostos = new QWidget;
    tsImpostos->setObjectName(QStringLiteral("tsImpostos"));
    auto* impostos = new QVBoxLayout(tsImpostos);
    impostos->setContentsMargins(0, 0, 0, 0);
    fraImposto = new TfraPedidoNotaImposto(tsImpostos);
    impostos->addWidget(fraImposto);
    pcItem->addTab(tsImpostos, QStringLiteral("Impostos do Item"));
    connect(pcItem, &QTabWidget::currentChanged, this, [this](int) {
        if (pcItem->currentWidget() == tsImpostos)
            KxProtege([&] {
                tsImpostosShow();
            });
    });
    tsUnitarioEstado = new QWidget;
    tsUnitarioEstado->setObjectName(QStringLiteral("tsUnitarioEstado"));
    pcItem->addTab(tsUnitarioEstado, QString::fromUtf8("Unitário por Estado"));
    // Only orders bought centrally carry a price per state.
    const bool centralizado = GetConfigGeral()->IsSet(QStringLiteral("PedidoCompraCentralizado"));
    pcItem->setTabVisible(pcItem->indexOf(tsUnitarioEstado), centralizado);
    if (centralizado) {
        fraUnitarioEstado = new TfraUnitarioEstado(tsUnitarioEstado);
        auto* unitarios = new QVBoxLayout(tsUnitarioEstado);
        unitarios->setContentsMargins(0, 0, 0, 0);
        unitarios->addWidget(fraUnitarioEstado);
    }
    pcItem->setCurrentIndex(0);
    if (auto* caixa = qobject_cast<QBoxLayout*>(layout()))
        caixa->addWidget(pcItem, 1);

    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

TfraPedidoCompraItem::~TfraPedidoCompraItem()
{
    ds->OnStateChange = nullptr;
}

TItemPedidoEntrada* TfraPedidoCompraItem::Itens() const
{
    return qobject_cast<TItemPedidoEntrada*>(Business());
}

void TfraPedidoCompraItem::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    if (TItemPedidoEntrada* itens = Itens()) {
        fraPrazoEntrega->SetDataSetMestre(itens->GetInternalDataSet());
        fraPrazoEntrega->SetProgramacao(itens->GetProgramacaoEntrega());
        fraImposto->SetImposto(itens->GetImposto());
        fraImposto->SetItem(itens);
        if (fraCentroCusto) {
            fraCentroCusto->SetCentroCustos(itens->GetCentroCustos());
            fraCentroCusto->SetDataSetMestre(itens->GetInternalDataSet());
        }
        if (fraUnitarioEstado) {
            fraUnitarioEstado->SetDataSetMestre(itens->GetInternalDataSet());
            fraUnitarioEstado->SetUnitarioEstado(itens->GetUnitarioEstado());
        }
    }
}

bool TfraPedidoCompraItem::OperacaoCompra() const
{
    TItemPedidoEntrada* itens = Itens();
    TPedidoNota* pedido = itens ? itens->GetPedidoNota() : nullptr;
    TOperNota* operacao = pedido ? pedido->GetOperNota() : nullptr;
    return operacao && operacao->Active() && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(TOperNota::compra);
}

bool TfraPedidoCompraItem::CondicoesHint() const
{
    TItemPedidoEntrada* itens = Itens();
    return itens && itens->Active() && !itens->IsEmpty() &&
           GetConfigGeral()->GetValue(QStringLiteral("MostrarHintQtdEstqCompra")).toString().trimmed() ==
               QLatin1String("1") &&
           OperacaoCompra() && itens->GetFieldAsInteger(TItemPedidoNota::fk_clasFiscal) > 0;
}

void TfraPedidoCompraItem::FK_PRODUTOExit()
{
    m_hint.clear();
    if (!CondicoesHint())
        return;
    TItemPedidoEntrada* itens = Itens();
    TProduto* produto = itens->GetProduto();
    const TKxDecimal preco = produto && !produto->IsEmpty() ? produto->GetFieldAsDecimal(TProduto::precoCompra)
                                                            : TKxDecimal();
    QString saldos;
    TEstoque::SaldosPorLocal(itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(), false, saldos);
    m_hint = QString::fromUtf8("Último preço de Compra: ") + KxFormatDecimal(preco.Rescaled(2)) +
             QStringLiteral("\r\n") + saldos;
    GetHintManager()->ShowHint(m_hint, ToolNavigator, 400);
}

void TfraPedidoCompraItem::QUANTIDADEEnter()
{
    if (CondicoesHint() && !m_hint.isEmpty())
        GetHintManager()->ShowFixedHint(m_hint, ToolNavigator, 400);
}

void TfraPedidoCompraItem::QUANTIDADEExit()
{
    TItemPedidoEntrada* itens = Itens();
    if (!itens || !itens->IsEditing())
        return;
    if (CondicoesHint()) {
        GetHintManager()->HideHints();
        TProduto* produto = itens->GetProduto();
        if (itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).IsZero() && produto && !produto->IsEmpty())
            itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, produto->GetFieldAsDecimal(TProduto::precoCompra));
    }
    if (!OperacaoCompra())
        return;
    // The supplier's own price for the product and quantity, when there is one.
    TPedidoNota* pedido = itens->GetPedidoNota();
    TTabelaPreco semTabela;
    semTabela.LoadByPk(-1);
    const TKxDecimal preco = TTabelaPrecoDAO::GetPrecoVenda(
        &semTabela, int(pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor)),
        itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(),
        itens->GetFieldAsDecimal(TItemPedidoNota::quantidade));
    if (preco > TKxDecimal())
        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, preco);
}

void TfraPedidoCompraItem::FK_UNIDADEFISICAExit()
{
    lblAviso->clear();
    TItemPedidoEntrada* itens = Itens();
    TProduto* produto = itens && itens->Active() && !itens->IsEmpty() ? itens->GetProduto() : nullptr;
    if (!produto || produto->IsEmpty())
        return;
    if (itens->GetFieldAsString(TItemPedidoNota::fk_unidadeFisica).trimmed() !=
        produto->GetFieldAsString(TProduto::fk_unidadeCompra).trimmed())
        lblAviso->setText(QString::fromUtf8("Unidade informada não é a Definida como de Compra."));
}

void TfraPedidoCompraItem::tsImpostosShow()
{
    // Without on-line calculation the item's taxes are brought up to date here.
    TItemPedidoEntrada* itens = Itens();
    if (!itens || !itens->IsEditing())
        return;
    if (telasdocumento::Preferencia(TPrefComercial::calculoOnLinePedidoNota) == QLatin1String("1"))
        return;
    if (TPedidoNota* pedido = itens->GetPedidoNota())
        pedido->CalculaTotais();
}

void TfraPedidoCompraItem::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando);
    if (editando && FK_PRODUTO->isVisible())
        FK_PRODUTO->setFocus();
}

void TfraPedidoCompraItem::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    TItemPedidoEntrada* itens = Itens();
    if (operation == kxNavGravar && itens && itens->IsEditing()) {
        if (itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).IsZero()) {
            TProduto* produto = itens->GetProduto();
            if (produto && produto->GetFieldAsString(TProduto::PermiteValorZero).trimmed() != QLatin1String("1")) {
                Mensagem(QString::fromUtf8("Produto não permite Valor Unitário igual a zero!"));
                if (VLRUNITARIO->isVisible() && VLRUNITARIO->isEnabled())
                    VLRUNITARIO->setFocus();
                throw EKxAbort();
            }
        }
        TItemProgramacaoEntrega* programacao = itens->GetProgramacaoEntrega();
        if (programacao && (!programacao->Active() || programacao->IsEmpty()))
            TPedidoEntradaHandle::GeraProgramacaoEntrega(*itens);
    }
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
}

void TfraPedidoCompraItem::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    if (operation == kxNavGravar && !erroTrans && OnItemGravado)
        OnItemGravado();
}
