/*
 * Builds and runs the item editor of the outgoing-note screen. The constructor lays the item's tab
 * pages into pnlEdit, binds their controls to ds and installs the look-up, button and data-source
 * callbacks. SetItens hands the item business and the note's dataset to SetBusiness, and
 * AfterSetBusiness then sets up the grid columns and the tax and cost-centre sub-frames.
 * dsStateChange and dsDataChange keep the panel, the discount fields and the returns grid in step
 * with the dataset. The navigator hooks snapshot the items before a new or edited item, check the
 * zero unit price before saving, and preset stock locations and the consumption flag after a new
 * item.
 */
#include "franotasaidaitem.h"

#include "notasaidafacade.h"

#include "frapedidocentrocusto.h"
#include "frapedidonotaimposto.h"
#include "frmdescontototalnota.h"
#include "frmdescrprodedit.h"
#include "produtobufferhandle.h"

#include "automacaofiscal.h"
#include "config.h"
#include "itemnotasaida.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "notasaida.h"
#include "notasaidaajustehandle.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "produto.h"
#include "runtimesession.h"
#include "session.h"
#include "empresa.h"
#include "sqlcomando.h"
#include "kxsql.h"
#include "kxconnection.h"
#include "itemframecomum.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace franotasaidaitem {

using itemframecomum::Aspas;
using itemframecomum::Busca;
using itemframecomum::Preferencia;

// Same as itemframecomum::Edit, but the edit is read-only when leitura is true. By default it
// stays editable.
TKxDBEdit* Edit(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo,
                bool leitura = false)
{
    auto* edit = itemframecomum::Edit(pai, nome, legenda, ds, campo);
    edit->setReadOnly(leitura);
    return edit;
}

} // namespace franotasaidaitem

