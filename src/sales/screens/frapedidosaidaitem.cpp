/*
 * Builds and drives the item panel of an outgoing order: a grid of the order's items plus a tabbed
 * edit area whose editors are bound to the data source `ds`. The constructor lays out the widgets,
 * shows or hides them from the configuration and commercial preferences, and wires editor exit
 * events, look-up searches and buttons to the handlers below. SetItens must be called to attach
 * the item object, whose parent is taken as the order. After that, state and data changes on `ds`
 * keep enablement, the discount text and the specific code in step. Navigator hooks snapshot the
 * products before a new or edit to warn about repeated items, check PDV stock before a save, and
 * cancel reservations after a delete.
 */
#include "frapedidosaidaitem.h"

#include "frapedidocentrocusto.h"
#include "frapedidoitemprazoentrega.h"
#include "frapedidonotaimposto.h"
#include "frapedidonotalotes.h"
#include "frapedidonotarastreabilidade.h"
#include "frmbuscaimagensnnf.h"
#include "frmdescontototalnota.h"
#include "frmdescrprodedit.h"
#include "frminfoproduto.h"
#include "frminserirconjunto.h"
#include "frmitemnotaprodutoloteregistro.h"
#include "frmpedidosaidaitemarvore.h"
#include "itemframecomum.h"
#include "pedidosaidaitemdao.h"
#include "produtobufferhandle.h"

#include "automacaofiscal.h"
#include "config.h"
#include "empresa.h"
#include "estoque.h"
#include "hintmanager.h"
#include "itempedidosaida.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxeditnum.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxnumberutils.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "pedidosaida.h"
#include "prefcomercial.h"
#include "produto.h"
#include "reservaprodutohandle.h"
#include "runtimesession.h"
#include "session.h"
#include "tabelapreco.h"
#include "tabelaprecodao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frapedidosaidaitem {

using itemframecomum::Busca;
using itemframecomum::Edit;
using itemframecomum::Preferencia;

// Creates a push button whose Qt parent owns it and sets its object name from the Latin-1 name.
QPushButton* Botao(QWidget* pai, const char* nome, const QString& legenda)
{
    auto* botao = new QPushButton(legenda, pai);
    botao->setObjectName(QString::fromLatin1(nome));
    return botao;
}

// A preference counts as on only when its stored value is exactly "1"; "S", "T" or any other value
// is off here, unlike the looser `ligado` test in AplicaConfiguracoes.
bool Ligada(int coluna)
{
    return Preferencia(coluna) == QLatin1String("1");
}

// A product code pasted into a look-up condition only when it is made of the
// characters product codes are made of; otherwise nothing matches.
QString ProdutoNaCondicao(const QString& produto)
{
    // Compiled once and anchored at both ends, so every character must be in the set. For example
    // "AB-12" becomes 'AB-12', while a value with a quote or a comma gives an empty result, which
    // callers turn into a condition that matches nothing.
    static const QRegularExpression seguro(QStringLiteral("^[A-Za-z0-9 ._/-]*$"));
    return seguro.match(produto).hasMatch() ? QLatin1Char('\'') + produto + QLatin1Char('\'') : QString();
}

// Reads a dimension column straight from the product's internal dataset. The result is zero at
// scale 4 when there is no product, the product is empty, the column does not exist or it is null,
// so callers can multiply without checks.
TKxDecimal Medida(TProduto* produto, const char* coluna)
{
    TKxField* campo = produto && !produto->IsEmpty() ? produto->GetInternalDataSet()->FindField(QString::fromLatin1(coluna))
                                                     : nullptr;
    return campo && !campo->IsNull() ? campo->AsBCD() : TKxDecimal(0, 4);
}

// Wraps an action so no exception leaves the slot. EKxAbort is swallowed silently, as a deliberate
// cancel, and any other exception is shown through KxShowError.
template <class F>
auto Protegido(F acao)
{
    return [acao] {
        try {
            acao();
        } catch (const EKxAbort&) {
        } catch (...) {
            KxShowError(std::current_exception());
        }
    };
}

} // namespace frapedidosaidaitem

// Static default hooks, built once by an immediately called lambda. InserirConjunto forwards to
// the set dialog with the arguments reordered; btnInserirConjuntoClick does nothing when this hook
// is empty, so it can be replaced or cleared.
TfraPedidoSaidaItem::THooks TfraPedidoSaidaItem::Hooks = [] {
    THooks hooks;
    hooks.InserirConjunto = [](int tabPreco, qint64 cliente, QString& produto, TKxDecimal& quantidade,
                               TKxDecimal& valor) {
        return TFrmInserirConjunto::Executa(quantidade, valor, produto, tabPreco, cliente);
    };
    return hooks;
}();

