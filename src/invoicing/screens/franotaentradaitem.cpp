/*
 * Item frame of the incoming note screen. Its tabs hold the item's own fields, the cost-centre
 * split, the tax frame, the returns grid, the import (D.I.) data and the freight values, all bound
 * to the inherited ds. SetItens and SetDataSetMestre attach the item business object and its
 * master dataset, and AfterSetBusiness then points the grid columns, tax frame and cost-centre
 * frame at it. Data-source callbacks enable the panel while editing and recompute totals when the
 * unit price changes. Navigator hooks check the item before a save and reset hand-set taxes before
 * an edit.
 */
#include "franotaentradaitem.h"

#include "notaentradahandle.h"
#include "notafacade.h"

#include "cliforgeneric.h"
#include "config.h"
#include "estoque.h"
#include "hintmanager.h"
#include "itemnotaentrada.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "notaentrada.h"
#include "opernota.h"
#include "produto.h"
#include "sqlcomando.h"
#include "frapedidocentrocusto.h"
#include "frapedidonotaimposto.h"
#include "itemframecomum.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace franotaentradaitem {

using itemframecomum::Aspas;
using itemframecomum::Busca;
using itemframecomum::Edit;

// Asked before an edit when any item of the note has taxes marked as set by hand.
const QString kPerguntaImpostosManuais = QString::fromUtf8(
    "Valor dos impostos foram alterados manualmente. Se alterar o ítem o sistema irá recalcular os impostos do "
    "mesmo, confirma ?");

// The lines are joined with CRLF, and the empty entries make blank lines in the question.
QString PerguntaConsumo()
{
    return QStringList{
        QString::fromUtf8("Marcando a opção \"Item Consumo ?\" fará com que o processo de  Liberação Fiscal (N)"),
        QString::fromUtf8("(disponível no menu Exportação - módulo Configurações), realize as seguintes transfe"),
        QString::fromUtf8("rências:"),
        QString(),
        QString::fromUtf8("1) Soma dos valores contidos nos campos \"Base de Cálculo\" e \"Valor\" do IPI para o"),
        QString::fromUtf8("    campo \"Outras IPI\""),
        QString::fromUtf8("2) Valor contido no campo \"Base de Cálculo\" do ICMS para o campo \"Outras ICMS\""),
        QString(),
        QString::fromUtf8("Confirma ?"),
    }
        .join(QStringLiteral("\r\n"));
}

} // namespace franotaentradaitem