// m_buffer is created here for the frame's whole life. CarregaBufferProdutos empties it and
// refills it for a company.
TfraNotaSaidaItem::TfraNotaSaidaItem(QWidget* owner)
    : TfraPadraoBusiness(owner), m_buffer(std::make_unique<TProdutoBufferHandle>())
{
    using namespace franotasaidaitem;
    setObjectName(QStringLiteral("fraNotaSaidaItem"));
    btnDescontoEspecial = new QPushButton(QStringLiteral("Desc Especial"), this);
    btnDescontoEspecial->setObjectName(QStringLiteral("btnDescontoEspecial"));
    btnRegistro = new QPushButton(QStringLiteral("Registro"), this);
    btnRegistro->setObjectName(QStringLiteral("btnRegistro"));
    btnRegistro->hide();
    btnAbrirPDF = new QPushButton(QStringLiteral("Abrir PDF"), this);
    btnAbrirPDF->setObjectName(QStringLiteral("btnAbrirPDF"));
    // The three buttons go on the record navigator's bar, beside its own actions.
    for (QWidget* w : std::initializer_list<QWidget*>{btnDescontoEspecial, btnRegistro, btnAbrirPDF})
        ToolNavigator->addWidget(w);

    // The item's tabs take the height their pages need.
    pnlEdit->setMinimumHeight(0);
    pnlEdit->setMaximumHeight(QWIDGETSIZE_MAX);
    auto* painel = new QVBoxLayout(pnlEdit);
    painel->setContentsMargins(4, 4, 4, 4);
    pgc = new QTabWidget(pnlEdit);
    pgc->setObjectName(QStringLiteral("pgc"));
    painel->addWidget(pgc);

    tbsItem = new QWidget;
    tbsItem->setObjectName(QStringLiteral("tbsItem"));
    FK_PRODUTO = Busca(tbsItem, "FK_PRODUTO", QStringLiteral("Produto"), ds, "FK_PRODUTO", "FatProduto", "PK_PRODUTO",
                       "DescricaoRed");
    // The product look-up offers only rows with PRODATIVO '1' and UsoConsumo '0'.
    FK_PRODUTO->SetLocateWhere(QStringLiteral("PRODATIVO='1' and UsoConsumo = '0'"));
    descricaoAlterada = new TKxDbCheckBox(tbsItem);
    descricaoAlterada->setObjectName(QStringLiteral("descricaoAlterada"));
    descricaoAlterada->setText(QString::fromUtf8("Descrição Alterada"));
    // This box has no data source and cannot be clicked. dsDataChange ticks it when the item's
    // description differs from the product's.
    descricaoAlterada->setEnabled(false);
    btEditDescri = new QPushButton(QString::fromUtf8("(Editar Descrição)"), tbsItem);
    btEditDescri->setObjectName(QStringLiteral("btEditDescri"));
    FK_UNIDADEFISICA = Busca(tbsItem, "FK_UNIDADEFISICA", QStringLiteral("Unidade"), ds, "FK_UNIDADEFISICA",
                             "FatUnidadeFisica", "PK_UNIDADEFISICA", "DESCRICAO");
    Consumo = new TKxDbCheckBox(tbsItem);
    Consumo->setObjectName(QStringLiteral("Consumo"));
    Consumo->setText(QStringLiteral("Item Consumo ?"));
    Consumo->SetDataSource(ds);
    Consumo->SetDataField(QStringLiteral("CONSUMO"));
    // The box writes "1" or "0" into the item's CONSUMO field.
    Consumo->SetValueChecked(QStringLiteral("1"));
    Consumo->SetValueUnchecked(QStringLiteral("0"));
    agrupamento = new QComboBox(tbsItem);
    agrupamento->setObjectName(QStringLiteral("agrupamento"));
    agrupamento->addItems({QString::fromUtf8("Agrupamento padrão"), QStringLiteral("Grupo de produto (descrição grupo)"),
                           QString::fromUtf8("Grupo de produto (descrição do 1º item)")});
    agrupamento->setEnabled(false);
    agrupamento->hide();

    GroupBox2 = new QWidget(tbsItem);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    QTDPEDIDA = Edit(GroupBox2, "QTDPEDIDA", QStringLiteral("Quantidade"), ds, "QUANTIDADE");
    vlrUnitarioIndice = Edit(GroupBox2, "vlrUnitarioIndice", QString::fromUtf8("Valor Unitário"), ds, "VLRUNITARIO");
    vlrDescontox = Edit(GroupBox2, "vlrDescontox", QStringLiteral("% Desconto"), ds, "PERCDESCONTO");
    // This is a plain line edit with no field bound to it. dsDataChange fills it from the item's
    // unit discount, and vlrDescontoExit writes the typed value back through SetDescontoUnitario.
    vlrDesconto = new QLineEdit(GroupBox2);
    vlrDesconto->setObjectName(QStringLiteral("vlrDesconto"));
    vlrDesconto->setPlaceholderText(QStringLiteral("Valor Desconto"));
    auto* gradeValores = new QGridLayout(GroupBox2);
    gradeValores->addWidget(QTDPEDIDA, 0, 0);
    gradeValores->addWidget(vlrUnitarioIndice, 0, 1);
    gradeValores->addWidget(vlrDescontox, 0, 2);
    gradeValores->addWidget(vlrDesconto, 0, 3);
    // Rates and totals are shown read-only. The user never types them here.
    gradeValores->addWidget(Edit(GroupBox2, "aliqIPI", QStringLiteral("Aliq. IPI"), ds, "ALIQIPI", true), 1, 0);
    gradeValores->addWidget(Edit(GroupBox2, "aliqIcms", QStringLiteral("Aliq. ICMS"), ds, "ALIQICMS", true), 1, 1);
    gradeValores->addWidget(Edit(GroupBox2, "totalBruto", QStringLiteral("Total Bruto"), ds, "TOTALBRUTO", true), 1, 2);
    gradeValores->addWidget(Edit(GroupBox2, "totalLiquido", QString::fromUtf8("Total Líquido"), ds, "TOTALLIQUIDO", true),
                            1, 3);

    FK_Macro = Busca(tbsItem, "FK_Macro", QStringLiteral("F.Fiscal"), ds, "FK_MACRO", "FatMacro", "PK_MACRO", "DESCRICAO");
    FK_OPERNOTA = Busca(tbsItem, "FK_OPERNOTA", QString::fromUtf8("Operação"), ds, "FK_OPERNOTA", "FATOPERNOTA",
                        "PK_OPERNOTA", "DESCRICAO");
    Fk_OperFisica = Busca(tbsItem, "Fk_OperFisica", QString::fromUtf8("Oper.Física"), ds, "FK_OPERFISICA",
                          "VIEW_OPERFISICASAIDA", "PK_OPERFISICA", "DESCRICAO");
    ldbFk_ClasFiscal = Busca(tbsItem, "ldbFk_ClasFiscal", QStringLiteral("Class. Fiscal"), ds, "FK_CLASFISCAL",
                             "View_ProdutoClassFiscal", "PK_CLASFISCAL", "Classificacao");
    PnlEstqOrigDest = new QWidget(tbsItem);
    PnlEstqOrigDest->setObjectName(QStringLiteral("PnlEstqOrigDest"));
    Fk_LocalEstqOrig = Busca(PnlEstqOrigDest, "Fk_LocalEstqOrig", QStringLiteral("Estq. Orig."), ds, "FK_LOCALESTQORIG",
                             "FatLocalEstoque", "PK_LOCALESTOQUE", "DESCRICAO");
    Fk_LocalEstqDest = Busca(PnlEstqOrigDest, "Fk_LocalEstqDest", QStringLiteral("Estq. Dest."), ds, "FK_LOCALESTQDEST",
                             "FatLocalEstoque", "PK_LOCALESTOQUE", "DESCRICAO");
    auto* gradeLocais = new QHBoxLayout(PnlEstqOrigDest);
    gradeLocais->addWidget(Fk_LocalEstqOrig);
    gradeLocais->addWidget(Fk_LocalEstqDest);
    // The stock-location panel starts hidden. dsStateChange shows it only for transfer operations
    // when UTILIZALOCALORIGDESTESTQ is on.
    PnlEstqOrigDest->hide();

    auto* grade = new QGridLayout(tbsItem);
    grade->addWidget(FK_PRODUTO, 0, 0, 1, 2);
    grade->addWidget(descricaoAlterada, 0, 2);
    grade->addWidget(btEditDescri, 0, 3);
    grade->addWidget(FK_UNIDADEFISICA, 1, 0);
    grade->addWidget(Consumo, 1, 1);
    grade->addWidget(agrupamento, 1, 2);
    grade->addWidget(GroupBox2, 2, 0, 1, 4);
    grade->addWidget(FK_Macro, 3, 0);
    grade->addWidget(FK_OPERNOTA, 3, 1);
    grade->addWidget(Fk_OperFisica, 3, 2);
    grade->addWidget(ldbFk_ClasFiscal, 3, 3);
    grade->addWidget(PnlEstqOrigDest, 4, 0, 1, 4);
    pgc->addTab(tbsItem, QStringLiteral("Item"));

    tbsCentroCusto = new QWidget;
    tbsCentroCusto->setObjectName(QStringLiteral("tbsCentroCusto"));
    new QVBoxLayout(tbsCentroCusto);
    pgc->addTab(tbsCentroCusto, QStringLiteral("Centro de Custos"));
    tbsImpostos = new QWidget;
    tbsImpostos->setObjectName(QStringLiteral("tbsImpostos"));
    fraImposto = new TfraPedidoNotaImposto(tbsImpostos);
    (new QVBoxLayout(tbsImpostos))->addWidget(fraImposto);
    pgc->addTab(tbsImpostos, QStringLiteral("Impostos do Item"));

    tbsNotaItemLink = new QWidget;
    tbsNotaItemLink->setObjectName(QStringLiteral("tbsNotaItemLink"));
    m_dsDevolucoes = new TKxDataSource(this);
    dbgDevolucoes = new TKxDbGrid(tbsNotaItemLink);
    dbgDevolucoes->setObjectName(QStringLiteral("dbgDevolucoes"));
    dbgDevolucoes->SetDataSource(m_dsDevolucoes);
    (new QVBoxLayout(tbsNotaItemLink))->addWidget(dbgDevolucoes);
    pgc->addTab(tbsNotaItemLink, QString::fromUtf8("Devolução"));

    TbsFrete = new QWidget;
    TbsFrete->setObjectName(QStringLiteral("TbsFrete"));
    auto* gradeFrete = new QGridLayout(TbsFrete);
    gradeFrete->addWidget(Edit(TbsFrete, "VlrFrete", QStringLiteral("Vlr. Frete"), ds, "VLRFRETE", true), 0, 0);
    gradeFrete->addWidget(Edit(TbsFrete, "VlrSeguro", QStringLiteral("Vlr. Seguro"), ds, "VLRSEGURO", true), 0, 1);
    gradeFrete->addWidget(Edit(TbsFrete, "VlrOutrasDesp", QStringLiteral("Vlr. Outras Desp."), ds, "VLROUTRASDESP", true),
                          0, 2);
    gradeFrete->addWidget(Edit(TbsFrete, "NumItemPed", QStringLiteral("Num. Item Pedido Origem"), ds, "NUMITEMPED"), 1, 0);
    gradeFrete->addWidget(Edit(TbsFrete, "Obs", QString::fromUtf8("Observação"), ds, "OBS"), 1, 1);
    pgc->addTab(TbsFrete, QStringLiteral("Frete / Seguro / Outras / Item Ped"));

    // Cost centres per item only where the installation splits sales items.
    const bool centroCusto = TNotaSaidaAjusteHandle::ConfiguracaoLigada(QStringLiteral("CentroCustoItemPedidoVenda"));
    pgc->setTabVisible(pgc->indexOf(tbsCentroCusto), centroCusto);
    if (centroCusto) {
        // With the setting off, fraCentroCusto stays null and its tab is hidden. AfterSetBusiness
        // checks for null before handing it the cost centres.
        fraCentroCusto = new TFraPedidoCentroCusto(tbsCentroCusto);
        tbsCentroCusto->layout()->addWidget(fraCentroCusto);
    }
    pgc->setCurrentIndex(0);

    FK_PRODUTO->OnExit = [this](QWidget*) { FK_PRODUTOExit(); };
    FK_Macro->BeforeSearch = [this](QObject*) { FK_MacroBeforeSearch(); };
    FK_OPERNOTA->BeforeSearch = [this](QObject*) { FK_OPERNOTABeforeSearch(); };
    Fk_OperFisica->BeforeSearch = [this](QObject*) { Fk_OperFisicaBeforeSearch(); };
    // Limits the fiscal classifications to the item's current product. FK_PRODUTOExit sets the
    // same filter when the product changes.
    ldbFk_ClasFiscal->BeforeSearch = [this](QObject*) {
        if (m_itens)
            ldbFk_ClasFiscal->SetLocateWhere(QStringLiteral(" PK_PRODUTO = ") +
                                             Aspas(m_itens->GetFieldAsString(TItemPedidoNota::fk_produto)));
    };
    // Limits stock locations to the company of the running session, written as a number so no
    // quoting is needed.
    Fk_LocalEstqOrig->BeforeSearch = [this](QObject*) {
        Fk_LocalEstqOrig->SetLocateWhere(
            QStringLiteral("Fk_Empresas = %1").arg(RunTimeSession()->GetSession()->GetEmpresa()->PKValue().toLongLong()));
    };
    // Leaving the discount edit applies the value. An EKxError becomes a message instead of
    // escaping the signal.
    connect(vlrDesconto, &QLineEdit::editingFinished, this, [this] {
        try {
            vlrDescontoExit();
        } catch (const EKxError& erro) {
            Mensagem(erro.Message());
        }
    });
    // Wraps a button action so that EKxAbort ends it silently and any other EKxError is shown as a
    // message.
    auto protegido = [](auto acao) {
        return [acao] {
            try {
                acao();
            } catch (const EKxAbort&) {
            } catch (const EKxError& erro) {
                Mensagem(erro.Message());
            }
        };
    };
    connect(btEditDescri, &QPushButton::clicked, this, protegido([this] { btEditDescriClick(); }));
    connect(btnDescontoEspecial, &QPushButton::clicked, this, protegido([this] { btnDescontoEspecialClick(); }));
    // The returns grid is queried again each time its tab becomes current, not only when the data
    // changes.
    connect(pgc, &QTabWidget::currentChanged, this, [this](int pagina) {
        if (pgc->widget(pagina) == tbsNotaItemLink)
            tbsNotaItemLinkShow();
    });
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    ds->OnDataChange = [this](TKxDataSource*, TKxField*) { dsDataChange(); };
    // Sets the panel's enabled state once before any business is attached. At that point Editando
    // is false unless DataSetItens already reports edit or insert.
    dsStateChange();
}