// Builds every widget before AplicaConfiguracoes and the event wiring run, because both reach into
// the tabs and editors created here.
TfraPedidoSaidaItem::TfraPedidoSaidaItem(QWidget* owner)
    : TfraPadraoBusiness(owner)
    , m_buffer(std::make_unique<TProdutoBufferHandle>())
{
    using namespace frapedidosaidaitem;
    setObjectName(QStringLiteral("fraPedidoSaidaItem"));
    // Buttons beside the navigator.
    auto* barra = new QWidget(this);
    auto* linha = new QHBoxLayout(barra);
    linha->setContentsMargins(2, 2, 2, 2);
    Label1 = new QLabel(QStringLiteral("  Busca: "), barra);
    EdtBusca = new TKxEdit(barra);
    EdtBusca->setObjectName(QStringLiteral("EdtBusca"));
    btnDescontoEspecial = Botao(barra, "btnDescontoEspecial", QStringLiteral("Desc Especial"));
    btnRevervaItem = Botao(barra, "btnRevervaItem", QStringLiteral("Reservar Item"));
    pnlReserva = new QWidget(barra);
    pnlReserva->setObjectName(QStringLiteral("pnlReserva"));
    btnEstornaReserva = Botao(pnlReserva, "btnEstornaReserva", QStringLiteral("Estorna Reserva"));
    (new QHBoxLayout(pnlReserva))->addWidget(btnEstornaReserva);
    btnRegistro = Botao(barra, "btnRegistro", QStringLiteral("Registro"));
    btnPDF = Botao(barra, "btnPDF", QStringLiteral("Abrir PDF"));
    btnInserirConjunto = Botao(barra, "btnInserirConjunto", QStringLiteral("+ Conjunto"));
    btnInfoProd = Botao(barra, "btnInfoProd", QStringLiteral("Inf. Produto"));
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, EdtBusca, btnDescontoEspecial, btnRevervaItem, pnlReserva,
                                                      btnRegistro, btnPDF, btnInserirConjunto, btnInfoProd})
        linha->addWidget(w);
    linha->addStretch(1);
    // The bar is inserted right after the first item of the base frame's layout, but only when
    // that layout is a QVBoxLayout; otherwise it is left outside any layout.
    if (auto* principal = qobject_cast<QVBoxLayout*>(layout()))
        principal->insertWidget(1, barra);

    pnlEdit->setMinimumHeight(260);
    auto* painel = new QVBoxLayout(pnlEdit);
    painel->setContentsMargins(4, 4, 4, 4);
    pgc = new QTabWidget(pnlEdit);
    pgc->setObjectName(QStringLiteral("pgc"));
    painel->addWidget(pgc);

    tbsItem = new QWidget;
    tbsItem->setObjectName(QStringLiteral("tbsItem"));
    FK_PRODUTO = Busca(tbsItem, "FK_PRODUTO", QStringLiteral("Produto"), ds, "FK_PRODUTO", "View_FatProduto",
                       "Pk_Produto", "Descricao");
    // The product look-up lists only rows with PRODATIVO '1' and UsoConsumo '0'.
    FK_PRODUTO->SetLocateWhere(QStringLiteral("PRODATIVO='1' and UsoConsumo = '0'"));
    FK_PRODUTO->SetLocateDisplayField(QStringLiteral("DescricaoRed"));
    FK_PRODUTO->LocateListFields = QStringLiteral("DescricaoRed, CODIGOALTERNATIVO");
    descricaoAlterada = Edit(tbsItem, "descricaoAlterada", QStringLiteral("Descrição Alterada"), ds, "DESCRICAO");
    // The altered description cannot be typed into; it changes only through the btEditDescri
    // dialog.
    descricaoAlterada->setReadOnly(true);
    btEditDescri = Botao(tbsItem, "btEditDescri", QStringLiteral("(Editar Descrição)"));
    lbLicenca = Edit(tbsItem, "lbLicenca", QStringLiteral("Licença"), ds, "LICENCA");
    FK_ApropFinan = Busca(tbsItem, "FK_ApropFinan", QStringLiteral("Apropriação"), ds, "FK_APROPFINAN",
                          "FinApropFinan", "PK_APROPFINAN", "DESCRICAO");
    FK_UNIDADEFISICA = Busca(tbsItem, "FK_UNIDADEFISICA", QStringLiteral("Unidade"), ds, "FK_UNIDADEFISICA",
                             "FatUnidadeFisica", "PK_UNIDADEFISICA", "DESCRICAO");
    Consumo = new TKxDbCheckBox(tbsItem);
    Consumo->setObjectName(QStringLiteral("Consumo"));
    Consumo->setText(QStringLiteral("Item Consumo ?"));
    // The checkbox stores the strings "1" and "0" in CONSUMO rather than a boolean.
    Consumo->SetValueChecked(QStringLiteral("1"));
    Consumo->SetValueUnchecked(QStringLiteral("0"));
    Consumo->SetDataSource(ds);
    Consumo->SetDataField(QStringLiteral("CONSUMO"));
    agrupamento = new TKxDBComboBox(tbsItem);
    agrupamento->setObjectName(QStringLiteral("agrupamento"));
    agrupamento->SetCaption(QStringLiteral("Grupo de Impressão"));
    agrupamento->SetItems({QStringLiteral("Agrupamento padrão"), QStringLiteral("Grupo de produto (descrição grupo)"),
                           QStringLiteral("Grupo de produto (descrição do 1º item)")});
    // Keys pair with the captions by position, so a stored GRUPOIMPRESSAO of "2" shows the second
    // caption and "3" the third; no entry uses key "1".
    agrupamento->SetItemsKey({QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3")});
    agrupamento->SetDataSource(ds);
    agrupamento->SetDataField(QStringLiteral("GRUPOIMPRESSAO"));
    fk_os = Edit(tbsItem, "fk_os", QStringLiteral("OS"), ds, "FK_OS");
    QtdeCalc = Edit(tbsItem, "QtdeCalc", QStringLiteral("Quant. Base"), ds, "QTDECALC");
    largura = Edit(tbsItem, "largura", QStringLiteral("Largura"), ds, "LARGURA");
    altura = Edit(tbsItem, "altura", QStringLiteral("Altura"), ds, "ALTURA");
    comprimento = Edit(tbsItem, "comprimento", QStringLiteral("Comprimento"), ds, "COMPRIMENTO");
    btnArvoreItem = Botao(tbsItem, "btnArvoreItem", QStringLiteral("Árvore"));
    QTDPEDIDA = Edit(tbsItem, "QTDPEDIDA", QStringLiteral("Quantidade"), ds, "QUANTIDADE");
    vlrUnitarioIndice = Edit(tbsItem, "vlrUnitarioIndice", QStringLiteral("Valor Unitário"), ds, "VLRUNITARIOINDICE");
    totalBruto = Edit(tbsItem, "totalBruto", QStringLiteral("Total Bruto"), ds, "TOTALBRUTO");
    totalLiquido = Edit(tbsItem, "totalLiquido", QStringLiteral("Total Líquido"), ds, "TOTALLIQUIDO");
    vlrDescontox = Edit(tbsItem, "vlrDescontox", QStringLiteral("% Desconto"), ds, "PERCDESCONTO");
    // This editor is not bound to a field. dsDataChange writes the item's unit discount into it
    // and vlrDescontoExit reads it back, so the item object stays the single source of the value.
    vlrDesconto = new TKxEditNum(tbsItem);
    vlrDesconto->setObjectName(QStringLiteral("vlrDesconto"));
    vlrDesconto->SetCaption(QStringLiteral("Valor Desconto"));
    aliqIPI = Edit(tbsItem, "aliqIPI", QStringLiteral("Aliq. IPI"), ds, "ALIQIPI");
    aliqIcms = Edit(tbsItem, "aliqIcms", QStringLiteral("Aliq. ICMS"), ds, "ALIQICMS");
    // Totals and tax rates are computed values, so their editors are read-only.
    for (TKxDBEdit* leitura : {totalBruto, totalLiquido, aliqIPI, aliqIcms})
        leitura->setReadOnly(true);
    grpFiscal = new QWidget(tbsItem);
    grpFiscal->setObjectName(QStringLiteral("grpFiscal"));
    FK_Macro = Busca(grpFiscal, "FK_Macro", QStringLiteral("F.Fiscal"), ds, "FK_MACRO", "FatMacro", "PK_MACRO", "DESCRICAO");
    FK_OPERNOTA = Busca(grpFiscal, "FK_OPERNOTA", QStringLiteral("Operação"), ds, "FK_OPERNOTA", "FATOPERNOTA",
                        "PK_OPERNOTA", "DESCRICAO");
    Fk_OperFisica = Busca(grpFiscal, "Fk_OperFisica", QStringLiteral("Oper.Física"), ds, "FK_OPERFISICA",
                          "FATOPERFISICA", "PK_OPERFISICA", "DESCRICAO");
    ldbFk_ClasFiscal = Busca(grpFiscal, "ldbFk_ClasFiscal", QStringLiteral("Class. Fiscal"), ds, "FK_CLASFISCAL",
                             "View_ProdutoClassFiscal", "Pk_ClasFiscal", "Classificacao");
    auto* fiscal = new QHBoxLayout(grpFiscal);
    fiscal->setContentsMargins(0, 20, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{FK_Macro, FK_OPERNOTA, Fk_OperFisica, ldbFk_ClasFiscal})
        fiscal->addWidget(w);
    VlrManutencao = Edit(tbsItem, "VlrManutencao", QStringLiteral("Valor Manutenção"), ds, "VLRMANUTENCAO");
    Fk_CondicaoComercialStatus =
        Busca(tbsItem, "Fk_CondicaoComercialStatus", QStringLiteral("Status da Condição Comercial"), ds,
              "FK_CONDICAOCOMERCIALSTATUS", "allcondicaocomercialstatus", "PK_CONDICAOCOMERCIALSTATUS", "DESCRICAO");
    // Display-only; dsDataChange clears and refills it on every data change.
    edtCodigoEspecifico = new TKxEdit(tbsItem);
    edtCodigoEspecifico->setObjectName(QStringLiteral("edtCodigoEspecifico"));
    edtCodigoEspecifico->SetCaption(QStringLiteral("Código Específico"));
    edtCodigoEspecifico->setEnabled(false);
    // Six-column grid, rows 0 to 5; the product look-up spans three columns and the fiscal group
    // spans the whole bottom row.
    auto* grade = new QGridLayout(tbsItem);
    grade->setVerticalSpacing(22);
    grade->addWidget(FK_PRODUTO, 0, 0, 1, 3);
    grade->addWidget(descricaoAlterada, 0, 3, 1, 2);
    grade->addWidget(btEditDescri, 0, 5);
    grade->addWidget(lbLicenca, 1, 0);
    grade->addWidget(FK_ApropFinan, 1, 1);
    grade->addWidget(FK_UNIDADEFISICA, 1, 2);
    grade->addWidget(Consumo, 1, 3);
    grade->addWidget(agrupamento, 1, 4);
    grade->addWidget(fk_os, 1, 5);
    grade->addWidget(QtdeCalc, 2, 0);
    grade->addWidget(largura, 2, 1);
    grade->addWidget(altura, 2, 2);
    grade->addWidget(comprimento, 2, 3);
    grade->addWidget(btnArvoreItem, 2, 4);
    grade->addWidget(QTDPEDIDA, 3, 0);
    grade->addWidget(vlrUnitarioIndice, 3, 1);
    grade->addWidget(totalBruto, 3, 2);
    grade->addWidget(totalLiquido, 3, 3);
    grade->addWidget(vlrDescontox, 3, 4);
    grade->addWidget(vlrDesconto, 3, 5);
    grade->addWidget(aliqIPI, 4, 0);
    grade->addWidget(aliqIcms, 4, 1);
    grade->addWidget(VlrManutencao, 4, 2);
    grade->addWidget(Fk_CondicaoComercialStatus, 4, 3, 1, 2);
    grade->addWidget(edtCodigoEspecifico, 4, 5);
    grade->addWidget(grpFiscal, 5, 0, 1, 6);
    pgc->addTab(tbsItem, QStringLiteral("Item"));

    // Every extra tab gets a QVBoxLayout, which later code relies on when it adds frames and casts
    // the layout.
    auto aba = [this](const char* nome, const QString& legenda) {
        auto* pagina = new QWidget;
        pagina->setObjectName(QString::fromLatin1(nome));
        new QVBoxLayout(pagina);
        pgc->addTab(pagina, legenda);
        return pagina;
    };
    tbsProgramacao = aba("tbsProgramacao", QStringLiteral("Programação de Entrega"));
    // The delivery schedule, tax and traceability frames are always created, while the cost-centre
    // and lot frames are created only when AplicaConfiguracoes enables their tabs.
    fraPrazoEntrega = new TFraPedidoItemPrazoEntrega(tbsProgramacao);
    tbsProgramacao->layout()->addWidget(fraPrazoEntrega);
    tbsCentroCusto = aba("tbsCentroCusto", QStringLiteral("Centro de Custos"));
    tbsImpostos = aba("tbsImpostos", QStringLiteral("Impostos do Item"));
    fraImposto = new TfraPedidoNotaImposto(tbsImpostos);
    tbsImpostos->layout()->addWidget(fraImposto);
    tbsRastreabilidade = aba("tbsRastreabilidade", QStringLiteral("Rastreabilidade"));
    fraRastreabilidade = new TFraPedidoNotaRastreabilidade(tbsRastreabilidade);
    tbsRastreabilidade->layout()->addWidget(fraRastreabilidade);
    tbsFrete = aba("tbsFrete", QStringLiteral("Frete / Seguro / Outras / Item Ped"));
    EdtFrete = Edit(tbsFrete, "EdtFrete", QStringLiteral("Vlr. Frete"), ds, "VLRFRETE");
    LabelDBEdit2 = Edit(tbsFrete, "LabelDBEdit2", QStringLiteral("Vlr. Seguro"), ds, "VLRSEGURO");
    LabelDBEdit3 = Edit(tbsFrete, "LabelDBEdit3", QStringLiteral("Vlr. Outras Desp."), ds, "VLROUTRASDESP");
    LabelDBEdit1 = Edit(tbsFrete, "LabelDBEdit1", QStringLiteral("Num. Item Pedido Origem"), ds, "NUMITEMPED");
    for (TKxDBEdit* leitura : {EdtFrete, LabelDBEdit2, LabelDBEdit3})
        leitura->setReadOnly(true);
    auto* frete = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{EdtFrete, LabelDBEdit2, LabelDBEdit3, LabelDBEdit1})
        frete->addWidget(w);
    // The cast relies on `aba` having given the page a QVBoxLayout.
    qobject_cast<QVBoxLayout*>(tbsFrete->layout())->addLayout(frete);
    tbsLote = aba("tbsLote", QStringLiteral("Controle de Lote"));
    pnlRodape = new QWidget(pnlEdit);
    pnlRodape->setObjectName(QStringLiteral("pnlRodape"));
    painel->addWidget(pnlRodape);
    // Must run after all tabs exist: it looks tabs up with indexOf and adds lazily created frames
    // into their layouts.
    AplicaConfiguracoes();

    // Exit and search callbacks are not wrapped in Protegido, so an EKxAbort thrown by
    // FK_PRODUTOExit or QTDPEDIDAExit reaches whatever called the editor's OnExit.
    FK_PRODUTO->OnExit = [this](QWidget*) { FK_PRODUTOExit(); };
    QTDPEDIDA->OnEnter = [this](QWidget*) { QTDPEDIDAEnter(); };
    QTDPEDIDA->OnExit = [this](QWidget*) { QTDPEDIDAExit(); };
    vlrDesconto->OnExit = [this](QWidget*) { vlrDescontoExit(); };
    QtdeCalc->OnExit = [this](QWidget*) { QtdeCalcExit(); };
    altura->OnExit = [this](QWidget*) { alturaExit(); };
    FK_Macro->BeforeSearch = [this](QObject*) { FK_MacroBeforeSearch(); };
    FK_Macro->AfterSetField = [this](QObject*) { FK_MacroChange(); };
    FK_OPERNOTA->BeforeSearch = [this](QObject*) { FK_OPERNOTABeforeSearch(); };
    Fk_OperFisica->BeforeSearch = [this](QObject*) { Fk_OperFisicaBeforeSearch(); };
    ldbFk_ClasFiscal->BeforeSearch = [this](QObject*) { ldbFk_ClasFiscalBeforeSearch(); };
    // Slots are wrapped in Protegido so a cancel is silent and other errors are shown instead of
    // leaving the slot.
    connect(EdtBusca, &QLineEdit::returnPressed, this, Protegido([this] { EdtBuscaEnter(); }));
    connect(btEditDescri, &QPushButton::clicked, this, Protegido([this] { btEditDescriClick(); }));
    connect(btnRevervaItem, &QPushButton::clicked, this, Protegido([this] { btnRevervaItemClick(); }));
    connect(btnEstornaReserva, &QPushButton::clicked, this, Protegido([this] { btnEstornaReservaClick(); }));
    connect(btnRegistro, &QPushButton::clicked, this, Protegido([this] { btnRegistroClick(); }));
    connect(btnPDF, &QPushButton::clicked, this, Protegido([this] { btnPDFClick(); }));
    connect(btnInfoProd, &QPushButton::clicked, this, Protegido([this] { btnInfoProdClick(); }));
    connect(btnDescontoEspecial, &QPushButton::clicked, this, Protegido([this] { btnDescontoEspecialClick(); }));
    connect(btnInserirConjunto, &QPushButton::clicked, this, Protegido([this] { btnInserirConjuntoClick(); }));
    connect(btnArvoreItem, &QPushButton::clicked, this, Protegido([this] { btArvoreItemClick(); }));
    // Only switching to the tax tab does anything, and tbsImpostosShow decides whether totals are
    // recalculated.
    connect(pgc, &QTabWidget::currentChanged, this, [this](int pagina) {
        if (pgc->widget(pagina) == tbsImpostos)
            Protegido([this] { tbsImpostosShow(); })();
    });
    kxdbgItens->OnCellClick = [this](const TKxDbGridColumn&) { Protegido([this] { GridCellClick(); })(); };
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    ds->OnDataChange = [this](TKxDataSource*, TKxField* field) { dsDataChange(field); };
}