TfraNotaEntradaItem::TfraNotaEntradaItem(QWidget* owner) : TfraPadraoBusiness(owner)
{
    using namespace franotaentradaitem;
    // The item's tabs take the height they need; the tax page scrolls.
    pnlEdit->setMinimumHeight(0);
    // A minimum of 0 and no maximum let the panel follow the size of the tabs.
    pnlEdit->setMaximumHeight(QWIDGETSIZE_MAX);
    auto* painel = new QVBoxLayout(pnlEdit);
    painel->setContentsMargins(4, 4, 4, 4);
    pgcItem = new QTabWidget(pnlEdit);
    pgcItem->setObjectName(QStringLiteral("pgcItem"));
    painel->addWidget(pgcItem);
    lblAviso = new QLabel(pnlEdit);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setMaximumWidth(400);
    lblAviso->setWordWrap(true);
    painel->addWidget(lblAviso);

    tbsItem = new QWidget;
    // The product look-up only offers rows with PRODATIVO '1'.
    FK_PRODUTO = Busca(tbsItem, "FK_PRODUTO", QStringLiteral("Produto"), ds, "FK_PRODUTO", "FatProduto", "Pk_Produto",
                       "Descricao");
    FK_PRODUTO->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    descricaoAlterada = new TKxDbCheckBox(tbsItem);
    descricaoAlterada->setObjectName(QStringLiteral("descricaoAlterada"));
    descricaoAlterada->setText(QString::fromUtf8("Descrição Alterada"));
    // Not bound to a field: AtualizaDescricaoAlterada sets it by comparing the item's description
    // with the product's.
    descricaoAlterada->setEnabled(false);
    btEditDescri = new QPushButton(QString::fromUtf8("(Editar Descrição)"), tbsItem);
    btEditDescri->setObjectName(QStringLiteral("btEditDescri"));
    FK_UNIDADEFISICA = Busca(tbsItem, "FK_UNIDADEFISICA", QStringLiteral("Unidade"), ds, "FK_UNIDADEFISICA",
                             "FatUnidadeFisica", "Pk_UnidadeFisica", "Descricao");
    Consumo = new TKxDbCheckBox(tbsItem);
    Consumo->setObjectName(QStringLiteral("Consumo"));
    Consumo->setText(QStringLiteral("Item Consumo ?"));
    Consumo->SetDataSource(ds);
    Consumo->SetDataField(QStringLiteral("CONSUMO"));
    // CONSUMO holds "1" when checked and "0" when not, the values that dsDataChange and
    // ConsumoClick test and write.
    Consumo->SetValueChecked(QStringLiteral("1"));
    Consumo->SetValueUnchecked(QStringLiteral("0"));
    QTDPEDIDA = Edit(tbsItem, "QTDPEDIDA", QStringLiteral("Quantidade"), ds, "QUANTIDADE");
    vlrUnitarioIndice = Edit(tbsItem, "vlrUnitarioIndice", QString::fromUtf8("Valor Unitário"), ds, "VLRUNITARIO");
    vlrDescontox = Edit(tbsItem, "vlrDescontox", QStringLiteral("% Desconto"), ds, "PERCDESCONTO");
    aliqIPI = Edit(tbsItem, "aliqIPI", QStringLiteral("Aliq. IPI"), ds, "ALIQIPI");
    aliqIcms = Edit(tbsItem, "aliqIcms", QStringLiteral("Aliq. ICMS"), ds, "ALIQICMS");
    totalBruto = Edit(tbsItem, "totalBruto", QStringLiteral("Total Bruto"), ds, "TOTALBRUTO");
    totalLiquido = Edit(tbsItem, "totalLiquido", QStringLiteral("Total Item"), ds, "TOTALLIQUIDO");
    // Shown only; the item's calculation fills these.
    for (TKxDBEdit* leitura : {aliqIPI, aliqIcms, totalBruto, totalLiquido})
        leitura->setReadOnly(true);
    QTDCONVREAL = Edit(tbsItem, "QTDCONVREAL", QStringLiteral("Qtd. Convertida"), ds, "QTDCONVREAL");
    FK_Macro = Busca(tbsItem, "FK_Macro", QStringLiteral("F.Fiscal"), ds, "FK_MACRO", "FatMacro", "Pk_Macro", "Descricao");
    FK_OPERNOTA = Busca(tbsItem, "FK_OPERNOTA", QString::fromUtf8("Operação"), ds, "FK_OPERNOTA", "FATOPERNOTA",
                        "Pk_OperNota", "Descricao");
    FK_operFisica = Busca(tbsItem, "FK_operFisica", QString::fromUtf8("Oper.Física"), ds, "FK_OPERFISICA",
                          "VIEW_OPERFISICAENTRADA", "Pk_OperFisica", "Descricao");
    ldbFk_ClasFiscal = Busca(tbsItem, "ldbFk_ClasFiscal", QStringLiteral("Class. Fiscal"), ds, "FK_CLASFISCAL",
                             "View_ProdutoClassFiscal", "Pk_ClasFiscal", "Classificacao");
    btnRegistro = new QPushButton(QStringLiteral("Registro"), tbsItem);
    btnRegistro->setObjectName(QStringLiteral("btnRegistro"));
    auto* grade = new QGridLayout(tbsItem);
    grade->addWidget(FK_PRODUTO, 0, 0, 1, 3);
    grade->addWidget(descricaoAlterada, 0, 3);
    grade->addWidget(btEditDescri, 0, 4);
    grade->addWidget(FK_UNIDADEFISICA, 1, 0);
    grade->addWidget(Consumo, 1, 1);
    grade->addWidget(QTDPEDIDA, 1, 2);
    grade->addWidget(vlrUnitarioIndice, 1, 3);
    grade->addWidget(vlrDescontox, 1, 4);
    grade->addWidget(aliqIPI, 2, 0);
    grade->addWidget(aliqIcms, 2, 1);
    grade->addWidget(totalBruto, 2, 2);
    grade->addWidget(totalLiquido, 2, 3);
    grade->addWidget(QTDCONVREAL, 2, 4);
    grade->addWidget(FK_Macro, 3, 0);
    grade->addWidget(FK_OPERNOTA, 3, 1);
    grade->addWidget(FK_operFisica, 3, 2);
    grade->addWidget(ldbFk_ClasFiscal, 3, 3);
    grade->addWidget(btnRegistro, 3, 4);
    pgcItem->addTab(tbsItem, QStringLiteral("Item"));

    tbsCentroCusto = new QWidget;
    tbsCentroCusto->setObjectName(QStringLiteral("tbsCentroCusto"));
    pgcItem->addTab(tbsCentroCusto, QStringLiteral("Centro de Custos"));
    tbsImpostos = new QWidget;
    tbsImpostos->setObjectName(QStringLiteral("tbsImpostos"));
    pgcItem->addTab(tbsImpostos, QStringLiteral("Impostos do Item"));
    auto* rolagemImpostos = new QScrollArea(tbsImpostos);
    rolagemImpostos->setObjectName(QStringLiteral("scrImpostos"));
    rolagemImpostos->setWidgetResizable(true);
    rolagemImpostos->setFrameShape(QFrame::NoFrame);
    fraImposto = new TfraPedidoNotaImposto(rolagemImpostos);
    rolagemImpostos->setWidget(fraImposto);
    auto* painelImpostos = new QVBoxLayout(tbsImpostos);
    painelImpostos->setContentsMargins(0, 0, 0, 0);
    painelImpostos->addWidget(rolagemImpostos);

    tbsNotaItemLink = new QWidget;
    tbsNotaItemLink->setObjectName(QStringLiteral("tbsNotaItemLink"));
    // Owned by the frame; it gets a new query each time the returns tab is shown.
    m_dsDevolucoes = new TKxDataSource(this);
    dbgDevolucoes = new TKxDbGrid(tbsNotaItemLink);
    dbgDevolucoes->setObjectName(QStringLiteral("dbgDevolucoes"));
    dbgDevolucoes->SetDataSource(m_dsDevolucoes);
    (new QVBoxLayout(tbsNotaItemLink))->addWidget(dbgDevolucoes);
    pgcItem->addTab(tbsNotaItemLink, QString::fromUtf8("Devolução/Recepção"));

    tbsDI = new QWidget;
    tbsDI->setObjectName(QStringLiteral("tbsDI"));
    ViaTransporte = new TKxDBComboBox(tbsDI);
    ViaTransporte->setObjectName(QStringLiteral("ViaTransporte"));
    ViaTransporte->SetItems({QString::fromUtf8("1 - Marítima;"), QStringLiteral("2 - Fluvial;"),
                             QStringLiteral("3 - Lacustre;"), QString::fromUtf8("4 - Aérea;"),
                             QStringLiteral("5 - Postal"), QString::fromUtf8("6 - Ferroviária;"),
                             QString::fromUtf8("7 - Rodoviária;"), QString::fromUtf8("8 - Conduto / Rede Transmissão;"),
                             QString::fromUtf8("9 - Meios Próprios;"), QString::fromUtf8("10 - Entrada / Saída ficta.")});
    // The keys follow the labels in the same order, so the field stores 1 to 10.
    ViaTransporte->SetItemsKey({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                QStringLiteral("9"), QStringLiteral("10")});
    ViaTransporte->SetDataSource(ds);
    ViaTransporte->SetDataField(QStringLiteral("VIATRANSPORTE"));
    FormaImport = new TKxDBComboBox(tbsDI);
    FormaImport->setObjectName(QStringLiteral("FormaImport"));
    FormaImport->SetItems({QStringLiteral("1 - Por Conta Propria"), QStringLiteral("2 - Por Conta e Ordem"),
                           QStringLiteral("3 - Por Encomenda")});
    // Same pairing: FORMAIMPORT stores 1 to 3.
    FormaImport->SetItemsKey({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    FormaImport->SetDataSource(ds);
    FormaImport->SetDataField(QStringLiteral("FORMAIMPORT"));
    VlrAdicionalMarinha =
        Edit(tbsDI, "VlrAdicionalMarinha", QStringLiteral("Valor Adic. Marinha Merc."), ds, "VLRADICIONALMARINHA");
    CnpjAdquirente = Edit(tbsDI, "CnpjAdquirente", QStringLiteral("CNPJ Adquirente"), ds, "CNPJADQUIRENTE");
    UfAdquirente = Edit(tbsDI, "UfAdquirente", QStringLiteral("UF Adquirente"), ds, "UFADQUIRENTE");
    TXSISCOMEX = Edit(tbsDI, "TXSISCOMEX", QStringLiteral("Taxa Siscomex"), ds, "TXSISCOMEX");
    auto* gradeDI = new QGridLayout(tbsDI);
    gradeDI->addWidget(ViaTransporte, 0, 0);
    gradeDI->addWidget(FormaImport, 0, 1);
    gradeDI->addWidget(VlrAdicionalMarinha, 0, 2);
    gradeDI->addWidget(CnpjAdquirente, 1, 0);
    gradeDI->addWidget(UfAdquirente, 1, 1);
    gradeDI->addWidget(TXSISCOMEX, 1, 2);
    pgcItem->addTab(tbsDI, QStringLiteral("Dados da D.I."));

    tbsImpostosImportacao = new QWidget;
    tbsImpostosImportacao->setObjectName(QStringLiteral("tbsImpostosImportacao"));
    pgcItem->addTab(tbsImpostosImportacao, QStringLiteral("Impostos Importação"));

    tbsFrete = new QWidget;
    tbsFrete->setObjectName(QStringLiteral("tbsFrete"));
    VlrFrete = Edit(tbsFrete, "VlrFrete", QStringLiteral("Vlr. Frete"), ds, "VLRFRETE");
    VlrSeguro = Edit(tbsFrete, "VlrSeguro", QStringLiteral("Vlr. Seguro"), ds, "VLRSEGURO");
    VlrOutrasDesp = Edit(tbsFrete, "VlrOutrasDesp", QStringLiteral("Vlr. Outras Desp."), ds, "VLROUTRASDESP");
    NumItemPed = Edit(tbsFrete, "NumItemPed", QStringLiteral("Num. Item Pedido Origem"), ds, "NUMITEMPED");
    auto* gradeFrete = new QGridLayout(tbsFrete);
    gradeFrete->addWidget(VlrFrete, 0, 0);
    gradeFrete->addWidget(VlrSeguro, 0, 1);
    gradeFrete->addWidget(VlrOutrasDesp, 0, 2);
    gradeFrete->addWidget(NumItemPed, 0, 3);
    pgcItem->addTab(tbsFrete, QStringLiteral("Frete / Seguro / Outras"));

    // Created with the frame: the tab is hidden unless items are split by cost centre.
    const bool centroCusto = GetConfigGeral()->IsSet(QStringLiteral("CentroCustoItemPedidoCompra"));
    // fraCentroCusto is created only when the setting is on, and AfterSetBusiness tests it before
    // use.
    pgcItem->setTabVisible(pgcItem->indexOf(tbsCentroCusto), centroCusto);
    if (centroCusto) {
        fraCentroCusto = new TFraPedidoCentroCusto(tbsCentroCusto);
        (new QVBoxLayout(tbsCentroCusto))->addWidget(fraCentroCusto);
    }
    pgcItem->setCurrentIndex(0);
    // The converted quantity can be typed only when PERMITEALTERARQTDECONVERTIDA is set.
    QTDCONVREAL->setEnabled(GetConfigGeral()->IsSet(QStringLiteral("PERMITEALTERARQTDECONVERTIDA")));

    // The look-ups and edits report enter, exit and before-search through these callback members,
    // and each one forwards to a handler below.
    FK_PRODUTO->OnExit = [this](QWidget*) { FK_PRODUTOExit(); };
    QTDPEDIDA->OnEnter = [this](QWidget*) { QTDPEDIDAEnter(); };
    QTDPEDIDA->OnExit = [this](QWidget*) { QTDPEDIDAExit(); };
    FK_UNIDADEFISICA->OnExit = [this](QWidget*) { FK_UNIDADEFISICAExit(); };
    FK_operFisica->BeforeSearch = [this](QObject*) { FK_operFisicaBeforeSearch(); };
    ldbFk_ClasFiscal->BeforeSearch = [this](QObject*) { ldbFk_ClasFiscalBeforeSearch(); };
    connect(Consumo, &QCheckBox::clicked, this, [this] { ConsumoClick(); });
    // EKxAbort ends the click silently and an EKxError shows its message; other exceptions pass
    // on.
    connect(btnRegistro, &QPushButton::clicked, this, [this] {
        try {
            btnRegistroClick();
        } catch (const EKxAbort&) {
        } catch (const EKxError& erro) {
            Mensagem(erro.Message());
        }
    });
    // The returns grid is loaded only when its tab is chosen, and again each time the tab is
    // chosen.
    connect(pgcItem, &QTabWidget::currentChanged, this, [this](int pagina) {
        if (pgcItem->widget(pagina) == tbsNotaItemLink)
            tbsNotaItemLinkShow();
    });
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    ds->OnDataChange = [this](TKxDataSource*, TKxField* field) { dsDataChange(field); };
    // Run once so the panel matches the data source's state before any change arrives.
    dsStateChange();
}

TfraNotaEntradaItem::~TfraNotaEntradaItem()
{
    // Detached so the data source cannot call into the destroyed frame.
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
}

// The master dataset is the internal dataset of the items' parent business; without items or such
// a parent, none is set.
void TfraNotaEntradaItem::SetItens(TItemNotaEntrada* itens)
{
    m_itens = itens;
    auto* nota = qobject_cast<TBusiness*>(itens ? itens->parent() : nullptr);
    SetBusiness(itens, nota ? nota->GetInternalDataSet() : nullptr);
}

// Does nothing until SetItens has supplied the items.
void TfraNotaEntradaItem::SetDataSetMestre(TKxDataSet* dataSet)
{
    if (m_itens)
        SetBusiness(m_itens, dataSet);
}

// After the base setup, this sets the item grid's columns and points the tax frame at the items,
// and the cost-centre frame too when it exists. It then syncs the panel with the data source's
// state again.
void TfraNotaEntradaItem::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    itemframecomum::ColunasItens(kxdbgItens, {
        {"NUMEROITEM", "Item", 40},          {"QUANTIDADE", "Quantidade", 80}, {"VLRUNITARIO", "Valor Unitário", 90},
        {"TOTALLIQUIDO", "Total Item", 90}, {"FK_PRODUTO", "Produto", 90},    {"DESCRICAO", "Descrição", 220},
    });
    if (m_itens) {
        fraImposto->SetImposto(m_itens->GetImposto());
        fraImposto->SetItem(m_itens);
        if (fraCentroCusto) {
            fraCentroCusto->SetCentroCustos(m_itens->GetCentroCustos());
            fraCentroCusto->SetDataSetMestre(m_itens->GetInternalDataSet());
        }
    }
    dsStateChange();
}

TNotaEntrada* TfraNotaEntradaItem::Nota() const
{
    // Null when there are no items or their parent is not an incoming note.
    return m_itens ? qobject_cast<TNotaEntrada*>(m_itens->parent()) : nullptr;
}

bool TfraNotaEntradaItem::OperacaoNota(int coluna) const
{
    TNotaEntrada* nota = Nota();
    TOperNota* operacao = nota ? nota->GetOperNota() : nullptr;
    // False when there is no note, no operation or an empty one; otherwise it returns the
    // operation's flag in the given column.
    return operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(coluna);
}

QString TfraNotaEntradaItem::Aviso() const
{
    return lblAviso->text();
}

QString TfraNotaEntradaItem::ClasseDono() const
{
    // The class name of the top-level window, which btnRegistroClick checks.
    QWidget* dono = window();
    return dono ? QString::fromLatin1(dono->metaObject()->className()) : QString();
}

void TfraNotaEntradaItem::MostraHint(const QString& texto, QWidget* controle, bool fixo)
{
    if (fixo)
        GetHintManager()->ShowFixedHint(texto, controle, 400);
    else
        GetHintManager()->ShowHint(texto, controle, 400);
}

void TfraNotaEntradaItem::EscondeHints()
{
    // Hides every hint and clears the warning label as well.
    GetHintManager()->HideHints();
    lblAviso->clear();
}

void TfraNotaEntradaItem::dsStateChange()
{
    const TDataSetState estado = ds->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    pnlEdit->setEnabled(editando);
    tbsDI->setEnabled(editando);
    // The tab reset and the focus on the product happen only when the state changes into edit or
    // insert, as recorded in m_ultimoEstado. Later notifications in the same state therefore leave
    // the user's chosen tab alone.
    if (estado == dsEdit || estado == dsInsert) {
        if (m_ultimoEstado != estado) {
            pgcItem->setCurrentIndex(0);
            if (FK_PRODUTO->isVisible() && FK_PRODUTO->isEnabled())
                FK_PRODUTO->setFocus();
        }
    }
    m_ultimoEstado = estado;
}

void TfraNotaEntradaItem::dsDataChange(TKxField* field)
{
    // The item works its totals out for a quantity or a discount; a unit
    // price typed (or converted from the index price) moves them here, so the
    // item shows its total before the note is saved.
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    if (field && m_itens && m_itens->Active() && editando && !m_calculandoTotais &&
        field->FieldName().compare(QLatin1String("VLRUNITARIO"), Qt::CaseInsensitive) == 0) {
        // The flag stops the recalculation from running again for the fields that
        // CalculaTotaisItem writes. It is cleared on the error path before rethrowing.
        m_calculandoTotais = true;
        try {
            m_itens->CalculaTotaisItem();
        } catch (...) {
            m_calculandoTotais = false;
            throw;
        }
        m_calculandoTotais = false;
    }
    AtualizaDescricaoAlterada();
    // The fiscal-release notes of the taxes tab speak of consumption items only.
    fraImposto->MostraAvisosLiberacao(m_itens && m_itens->Active() && !m_itens->IsEmpty() &&
                                      m_itens->GetFieldAsString(TItemPedidoNota::consumo).trimmed() == QLatin1String("1"));
}

void TfraNotaEntradaItem::AtualizaDescricaoAlterada()
{
    if (!m_itens || !m_itens->Active() || m_itens->IsEmpty()) {
        descricaoAlterada->setChecked(false);
        return;
    }
    TProduto* produto = m_itens->GetProduto();
    // Checked only when a product is loaded and the trimmed descriptions differ.
    const bool alterada = produto && !produto->IsEmpty() &&
                          m_itens->GetFieldAsString(TItemPedidoNota::descricao).trimmed() !=
                              produto->GetFieldAsString(TProduto::descricao).trimmed();
    descricaoAlterada->setChecked(alterada);
}

void TfraNotaEntradaItem::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    using namespace franotaentradaitem;
    // Before an edit, if any item has statusCalc "R" and the user agrees, each such item goes back
    // to "C" and is posted. The cursor then returns to the item it was on. This case returns
    // without the base class step.
    if (operation == kxNavEditar && m_itens) {
        const QVariant atual = m_itens->PKValue();
        bool manual = false;
        for (m_itens->First(); !m_itens->Eof() && !manual; m_itens->Next())
            manual = m_itens->GetFieldAsString(TItemPedidoNota::statusCalc).trimmed() == QLatin1String("R");
        if (manual && Pergunta(kPerguntaImpostosManuais) == IDYES) {
            for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
                if (m_itens->GetFieldAsString(TItemPedidoNota::statusCalc).trimmed() != QLatin1String("R"))
                    continue;
                m_itens->SetFieldAsString(TItemPedidoNota::statusCalc, QStringLiteral("C"));
                m_itens->Post();
            }
        }
        m_itens->LocatePK(atual);
        return;
    }
    if (operation == kxNavGravar && m_itens) {
        // A zero unit price blocks the save: it shows a message, puts focus on the price, sets
        // trap to false and skips the base step.
        if (m_itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).IsZero()) {
            Mensagem(QStringLiteral("Produto não permite ") + vlrUnitarioIndice->Caption() + QStringLiteral(" igual a zero!"));
            vlrUnitarioIndice->setFocus();
            trap = false;
            return;
        }
        TOperNota operacao;
        // The operation is the item's own fk_operNota. For an import operation the totals are
        // worked out first, so the import rates apply to current values.
        if (operacao.LoadByPk(m_itens->GetFieldAsInteger(TItemPedidoNota::fk_operNota)) && !operacao.IsEmpty() &&
            operacao.GetFieldAsBoolean(TOperNota::NOTAIMPORTACAO)) {
            m_itens->CalculaTotaisItem();
            TNotaEntradaHandle::AplicaAliquotasImportacao(m_itens, Nota());
        }
    }
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
}