TfraNotaSaidaItem::~TfraNotaSaidaItem()
{
    // The lambdas on ds capture this. Clearing them keeps ds from calling into a frame that is
    // being destroyed.
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
}

void TfraNotaSaidaItem::SetItens(TItemNotaSaida* itens)
{
    m_itens = itens;
    // The items' parent, cast to TBusiness, supplies the master dataset. With null items,
    // SetBusiness receives null for both.
    auto* nota = qobject_cast<TBusiness*>(itens ? itens->parent() : nullptr);
    SetBusiness(itens, nota ? nota->GetInternalDataSet() : nullptr);
}

void TfraNotaSaidaItem::SetDataSetMestre(TKxDataSet* dataSet)
{
    // Has no effect until SetItens has stored items. It re-attaches the same items with another
    // master dataset.
    if (m_itens)
        SetBusiness(m_itens, dataSet);
}

void TfraNotaSaidaItem::CarregaBufferProdutos(int empresa)
{
    m_buffer->Limpa();
    m_buffer->SetDocumento(empresa);
}

// The base runs first, then the grid columns and sub-frames are set up. The closing dsStateChange
// refreshes the panel for the new business.
void TfraNotaSaidaItem::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    itemframecomum::ColunasItens(kxdbgItens, {
        {"NUMEROITEM", "Item", 40},          {"QUANTIDADE", "Qtde.", 80}, {"VLRUNITARIO", "Valor Unitário", 90},
        {"TOTALLIQUIDO", "Total Item", 90}, {"FK_PRODUTO", "Produto", 90}, {"FK_UNIDADEFISICA", "Unid.", 50},
    });
    if (m_itens) {
        // The tax frame receives both the tax object and the item business it belongs to.
        fraImposto->SetImposto(m_itens->GetImposto());
        fraImposto->SetItem(m_itens);
        if (fraCentroCusto) {
            fraCentroCusto->SetCentroCustos(m_itens->GetCentroCustos());
            fraCentroCusto->SetDataSetMestre(m_itens->GetInternalDataSet());
        }
    }
    dsStateChange();
}