TfraPedidoSaidaItem::~TfraPedidoSaidaItem()
{
    // The base class is destroyed after this body, so the callbacks are cleared first; a state or
    // data change fired from there would otherwise call handlers on this half-destroyed frame.
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
}

// Returns the trimmed configuration value; an EKxError while reading gives an empty string, so
// every caller treats a failed read as "off".
QString TfraPedidoSaidaItem::Config(const QString& nome) const
{
    try {
        return GetConfigGeral()->GetValue(nome).toString().trimmed();
    } catch (const EKxError&) {
        return QString();
    }
}

void TfraPedidoSaidaItem::AplicaConfiguracoes()
{
    using namespace frapedidosaidaitem;
    // Looser test than Ligada: after upper-casing, "1", "S" and "T" all count as on, so "s" or "t"
    // also enable the option.
    auto ligado = [this](const char* nome) {
        const QString valor = Config(QString::fromLatin1(nome)).toUpper();
        return valor == QLatin1String("1") || valor == QLatin1String("S") || valor == QLatin1String("T");
    };
    // The reversal panel is hidden only when the preference is exactly "0"; any other value, even
    // an unknown one, shows it.
    pnlReserva->setVisible(Preferencia(TPrefComercial::ReservaProduto) != QLatin1String("0"));
    vlrUnitarioIndice->setEnabled(!Ligada(TPrefComercial::bloquearPrecoUnitarioPedVenda));
    const bool medidas = Ligada(TPrefComercial::PermitirAlterarMedidas);
    for (QWidget* w : std::initializer_list<QWidget*>{largura, altura, comprimento, btnArvoreItem})
        w->setVisible(medidas);
    // With measures enabled the OS field is relabelled as piece quantity, and it is then shown
    // whatever InformarOsNoItem says.
    if (medidas)
        fk_os->SetCaption(QStringLiteral("Qt. Peças"));
    fk_os->setVisible(medidas || ligado("InformarOsNoItem"));
    btnInserirConjunto->setVisible(Ligada(TPrefComercial::HabilitarAdicConjunto));
    lbLicenca->setVisible(Ligada(TPrefComercial::HabilitarCampoLicenca));
    // isVisibleTo(this) judges visibility relative to the frame, so it gives the right answer
    // before the frame itself is shown, when isVisible would still be false.
    if (lbLicenca->isVisibleTo(this))
        descricaoAlterada->setMaximumWidth(280);
    pgc->setTabVisible(pgc->indexOf(tbsProgramacao), Preferencia(TPrefComercial::prazoEntregaItem) != QLatin1String("0"));
    btEditDescri->setVisible(Config(QStringLiteral("EditarDescrProdPedidoNota")) == QLatin1String("1"));
    FK_ApropFinan->setVisible(ligado("InformarApropriacaoItem"));
    const bool centroCusto = ligado("CentroCustoItemPedidoVenda");
    pgc->setTabVisible(pgc->indexOf(tbsCentroCusto), centroCusto);
    // The frame is created once; if the option is later turned off, only the tab is hidden and the
    // frame stays.
    if (centroCusto && !fraCentroCusto) {
        fraCentroCusto = new TFraPedidoCentroCusto(tbsCentroCusto);
        tbsCentroCusto->layout()->addWidget(fraCentroCusto);
    }
    // The lot tab needs both lot registration and lots in the sales order set to "1".
    const bool lotes = Config(QStringLiteral("RegistroPorLote")) == QLatin1String("1") &&
                       Config(QStringLiteral("LOTENOPEDVENDA")) == QLatin1String("1");
    pgc->setTabVisible(pgc->indexOf(tbsLote), lotes);
    if (lotes && !fraLotes) {
        fraLotes = new TFraPedidoNotaLotes(tbsLote);
        tbsLote->layout()->addWidget(fraLotes);
    }
}