void TfraNotaEntradaItem::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    // After a new or edited item, the expense fields follow the note's import flag; after a save,
    // the owner is told through OnItemGravado.
    if (operation == kxNavNovo || operation == kxNavEditar)
        AtualizaDespesas();
    if (operation == kxNavGravar && OnItemGravado)
        OnItemGravado(this);
}

void TfraNotaEntradaItem::SetNotaImportacao(bool importacao)
{
    // Once set, this value takes the place of the operation's flag in NotaImportacao.
    m_notaImportacao = importacao;
    // An item being typed follows at once.
    TKxDataSet* dados = m_itens ? m_itens->GetInternalDataSet() : nullptr;
    if (dados && (dados->State() == dsEdit || dados->State() == dsInsert))
        AtualizaDespesas();
}

bool TfraNotaEntradaItem::NotaImportacao() const
{
    return m_notaImportacao ? *m_notaImportacao : OperacaoNota(TOperNota::NOTAIMPORTACAO);
}

void TfraNotaEntradaItem::AtualizaDespesas()
{
    // Freight, insurance and other expenses can be typed only on an import note.
    const bool importacao = NotaImportacao();
    for (TKxDBEdit* edit : {VlrFrete, VlrSeguro, VlrOutrasDesp})
        edit->setReadOnly(!importacao);
}