TNotaSaida* TfraNotaSaidaItem::Nota() const
{
    return m_itens ? qobject_cast<TNotaSaida*>(m_itens->parent()) : nullptr;
}

bool TfraNotaSaidaItem::Editando() const
{
    TKxClientDataSet* dados = DataSetItens();
    // Only edit and insert count as editing. A null dataset counts as not editing.
    return dados && (dados->State() == dsEdit || dados->State() == dsInsert);
}

QString TfraNotaSaidaItem::CondicaoMacros(const QStringList& chaves)
{
    // An empty key list yields "0<>0", a filter no row meets, so the look-up shows nothing rather
    // than every macro.
    if (chaves.isEmpty())
        return QStringLiteral("0<>0");
    QStringList aspas;
    for (const QString& chave : chaves)
        aspas << franotasaidaitem::Aspas(chave);
    // Keys {"A","B"} give "PK_MACRO IN (" followed by each key passed through Aspas, joined by a
    // comma, then ") ".
    return QStringLiteral("PK_MACRO IN (") + aspas.join(QLatin1Char(',')) + QStringLiteral(") ");
}

// Keys {" 12", "x", "7"} give "pk_OperNota in (12,7) ". "x" fails toLongLong and is dropped. If
// none parse, the result is "0<>0".
QString TfraNotaSaidaItem::CondicaoOperacoes(const QStringList& chaves)
{
    QStringList inteiros;
    for (const QString& chave : chaves) {
        bool ok = false;
        const qint64 valor = chave.trimmed().toLongLong(&ok);
        // Operation keys are integers; anything else never reaches the text.
        if (ok)
            inteiros << QString::number(valor);
    }
    if (inteiros.isEmpty())
        return QStringLiteral("0<>0");
    return QStringLiteral("pk_OperNota in (") + inteiros.join(QLatin1Char(',')) + QStringLiteral(") ");
}