// The order is taken as the item object's parent, and its internal dataset is passed as the
// master. Sub-frames are wired only when both the items and the frame exist, so with null items
// the sub-frames keep their previous bindings. The lazily created frames must exist before this
// call to be wired.
void TfraPedidoSaidaItem::SetItens(TItemPedidoSaida* itens)
{
    m_itens = itens;
    auto* pedido = qobject_cast<TBusiness*>(itens ? itens->parent() : nullptr);
    SetBusiness(itens, pedido ? pedido->GetInternalDataSet() : nullptr);
    if (itens && fraCentroCusto) {
        fraCentroCusto->SetCentroCustos(itens->GetCentroCustos());
        fraCentroCusto->SetDataSetMestre(itens->GetInternalDataSet());
    }
    if (itens && fraPrazoEntrega) {
        fraPrazoEntrega->SetProgramacao(itens->GetProgramacaoEntrega());
        fraPrazoEntrega->SetDataSetMestre(itens->GetInternalDataSet());
    }
    if (fraImposto && itens) {
        fraImposto->SetImposto(itens->GetImposto());
        fraImposto->SetItem(itens);
    }
}

void TfraPedidoSaidaItem::SetDataSetMestre(TKxDataSet* dataSet)
{
    // Ignored until SetItens has stored an item object.
    if (m_itens)
        SetBusiness(m_itens, dataSet);
}