bool TfraNotaEntradaItem::CondicoesHint() const
{
    // Hints show only when MostrarHintQtdEstqCompra is "1", the operation's compra flag is set and
    // the item has a fiscal class.
    return m_itens && GetConfigGeral()->GetValue(QStringLiteral("MostrarHintQtdEstqCompra")).toString().trimmed() ==
                          QLatin1String("1") &&
           OperacaoNota(TOperNota::compra) && !m_itens->GetFieldAsString(TItemPedidoNota::fk_clasFiscal).trimmed().isEmpty();
}

void TfraNotaEntradaItem::FK_PRODUTOExit()
{
    if (!m_itens)
        return;
    AtualizaDescricaoAlterada();
    // The hint text, holding the last purchase price and the stock per location, is kept in m_hint
    // for QTDPEDIDAEnter.
    if (CondicoesHint()) {
        TProduto* produto = m_itens->GetProduto();
        QString saldos;
        TEstoque::SaldosPorLocal(m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(), false, saldos);
        m_hint = QString::fromUtf8("Último preço de Compra: ") +
                 FormatValue(produto ? produto->GetFieldAsDecimal(TProduto::precoCompra).ToDouble() : 0.0) +
                 QStringLiteral("\r\n") + saldos;
        MostraHint(m_hint, ToolNavigator, false);
    }
    TNotaEntrada* nota = Nota();
    TCliForGeneric* fornecedor = nota ? nota->GetCliFor() : nullptr;
    // FK_MACROFORN is looked up by name in the supplier's dataset; if the field is absent, nothing
    // is copied.
    TKxField* formula = fornecedor && !fornecedor->IsEmpty() && fornecedor->GetInternalDataSet()
        ? fornecedor->GetInternalDataSet()->FindField(QStringLiteral("FK_MACROFORN"))
        : nullptr;
    // A non-blank FK_MACROFORN replaces the item's fiscal formula each time the product field is
    // left.
    if (formula && !formula->AsString().trimmed().isEmpty())
        m_itens->SetFieldAsString(TItemPedidoNota::fk_macro, formula->AsString().trimmed());
}