void TfraNotaSaidaItem::dsStateChange()
{
    const bool editando = Editando();
    pnlEdit->setEnabled(editando);
    if (editando) {
        // On entering edit or insert, the Item tab comes forward and the product look-up takes
        // focus if it can.
        pgc->setCurrentIndex(0);
        if (FK_PRODUTO->isVisible() && FK_PRODUTO->isEnabled())
            FK_PRODUTO->setFocus();
    }
    // This line can turn the button off while editing but never turns it on. Outside editing it
    // keeps whatever state it had.
    btnDescontoEspecial->setEnabled(!editando && btnDescontoEspecial->isEnabled());
    // Both discount fields are locked only when the BloqueardescontoPedidoNota preference is
    // exactly "1".
    const bool descontoLivre = franotasaidaitem::Preferencia(TPrefComercial::BloqueardescontoPedidoNota) != QLatin1String("1");
    vlrDescontox->setEnabled(descontoLivre);
    vlrDesconto->setEnabled(descontoLivre);
    TNotaSaida* nota = Nota();
    // The note's operation is read only when the note is open and has a row. Otherwise the
    // location panel stays hidden.
    TOperNota* operacao = nota && nota->Active() && !nota->IsEmpty() ? nota->GetOperNota() : nullptr;
    PnlEstqOrigDest->setVisible(TNotaSaidaAjusteHandle::ConfiguracaoLigada(QStringLiteral("UTILIZALOCALORIGDESTESTQ")) &&
                                operacao && !operacao->IsEmpty() &&
                                operacao->GetFieldAsBoolean(TOperNota::Transferencia));
}