// Points the product buffer at the given document key before clearing it.
void TfraPedidoSaidaItem::LimpaBufferProduto(qint64 chave)
{
    m_buffer->SetDocumento(chave);
    m_buffer->Limpa();
}

// Sets up the item grid columns, as field, caption and width, after the base binds the business
// object.
void TfraPedidoSaidaItem::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    itemframecomum::ColunasItens(kxdbgItens, {
        {"NUMEROITEM", "Item", 40},       {"QUANTIDADE", "Qtde.", 70},         {"VLRUNITARIO", "Valor Unitário", 90},
        {"TOTALLIQUIDO", "Total Item", 90}, {"FK_PRODUTO", "Produto", 90},      {"DESCRICAO", "Descrição", 220},
        {"CODIGOALTERNATIVO", "Alternativo", 90}, {"FK_UNIDADEFISICA", "Unid.", 40}, {"QUANTFATURADA", "Qtd.Faturada", 80},
    });
    // Called directly because binding a new business does not necessarily fire a state change, and
    // enablement must match the new `ds` state.
    dsStateChange();
}

// Null when there are no items or their parent is not a TPedidoSaida.
TPedidoSaida* TfraPedidoSaidaItem::Pedido() const
{
    return m_itens ? qobject_cast<TPedidoSaida*>(m_itens->parent()) : nullptr;
}

bool TfraPedidoSaidaItem::Editando() const
{
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

// Reservation buttons work only in browse state, and the edit panel and grid are enabled in turn,
// so the grid cannot move the cursor during an edit. The discount preference is read again on
// every state change.
void TfraPedidoSaidaItem::dsStateChange()
{
    using namespace frapedidosaidaitem;
    const bool editando = Editando();
    btnRevervaItem->setEnabled(ds->State() == dsBrowse);
    btnEstornaReserva->setEnabled(ds->State() == dsBrowse);
    const bool descontoBloqueado = Ligada(TPrefComercial::BloqueardescontoPedidoNota);
    vlrDescontox->setEnabled(!descontoBloqueado);
    vlrDesconto->setEnabled(!descontoBloqueado);
    pnlEdit->setEnabled(editando);
    kxdbgItens->setEnabled(!editando);
    TPedidoSaida* pedido = Pedido();
    const bool pedidoEditando = pedido && pedido->IsEditing();
    btnInserirConjunto->setEnabled(pedidoEditando);
    btnArvoreItem->setEnabled(pedidoEditando && Ligada(TPrefComercial::PermitirAlterarMedidas));
}

void TfraPedidoSaidaItem::dsDataChange(TKxField* field)
{
    if (!m_itens || !m_itens->Active())
        return;
    // The item's totals follow what is typed, not only the save of the order:
    // the item works them out for a quantity or a discount, and here for a
    // unit price (typed, or converted from the index price).
    if (field && Editando() && !m_calculandoTotais) {
        if (field->FieldName().compare(QLatin1String("VLRUNITARIO"), Qt::CaseInsensitive) == 0) {
            m_calculandoTotais = true;
            try {
                m_itens->CalculaTotaisItem();
            } catch (...) {
                m_calculandoTotais = false;
                throw;
            }
            m_calculandoTotais = false;
        }
    }
    // Skipped while vlrDescontoExit is writing the discount, so the text being committed is not
    // overwritten mid-write; it is refreshed there afterwards.
    if (!m_atualizandoDesconto && !m_itens->IsEmpty())
        vlrDesconto->setText(FormatValue(m_itens->GetDescontoUnitario().ToDouble()));
    const QString mascara = Config(QStringLiteral("MascaraProduto"));
    // The mask is applied only when it changes; ";0;_" is appended to the configured mask, and
    // clearing the setting keeps the last mask applied.
    if (!mascara.isEmpty() && m_mascaraProduto != mascara) {
        m_mascaraProduto = mascara;
        FK_PRODUTO->ApplyEditMask(mascara + QStringLiteral(";0;_"));
    }
    // The specific code is looked up from the order's client and the current product; with no
    // order or an empty product the box stays empty.
    edtCodigoEspecifico->clear();
    TPedidoSaida* pedido = Pedido();
    const QString produto = m_itens->IsEmpty() ? QString() : m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed();
    if (pedido && !produto.isEmpty())
        edtCodigoEspecifico->setText(
            TPedidoSaidaItemDAO::CodigoEspecifico(pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor), produto));
}

void TfraPedidoSaidaItem::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
    // Does nothing when the base has already vetoed the operation or no items are attached.
    if (!trap || !m_itens)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        // Records a product code and primary key for every item, for VerificaItemRepetido. Walking
        // the items moves the cursor, so the current record is found again by primary key
        // afterwards.
        m_snapshot.clear();
        if (m_itens->Active()) {
            const QVariant atual = m_itens->PKValue();
            for (m_itens->First(); !m_itens->Eof(); m_itens->Next())
                m_snapshot.append({m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(),
                                   m_itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota)});
            m_itens->LocatePK(atual);
        }
        if (OnItemAlterando)
            OnItemAlterando();
        break;
    case kxNavDeletar:
        // The base asked "Confirma Exclusão?" already.
        if (OnItemAlterando)
            OnItemAlterando();
        break;
    case kxNavGravar:
        // A blank reduced description is filled from the full description before saving.
        if (m_itens->GetFieldAsString(TItemPedidoNota::descricaoRed).trimmed().isEmpty())
            m_itens->SetFieldAsString(TItemPedidoNota::descricaoRed, m_itens->GetFieldAsString(TItemPedidoNota::descricao));
        // With a PDV quote, a save is vetoed when the stock check refuses it.
        if (OrcamentoPDV && !VerificaSaldoPDV(true))
            trap = false;
        break;
    default:
        break;
    }
}