void TfraNotaEntradaItem::QTDPEDIDAEnter()
{
    // Shows again the text built when the product field was left, this time as a fixed hint.
    if (CondicoesHint() && !m_hint.isEmpty())
        MostraHint(m_hint, ToolNavigator, true);
}

void TfraNotaEntradaItem::QTDPEDIDAExit()
{
    if (!CondicoesHint())
        return;
    EscondeHints();
    // After hiding the hints, a zero unit price takes the product's purchase price.
    if (m_itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).IsZero()) {
        TProduto* produto = m_itens->GetProduto();
        if (produto && !produto->IsEmpty())
            m_itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, produto->GetFieldAsDecimal(TProduto::precoCompra));
    }
}

void TfraNotaEntradaItem::FK_UNIDADEFISICAExit()
{
    // Cleared on every exit, so the warning only reflects the latest unit.
    lblAviso->clear();
    if (!m_itens)
        return;
    TProduto* produto = m_itens->GetProduto();
    if (!produto || produto->IsEmpty())
        return;
    // This only warns; the unit typed is kept.
    if (m_itens->GetFieldAsString(TItemPedidoNota::fk_unidadeFisica).trimmed() !=
        produto->GetFieldAsString(TProduto::fk_unidadeCompra).trimmed())
        lblAviso->setText(QString::fromUtf8("Unidade informada não é a Definida como de Compra."));
}