void TfraNotaSaidaItem::dsDataChange()
{
    // With no current item, the unbound discount edit is emptied so it cannot show a stale value.
    if (!m_itens || !m_itens->Active() || m_itens->IsEmpty()) {
        vlrDesconto->clear();
        return;
    }
    TProduto* produto = m_itens->GetProduto();
    // Ticks the box only when a product row exists and the item's description text differs from
    // the product's.
    descricaoAlterada->setChecked(produto && !produto->IsEmpty() &&
                                  m_itens->GetFieldAsString(TItemPedidoNota::descricao) !=
                                      produto->GetFieldAsString(TProduto::descricao));
    // The unit discount is shown only for a non-zero unit price, as a double formatted by
    // FormatValue.
    if (!m_itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).IsZero())
        vlrDesconto->setText(FormatValue(m_itens->GetDescontoUnitario().ToDouble()));
    else
        vlrDesconto->clear();
    // Every data change queries the returns again, in addition to the tab-change refresh.
    AtualizaDevolucoes();
}

void TfraNotaSaidaItem::AtualizaDevolucoes()
{
    if (!m_itens || m_itens->IsEmpty())
        return;
    const int chave = m_itens->GetFieldAsInteger(TItemPedidoNota::pk_itemPedidoNota);
    // Items whose key is zero or negative keep the previous returns grid.
    if (chave <= 0)
        return;
    // The source is detached first, because replacing m_devolucoes destroys the old query while
    // the source still points at it.
    m_dsDevolucoes->SetDataSet(nullptr);
    m_devolucoes = TNotaSaidaFacade::SqlItensDevolvidos(chave).CriaQuery();
    m_devolucoes->Open();
    m_dsDevolucoes->SetDataSet(m_devolucoes.get());
}

void TfraNotaSaidaItem::tbsNotaItemLinkShow()
{
    AtualizaDevolucoes();
}