void TfraPedidoSaidaItem::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    using namespace frapedidosaidaitem;
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    if (!m_itens)
        return;
    // A new item opens on the Item tab with the consumption flag set from the order.
    if (operation == kxNavNovo) {
        pgc->setCurrentWidget(tbsItem);
        TPedidoSaida* pedido = Pedido();
        // For example, an order with ConsumidorFinal "1" and ConsumidorFinalItemConsumo on gives
        // CONSUMO "1"; any other combination gives "0".
        const bool consumo = pedido && pedido->GetFieldAsString(TPedidoNota::ConsumidorFinal).trimmed() == QLatin1String("1") &&
                             Ligada(TPrefComercial::ConsumidorFinalItemConsumo);
        m_itens->SetFieldAsString(TItemPedidoNota::consumo, consumo ? QStringLiteral("1") : QStringLiteral("0"));
        if (FK_PRODUTO->isVisible() && FK_PRODUTO->isEnabled())
            FK_PRODUTO->setFocus();
    } else if (operation == kxNavDeletar) {
        // A deleted item has its stock reservation cancelled.
        TReservaProdutoHandle::CancelaReservaItemPedido(m_itens);
    } else if (operation == kxNavGravar && OnItemGravado) {
        OnItemGravado();
    }
}

// Returns true, allowing the product, when the warning preference is off, no items are attached,
// or the user answers yes. An entry with the same product but this item's own key is skipped, so
// editing an item without changing its product never asks. Only items that existed when the
// snapshot was taken at New or Edit are compared.
bool TfraPedidoSaidaItem::VerificaItemRepetido()
{
    if (!m_itens || !frapedidosaidaitem::Ligada(TPrefComercial::avisaItemRepPedVenda))
        return true;
    const QString produto = m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed();
    const qint64 atual = m_itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    for (const auto& [outro, chave] : m_snapshot) {
        if (outro == produto && chave != atual)
            return Pergunta(QStringLiteral("Este item já está cadastrado. Deseja adicioná-lo novamente?")) == IDYES;
    }
    return true;
}

void TfraPedidoSaidaItem::FK_PRODUTOExit()
{
    // Runs only while the item is being edited or inserted.
    if (!m_itens || !Editando())
        return;
    // On refusal the Item tab and product editor get focus back, and EKxAbort cancels the exit.
    if (!VerificaItemRepetido()) {
        if (FK_PRODUTO->isEnabled()) {
            pgc->setCurrentWidget(tbsItem);
            FK_PRODUTO->setFocus();
        }
        throw EKxAbort();
    }
    TProduto* produto = m_itens->GetProduto();
    // The stock hint is built only when enabled and the item already has a fiscal classification,
    // which is used here as a sign that the product was loaded.
    if (Config(QStringLiteral("MostrarHintQtdEstoque")) == QLatin1String("1") &&
        !m_itens->GetFieldAsString(TItemPedidoNota::fk_clasFiscal).trimmed().isEmpty()) {
        QString saldos;
        TEstoque::SaldosPorLocal(m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(), true, saldos);
        // The hint shows the product's last purchase price, or 0 when there is no product, then
        // the stock balances per location. It is kept in m_hint for QTDPEDIDAEnter.
        m_hint = QStringLiteral("Último preço de Compra: ") +
                 FormatValue(produto && !produto->IsEmpty() ? produto->GetFieldAsDecimal(TProduto::precoCompra).ToDouble() : 0.0) +
                 QStringLiteral("\r\n") + saldos;
        GetHintManager()->ShowHint(m_hint, ToolNavigator, 400);
    }
    // Dimensions are copied from the product only while Altura is still zero, so values already
    // typed or taken from an earlier product are kept.
    if (m_itens->GetFieldAsDecimal(TItemPedidoNota::Altura).IsZero()) {
        m_itens->SetFieldDecimal(TItemPedidoNota::Altura, frapedidosaidaitem::Medida(produto, "ALTURA"));
        m_itens->SetFieldDecimal(TItemPedidoNota::Largura, frapedidosaidaitem::Medida(produto, "LARGURA"));
        m_itens->SetFieldDecimal(TItemPedidoNota::Comprimento, frapedidosaidaitem::Medida(produto, "COMPRIMENTO"));
    }
}

void TfraPedidoSaidaItem::QTDPEDIDAEnter()
{
    // Re-shows the hint from the last product exit as a fixed hint while quantity is typed.
    if (Config(QStringLiteral("MostrarHintQtdEstoque")) == QLatin1String("1") && !m_hint.isEmpty())
        GetHintManager()->ShowFixedHint(m_hint, ToolNavigator, 400);
}

void TfraPedidoSaidaItem::QTDPEDIDAExit()
{
    if (Config(QStringLiteral("MostrarHintQtdEstoque")) == QLatin1String("1"))
        GetHintManager()->HideHints();
    // With a PDV quote, leaving quantity is aborted when stock refuses it.
    if (OrcamentoPDV && Editando() && !VerificaSaldoPDV(false))
        throw EKxAbort();
}

// Compares the item quantity with the stock available for its physical operation, today's date
// from the connection and its unit. Returns false only when the quantity is greater and
// PermitirQtdNegOrcPDV is not "1"; otherwise it may warn but returns true. For example, quantity 5
// with 3 available and the setting off gives a message and false; with the setting "1" the message
// is shown and true is returned.
bool TfraPedidoSaidaItem::VerificaSaldoPDV(bool gravando)
{
    const QString produto = m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed();
    const TKxDecimal disponivel =
        TEstoque::SaldoDisponivelOperacao(produto, m_itens->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica),
                                          GetDefaultConnection()->DATE(), m_itens->GetUnidadeFisica());
    // An equal quantity passes; only a strictly greater one is checked further.
    if (!(m_itens->GetFieldAsDecimal(TItemPedidoNota::quantidade) > disponivel))
        return true;
    if (Config(QStringLiteral("PermitirQtdNegOrcPDV")) != QLatin1String("1")) {
        Mensagem(QStringLiteral("O Produto: [") + produto + QStringLiteral("] está Sem Saldo!\n\rImpossível Continuar!"));
        return false;
    }
    Mensagem(QStringLiteral("O Produto: [") + produto +
             (gravando ? QStringLiteral("] está Sem Saldo!") : QStringLiteral("] está sem saldo!")));
    return true;
}

void TfraPedidoSaidaItem::vlrDescontoExit()
{
    if (!m_itens || !Editando())
        return;
    // Text that does not parse as a number is treated as a zero discount.
    double valor = 0;
    if (!KxTryStrToFloat(vlrDesconto->text(), &valor))
        valor = 0;
    // m_atualizandoDesconto stops dsDataChange from rewriting the editor during the write, and is
    // reset before any exception is rethrown.
    m_atualizandoDesconto = true;
    try {
        m_itens->SetDescontoUnitario(TKxDecimal::FromDouble(valor, 6));
    } catch (...) {
        m_atualizandoDesconto = false;
        throw;
    }
    m_atualizandoDesconto = false;
    // Shows the value the item actually stored, which may differ from what was typed after its own
    // processing.
    vlrDesconto->setText(FormatValue(m_itens->GetDescontoUnitario().ToDouble()));
}