void TfraNotaEntradaItem::vlrDescontoExit()
{
}

void TfraNotaEntradaItem::ConsumoClick()
{
    // Unchecking never asks. Declining the question unchecks the box and writes "0" to CONSUMO.
    if (!m_itens || !Consumo->isChecked())
        return;
    if (Pergunta(franotaentradaitem::PerguntaConsumo()) != IDYES) {
        Consumo->setChecked(false);
        m_itens->SetFieldAsString(TItemPedidoNota::consumo, QStringLiteral("0"));
    }
}

void TfraNotaEntradaItem::FK_operFisicaBeforeSearch()
{
    using franotaentradaitem::Aspas;
    TNotaEntrada* nota = Nota();
    if (!nota || !m_itens)
        return;
    // Limits operations to the note's company, to the item's product or rows with no product, and
    // to ATIVO '1'. Each value goes through Aspas.
    FK_operFisica->SetLocateWhere(QStringLiteral(" FK_EMPRESAS = ") +
                                  Aspas(nota->GetFieldAsString(TPedidoNota::fk_empresa).trimmed()) +
                                  QStringLiteral(" AND (PK_PRODUTO = ") +
                                  Aspas(m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed()) +
                                  QStringLiteral(" OR PK_PRODUTO IS NULL) AND ATIVO = ") + Aspas(QStringLiteral("1")));
}