void TfraNotaSaidaItem::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
    // The frame's own checks run only when the base left trap set and items are attached.
    if (!trap || !m_itens)
        return;
    // Records (key, trimmed product) for every item. The bookmark restores the cursor afterwards.
    // FK_PRODUTOExit uses the list to spot repeated products.
    auto instantaneo = [this] {
        m_instantaneo.clear();
        m_itens->PushBookmark();
        for (m_itens->First(); !m_itens->Eof(); m_itens->Next())
            m_instantaneo.append({m_itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota),
                                  m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed()});
        m_itens->PopBookmark();
    };
    switch (operation) {
    case kxNavNovo:
        instantaneo();
        if (OnAntesAlterarItem)
            OnAntesAlterarItem();
        break;
    case kxNavEditar: {
        bool manuais = false;
        m_itens->PushBookmark();
        // Stops at the first item whose statusCalc is "R", meaning its taxes were typed by hand.
        for (m_itens->First(); !m_itens->Eof() && !manuais; m_itens->Next())
            manuais = m_itens->GetFieldAsString(TItemPedidoNota::statusCalc).trimmed() == QLatin1String("R");
        m_itens->PopBookmark();
        if (manuais &&
            Pergunta(QString::fromUtf8("Valor dos impostos foram alterados manualmente. Se alterar o ítem o sistema "
                                       "irá recalcular os impostos do mesmo, confirma ?")) == IDYES) {
            // The edited item's key is saved before LiberaImpostosManuais, and LocatePK puts the
            // cursor back on that item afterwards.
            const QVariant chave = m_itens->FieldOf(TItemPedidoNota::pk_itemPedidoNota)->Value();
            m_itens->LiberaImpostosManuais();
            m_itens->LocatePK(chave);
        }
        // The snapshot is taken after any tax release, so it reflects the items as they will be
        // edited.
        instantaneo();
        if (OnAntesAlterarItem)
            OnAntesAlterarItem();
        break;
    }
    case kxNavDeletar:
        // The base asked for the confirmation already.
        if (OnAntesAlterarItem)
            OnAntesAlterarItem();
        break;
    case kxNavGravar:
        if (m_itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).IsZero()) {
            // A zero unit price is saved only if the product's PERMITEVALORZERO is "1". If no
            // product row is found, the save is refused.
            const QVector<kxsql::TRow> permite =
                kxsql::Select(GetDefaultConnection(),
                              QStringLiteral("SELECT PERMITEVALORZERO FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                              {{QStringLiteral("P"), m_itens->GetFieldAsString(TItemPedidoNota::fk_produto)}});
            if (permite.isEmpty() || permite[0][0].toString().trimmed() != QLatin1String("1")) {
                Mensagem(QString::fromUtf8("Produto não permite Valor Unitário igual a zero!"));
                pgc->setCurrentIndex(0);
                vlrUnitarioIndice->setFocus();
                // After the message and the focus move, EKxAbort leaves the handler, so nothing
                // after the check runs.
                throw EKxAbort();
            }
        }
        break;
    default:
        break;
    }
}

void TfraNotaSaidaItem::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    if (!m_itens)
        return;
    if (operation == kxNavNovo) {
        const int origem = m_itens->IndexOfColumn(QStringLiteral("FK_LOCALESTQORIG"));
        const int destino = m_itens->IndexOfColumn(QStringLiteral("FK_LOCALESTQDEST"));
        // A new item takes the locations of the last saved item, but only while the panel shows
        // and both columns have positive indexes.
        if (!PnlEstqOrigDest->isHidden() && origem > 0 && destino > 0) {
            m_itens->SetFieldAsInteger(origem, m_localOrigem);
            m_itens->SetFieldAsInteger(destino, m_localDestino);
        }
        TNotaSaida* nota = Nota();
        // A missing CONSUMIDORFINAL column, or no note, counts as not a final consumer.
        const int colunaConsumidor = nota ? nota->IndexOfColumn(QStringLiteral("CONSUMIDORFINAL")) : 0;
        const bool consumidor =
            colunaConsumidor > 0 && nota->GetFieldAsString(colunaConsumidor).trimmed() == QLatin1String("1");
        // Every new item gets its consumption flag set. It is true only when the note is for a
        // final consumer and ConsumidorFinalItemConsumo is "1".
        m_itens->SetFieldAsBoolean(TItemPedidoNota::consumo,
                                   consumidor && franotasaidaitem::Preferencia(
                                                     TPrefComercial::ConsumidorFinalItemConsumo) == QLatin1String("1"));
    } else if (operation == kxNavGravar) {
        // The host is told first, then the saved item's locations are remembered for the next new
        // item.
        if (OnItemGravado)
            OnItemGravado();
        const int origem = m_itens->IndexOfColumn(QStringLiteral("FK_LOCALESTQORIG"));
        const int destino = m_itens->IndexOfColumn(QStringLiteral("FK_LOCALESTQDEST"));
        if (!PnlEstqOrigDest->isHidden() && origem > 0 && destino > 0) {
            m_localOrigem = m_itens->GetFieldAsInteger(origem);
            m_localDestino = m_itens->GetFieldAsInteger(destino);
        }
    }
}