// Sets quantity to base quantity times height times width of the product, and also times length
// when length is positive. For example, base 2, height 0.5, width 3 gives 3; with length 4 it
// gives 12. A zero height or width gives a zero quantity. The result is rescaled to 4 places and
// then rounded.
void TfraPedidoSaidaItem::QtdeCalcExit()
{
    if (!m_itens || !Editando())
        return;
    TProduto* produto = m_itens->GetProduto();
    using frapedidosaidaitem::Medida;
    TKxDecimal quantidade = m_itens->GetFieldAsDecimal(TItemPedidoNota::QtdeCalc) * Medida(produto, "ALTURA") *
                            Medida(produto, "LARGURA");
    const TKxDecimal comp = Medida(produto, "COMPRIMENTO");
    if (comp > TKxDecimal(0, 4))
        quantidade = quantidade * comp;
    m_itens->SetFieldDecimal(TItemPedidoNota::quantidade, RoundQuantity(quantidade.Rescaled(4)));
}

void TfraPedidoSaidaItem::alturaExit()
{
    // Only leaving height recalculates the table price; width and length exits do not.
    if (m_itens && Editando())
        m_itens->CalculaPrecoTabela();
}

void TfraPedidoSaidaItem::FK_MacroChange()
{
    // A change of fiscal macro recalculates the table price only when RecalculaValorUnitario is
    // on.
    if (m_itens && Editando() && frapedidosaidaitem::Ligada(TPrefComercial::RecalculaValorUnitario))
        m_itens->CalculaPrecoTabela();
}

// Limits the macro look-up to the macros the fiscal automation allows for this item. Each code is
// quoted through ProdutoNaCondicao and codes it rejects are dropped; with none left, "0<>0" lists
// nothing.
void TfraPedidoSaidaItem::FK_MacroBeforeSearch()
{
    if (!m_itens)
        return;
    m_itens->CarregaMacros();
    QStringList chaves;
    for (const QString& macro : m_itens->GetAutomacaoFiscal()->GetMacros()) {
        const QString chave = frapedidosaidaitem::ProdutoNaCondicao(macro.trimmed());
        if (!chave.isEmpty())
            chaves << chave;
    }
    FK_Macro->SetLocateWhere(chaves.isEmpty() ? QStringLiteral("0<>0")
                                              : QStringLiteral("PK_MACRO IN (") + chaves.join(QLatin1Char(',')) +
                                                    QStringLiteral(") "));
}

// Limits the operation look-up to the operations the fiscal automation allows. Only entries that
// parse as integers are kept, written back by QString::number, so " 0012 " becomes 12; with none,
// "0<>0" lists nothing.
void TfraPedidoSaidaItem::FK_OPERNOTABeforeSearch()
{
    if (!m_itens)
        return;
    m_itens->CarregaOperacoes();
    QStringList chaves;
    for (const QString& operacao : m_itens->GetAutomacaoFiscal()->GetOperacoes()) {
        bool inteiro = false;
        const qint64 chave = operacao.trimmed().toLongLong(&inteiro);
        if (inteiro)
            chaves << QString::number(chave);
    }
    FK_OPERNOTA->SetLocateWhere(chaves.isEmpty() ? QStringLiteral("0<>0")
                                                 : QStringLiteral("pk_OperNota in (") + chaves.join(QLatin1Char(',')) +
                                                       QStringLiteral(") "));
}

void TfraPedidoSaidaItem::Fk_OperFisicaBeforeSearch()
{
    TPedidoSaida* pedido = Pedido();
    // With centralized physical operations, or no order, every active operation is listed;
    // otherwise only those of the order's company.
    if (Config(QStringLiteral("OperFisicaCentralizada")) == QLatin1String("1") || !pedido)
        Fk_OperFisica->SetLocateWhere(QStringLiteral(" ATIVO = '1'"));
    else
        Fk_OperFisica->SetLocateWhere(QStringLiteral("ATIVO = '1' AND FK_EMPRESAS = %1")
                                          .arg(pedido->GetFieldAsInteger(TPedidoNota::fk_empresa)));
}

void TfraPedidoSaidaItem::ldbFk_ClasFiscalBeforeSearch()
{
    if (!m_itens)
        return;
    const QString produto =
        frapedidosaidaitem::ProdutoNaCondicao(m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed());
    // Only the classification of the item's current product is listed; a product code that cannot
    // be quoted lists nothing.
    ldbFk_ClasFiscal->SetLocateWhere(produto.isEmpty() ? QStringLiteral("0<>0") : QStringLiteral(" PK_PRODUTO = ") + produto);
}

// Moves the item cursor to an item whose product code matches the typed text, case-insensitive and
// as a partial key; blank text or inactive items do nothing.
void TfraPedidoSaidaItem::EdtBuscaEnter()
{
    const QString texto = EdtBusca->text().trimmed();
    if (texto.isEmpty() || !m_itens || !m_itens->Active())
        return;
    TKxDataSet* dados = m_itens->GetInternalDataSet();
    if (!dados->Locate(QStringLiteral("FK_PRODUTO"), texto, loCaseInsensitive | loPartialKey))
        Mensagem(QStringLiteral("Não existe item com esse Código de Produto."));
}

void TfraPedidoSaidaItem::btEditDescriClick()
{
    if (!m_itens || !Editando())
        return;
    // Focus is moved to the Consumo checkbox before the description dialog opens.
    Consumo->setFocus();
    QString descricao = m_itens->GetFieldAsString(TItemPedidoNota::descricao);
    QString reduzida = m_itens->GetFieldAsString(TItemPedidoNota::descricaoRed);
    // Both descriptions are written back only when the dialog confirms.
    if (!EditaDescricaoProduto(descricao, reduzida, false))
        return;
    m_itens->SetFieldAsString(TItemPedidoNota::descricao, descricao);
    m_itens->SetFieldAsString(TItemPedidoNota::descricaoRed, reduzida);
}

// Looks up whether a reservation already existed before reserving, so the message reflects the
// state prior to this click. The reservation is made inside a transaction that is committed right
// after.
void TfraPedidoSaidaItem::btnRevervaItemClick()
{
    if (!m_itens || !m_itens->Active() || m_itens->IsEmpty())
        return;
    // The stock location comes from the item's physical operation with "S" passed as the second
    // argument.
    const int local = TEstoque::LocalEstoqueOperacao(m_itens->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica),
                                                     QStringLiteral("S"), nullptr,
                                                     m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed());
    const bool existia = TPedidoSaidaItemDAO::ExisteReserva(m_itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota),
                                                            m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(),
                                                            local);
    TKxTransacao transacao;
    TReservaProdutoHandle::ReservaItemPedido(m_itens);
    transacao.Commit();
    if (existia)
        Mensagem(QStringLiteral("Produto já reservado."));
}