void TfraNotaEntradaItem::ldbFk_ClasFiscalBeforeSearch()
{
    if (!m_itens)
        return;
    // The classification look-up is limited to the item's product.
    ldbFk_ClasFiscal->SetLocateWhere(QStringLiteral(" PK_PRODUTO = ") +
                                     franotaentradaitem::Aspas(
                                         m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed()));
}

void TfraNotaEntradaItem::btnRegistroClick()
{
    // Always throws: an unexpected window class gets one message and the two known screens get the
    // other. The button's handler shows either one.
    const QString dono = ClasseDono().toUpper();
    if (dono != QLatin1String("TFRMNOTAENTRADA") && dono != QLatin1String("TFRMNOTASAIDA"))
        throw EKxError(QString::fromUtf8("Acesso não tratado: [") + ClasseDono() + QStringLiteral("]!"));
    // The lot registration dialog comes with lot control, not built here.
    throw EKxError(QString::fromUtf8("-Controle de lotes não disponível nesta instalação."));
}

void TfraNotaEntradaItem::tbsNotaItemLinkShow()
{
    if (!m_itens || !m_itens->Active() || m_itens->IsEmpty())
        return;
    // The new dataset replaces the previous one only after the data source points at it, so the
    // grid never refers to a destroyed dataset.
    std::unique_ptr<TKxDataSet> consulta =
        TNotaFacade::SqlItensDevolvidos(m_itens->GetFieldAsInteger(TItemPedidoNota::pk_itemPedidoNota)).CriaQuery();
    consulta->Open();
    m_dsDevolucoes->SetDataSet(consulta.get());
    m_devolucoes = std::move(consulta);
}