// Returns false only when the user declines to add a product that is already on the note. Every
// other path returns true.
bool TfraNotaSaidaItem::FK_PRODUTOExit()
{
    if (!m_itens || !Editando())
        return true;
    const QString produto = m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed();
    if (produto.isEmpty())
        return true;
    if (franotasaidaitem::Preferencia(TPrefComercial::avisaItemRepPedVenda) == QLatin1String("1")) {
        const qint64 atual = m_itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
        // With snapshot {(10,"P1"),(11,"P2")}, typing P1 on item 11 asks the question once. Typing
        // P1 on item 10 asks nothing, because the current item's own row is skipped.
        for (const auto& linha : m_instantaneo) {
            if (linha.second != produto || linha.first == atual)
                continue;
            if (Pergunta(QString::fromUtf8("Este item já está cadastrado. Deseja adicioná-lo novamente?")) != IDYES) {
                FK_PRODUTO->setFocus();
                return false;
            }
            break;
        }
    }
    // Narrows the fiscal classification look-up to the chosen product. Its text matches the one
    // BeforeSearch builds.
    ldbFk_ClasFiscal->SetLocateWhere(QStringLiteral(" pk_produto = ") + franotasaidaitem::Aspas(produto));
    TNotaSaida* nota = Nota();
    TCliForGeneric* cliente = nota ? nota->GetCliFor() : nullptr;
    if (cliente && !cliente->IsEmpty()) {
        const int coluna = cliente->IndexOfColumn(QStringLiteral("FK_MACROCLIENTE"));
        const QString macro = coluna > 0 ? cliente->GetFieldAsString(coluna).trimmed() : QString();
        // A non-empty FK_MACROCLIENTE on the note's client overwrites the item's fiscal formula.
        if (!macro.isEmpty())
            m_itens->SetFieldAsString(TItemPedidoNota::fk_macro, macro);
    }
    return true;
}

void TfraNotaSaidaItem::vlrDescontoExit()
{
    if (!m_itens || !Editando())
        return;
    TKxDecimal valor(0, 2);
    // Text that fails to parse is applied as a zero discount with two decimals, not rejected.
    if (!TKxDecimal::TryParse(vlrDesconto->text(), &valor))
        valor = TKxDecimal(0, 2);
    m_itens->SetDescontoUnitario(valor);
}

void TfraNotaSaidaItem::FK_MacroBeforeSearch()
{
    if (!m_itens)
        return;
    // Macros are loaded before the filter is built. Without fiscal automation the list is empty,
    // so nothing is offered.
    m_itens->CarregaMacros();
    TAutomacaoFiscal* automacao = m_itens->GetAutomacaoFiscal();
    FK_Macro->SetLocateWhere(CondicaoMacros(automacao ? automacao->GetMacros() : QStringList()));
}

void TfraNotaSaidaItem::FK_OPERNOTABeforeSearch()
{
    if (!m_itens)
        return;
    // Works like the macro search, but for operations, whose keys must be integers.
    m_itens->CarregaOperacoes();
    TAutomacaoFiscal* automacao = m_itens->GetAutomacaoFiscal();
    FK_OPERNOTA->SetLocateWhere(CondicaoOperacoes(automacao ? automacao->GetOperacoes() : QStringList()));
}

void TfraNotaSaidaItem::Fk_OperFisicaBeforeSearch()
{
    QString condicao = QStringLiteral("ATIVO = '1'");
    TNotaSaida* nota = Nota();
    // Only active physical operations are offered. Unless OperFisicaCentralizada is on, they are
    // also limited to the note's company.
    if (!TNotaSaidaAjusteHandle::ConfiguracaoLigada(QStringLiteral("OperFisicaCentralizada")) && nota)
        condicao += QStringLiteral(" and  fk_empresas = '%1'").arg(nota->GetFieldAsInteger(TPedidoNota::fk_empresa));
    Fk_OperFisica->SetLocateWhere(condicao);
}

void TfraNotaSaidaItem::btEditDescriClick()
{
    if (!m_itens)
        return;
    Consumo->setFocus();
    QString descricao = m_itens->GetFieldAsString(TItemPedidoNota::descricao);
    QString reduzida = m_itens->GetFieldAsString(TItemPedidoNota::descricaoRed);
    // Both descriptions are written back only when the dialog returns true.
    if (EditaDescricaoProduto(descricao, reduzida, false)) {
        m_itens->SetFieldAsString(TItemPedidoNota::descricao, descricao);
        m_itens->SetFieldAsString(TItemPedidoNota::descricaoRed, reduzida);
    }
}

void TfraNotaSaidaItem::btnDescontoEspecialClick()
{
    // The special discount dialog works on the whole note, and only when items with a parent note
    // are set.
    if (TNotaSaida* nota = Nota())
        TFrmDescontoTotalNota::Executa(nota);
}