void TfraPedidoSaidaItem::btnEstornaReservaClick()
{
    if (!m_itens || !m_itens->Active() || m_itens->IsEmpty())
        return;
    // Cancels the current item's reservation inside its own committed transaction.
    TKxTransacao transacao;
    TReservaProdutoHandle::CancelaReservaItemPedido(m_itens);
    transacao.Commit();
}

void TfraPedidoSaidaItem::btnRegistroClick()
{
    TPedidoSaida* pedido = Pedido();
    if (!m_itens || !pedido || m_itens->IsEmpty())
        return;
    // Opens the lot registration for the current item with order, client, quantity and order
    // status, passing "2" as the last argument.
    TfrmItemNotaProdutoLoteRegistro::Executa(
        m_itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota),
        m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(), m_itens->GetGrupoProduto(),
        pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor), m_itens->GetFieldAsDecimal(TItemPedidoNota::quantidade),
        pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota), pedido->GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus),
        QStringLiteral("2"));
}

void TfraPedidoSaidaItem::btnPDFClick()
{
    TPedidoSaida* pedido = Pedido();
    // Uses the text in the product editor, not the item field, together with the order key and
    // "P".
    if (pedido)
        TfrmBuscaImagensNNF::Executa(FK_PRODUTO->text().trimmed(), pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota),
                                     QStringLiteral("P"));
}

void TfraPedidoSaidaItem::btnInfoProdClick()
{
    TFrmInfoProduto::Executa(FK_PRODUTO->text().trimmed());
}

void TfraPedidoSaidaItem::btnDescontoEspecialClick()
{
    if (TPedidoSaida* pedido = Pedido())
        TFrmDescontoTotalNota::Executa(pedido);
}

void TfraPedidoSaidaItem::btArvoreItemClick()
{
    if (!m_itens || m_itens->IsEmpty())
        return;
    // The tree dialog returns a value only when confirmed; the item is then put in edit mode if
    // needed and the index unit price is set.
    const std::optional<TKxDecimal> valor = TFrmPedidoSaidaItemArvore::Executa(
        m_itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota),
        m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(),
        m_itens->GetFieldAsDecimal(TItemPedidoNota::Largura), m_itens->GetFieldAsDecimal(TItemPedidoNota::Comprimento),
        m_itens->GetFieldAsDecimal(TItemPedidoNota::Altura));
    if (valor) {
        if (!Editando())
            m_itens->Edit();
        m_itens->SetFieldDecimal(TItemPedido::vlrUnitarioIndice, *valor);
    }
}

// Inserts each component of a chosen set as its own saved item. Quantity is component quantity
// times set quantity, for example 2 × 3 = 6. A fixed-value component gets its price from the
// order's price table and that price is taken off the remaining set value; any other component
// gets whatever value remains when it is reached. For set value 100 with A fixed at 30 then B, A
// gets 30 and B 70; with B listed first, B gets 100.
void TfraPedidoSaidaItem::btnInserirConjuntoClick()
{
    TPedidoSaida* pedido = Pedido();
    if (!pedido || !m_itens || !Hooks.InserirConjunto)
        return;
    QString conjunto;
    TKxDecimal quantidade(0, 4);
    TKxDecimal valor(0, 4);
    const int tabela = pedido->GetFieldAsInteger(TPedidoSaida::fk_tabPreco);
    const qint64 cliente = pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    if (!Hooks.InserirConjunto(tabela, cliente, conjunto, quantidade, valor))
        return;
    for (const TPedidoSaidaItemDAO::TComponente& componente : TPedidoSaidaItemDAO::ComponentesConjunto(conjunto)) {
        const TKxDecimal qtd = componente.Quantidade * quantidade;
        TKxDecimal preco = valor;
        if (componente.ValorFixo) {
            preco = TTabelaPrecoDAO::GetPrecoVenda(pedido->GetTabelaPreco(), int(cliente), componente.Produto, qtd);
            // A fixed-value component without a price stops the loop with an error; components
            // before it have already been saved by InsereComponente.
            if (preco.IsZero())
                throw EKxError(QStringLiteral("-Item de VALOR FIXO sem valor definido na Lista de preço escolhida!"));
            valor = valor - preco;
        }
        InsereComponente(componente.Produto, qtd, preco, conjunto);
    }
}

// Drives the navigator as a user would: New, set the product, run the product exit checks, fill
// quantity and prices, then Save. If the product checks throw, the new record is cancelled before
// rethrowing. The index price is rounded with RoundQuantity while the unit price is stored as
// given, and the reduced description is set to the set code.
void TfraPedidoSaidaItem::InsereComponente(const QString& componente, const TKxDecimal& quantidade,
                                           const TKxDecimal& preco, const QString& conjunto)
{
    ToolNavigator->ButtonClick(nbNovo);
    m_itens->SetFieldAsString(TItemPedidoNota::fk_produto, componente);
    try {
        FK_PRODUTOExit();
    } catch (...) {
        ToolNavigator->ButtonClick(nbCancelar);
        throw;
    }
    m_itens->SetFieldDecimal(TItemPedidoNota::quantidade, RoundQuantity(quantidade));
    m_itens->SetFieldDecimal(TItemPedido::vlrUnitarioIndice, RoundQuantity(preco));
    m_itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, preco);
    m_itens->SetFieldAsString(TItemPedidoNota::descricaoRed, conjunto);
    ToolNavigator->ButtonClick(nbGravar);
    // Posts directly if the navigator's save left the item still in edit.
    if (m_itens->IsEditing())
        m_itens->Post();
}

void TfraPedidoSaidaItem::tbsImpostosShow()
{
    TPedidoSaida* pedido = Pedido();
    // Recalculates order totals before the tax tab shows, but only while editing, when online
    // calculation is off and outside a PDV quote.
    if (pedido && Editando() && !frapedidosaidaitem::Ligada(TPrefComercial::calculoOnLinePedidoNota) && !OrcamentoPDV)
        pedido->CalculaTotais();
}

// Reloads traceability for the current order, and lots for the current item's product when the lot
// frame exists.
void TfraPedidoSaidaItem::GridCellClick()
{
    TPedidoSaida* pedido = Pedido();
    if (!pedido || !pedido->Active() || pedido->IsEmpty())
        return;
    const qint64 chave = pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    fraRastreabilidade->CarregaPedido(chave);
    if (fraLotes && m_itens && !m_itens->IsEmpty())
        fraLotes->CarregaLotes(chave, m_itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed());
}
