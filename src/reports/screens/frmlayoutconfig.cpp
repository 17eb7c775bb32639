/*
 * Edits the print layout of a TGRQuery. A tabbed side panel sits beside a TGRQueryMasterBand
 * design surface. The side panel holds a checkable band/break tree, a column tree, other objects,
 * calculated fields and a property grid. On the first show, Setup loads the layout XML from the
 * buffer, fills the lists and runs ApplyBandStates, which creates or deletes bands to match the
 * tree's checks. The surface reports band and panel events through OnBandChange and OnPanelChange,
 * which keep the cbControls combo, the tree and the grid in step. The flags m_filling and
 * m_applying stop programmatic updates from re-entering those handlers. OK writes the surface back
 * to the buffer as XML.
 */
#include "frmlayoutconfig.h"

#include "checktreeview.h"
#include "grfradbtree.h"
#include "grfraequation.h"

#include "grband.h"
#include "grfrmfunceditor.h"
#include "grmasterband.h"
#include "grmetacolumninfo.h"
#include "grnodeinfo.h"
#include "grobjecttree.h"
#include "grpublishedprops.h"
#include "grquery.h"
#include "grreportpanel.h"
#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxwaitsink.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// "Equação" on the query's category.
TfrmLayoutConfig::TEquationEditor TfrmLayoutConfig::EquationEditor = [](QWidget* owner, TGRQuery* query,
                                                                        QString& name, QString& equation) {
    // Default editor for calculated fields, kept in a static that may be replaced or cleared;
    // UpdateCFButtons and EditCalcField check it. It returns false on cancel and leaves name and
    // equation untouched. On accept it writes both out-parameters.
    TGRFrmEquation form(owner);
    form.SetCategory(query->Categorie());
    // Existing values are passed in only when editing, that is, when either of them is non-empty.
    if (!equation.isEmpty() || !name.isEmpty())
        form.SetEquation(equation, name);
    if (form.exec() == QDialog::Rejected)
        return false;
    equation = form.GetEquation();
    name = form.edName->text();
    return true;
};

namespace {

// Two roles hold raw pointers in items. kLcBandInfoRole holds a TGRBreakBandInfo* on band tree
// nodes. kLcDataRole holds a TGRQueryParam* on parameter nodes or a TGRQueryColumn* on
// calculated-field items.
constexpr int kLcBandInfoRole = Qt::UserRole + 1;
constexpr int kLcDataRole = Qt::UserRole + 2;

// Each macro caption becomes the text of the macro panel dropped from it.
const QStringList kLcMacros{QStringLiteral("[Página]"),          QStringLiteral("[Data]"),
                          QStringLiteral("[Hora]"),            QStringLiteral("[Data e Hora]"),
                          QStringLiteral("[Usuário]"),         QStringLiteral("[Empresa Selecionada]"),
                          QStringLiteral("[Titulo do Relatório]"), QStringLiteral("[Nome do Layout]")};

// Property rows with these names get a "..." button, and EditRow handles them instead of inline
// editing.
bool LcEllipsisRow(const QString& name)
{
    return name == QLatin1String("Texto") || name == QLatin1String("Funcao") || name == QLatin1String("Arquivo") ||
           name == QLatin1String("Imprimir Se");
}

// The first matching class wins. Any other panel class is reported as "Label".
QString LcKindName(const TGRCustomReportPanel* panel)
{
    if (qobject_cast<const TGRQueryColumnPanel*>(panel))
        return QStringLiteral("Campo");
    if (qobject_cast<const TGRReportMacroPanel*>(panel))
        return QStringLiteral("Macro");
    if (qobject_cast<const TGRReportImagePanel*>(panel))
        return QStringLiteral("Imagem");
    if (qobject_cast<const TGRReportParamPanel*>(panel))
        return QStringLiteral("Parâmetro");
    return QStringLiteral("Label");
}

void* LcPtr(const QTreeWidgetItem* item)
{
    // A null item yields a null pointer rather than a lookup.
    return item ? item->data(0, kLcDataRole).value<void*>() : nullptr;
}

} // namespace

TfrmLayoutConfig::TfrmLayoutConfig(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmLayoutConfig"));
    setWindowTitle(QStringLiteral("Configuração de layout de impressão"));
    auto* main = new QVBoxLayout(this);
    auto* toolbar = new QHBoxLayout;
    btnDel = new QToolButton(this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnDel->setText(QStringLiteral("Excluir"));
    btnDel->setToolTip(QStringLiteral("Clique para excluir um objeto (Campo, Macro, Label, etc...)."));
    btnDel->setEnabled(false);
    btnPageProp = new QToolButton(this);
    btnPageProp->setObjectName(QStringLiteral("btnPageProp"));
    btnPageProp->setText(QStringLiteral("Página"));
    btnPageProp->setToolTip(QStringLiteral("Propriedades da página"));
    toolbar->addWidget(btnDel);
    toolbar->addWidget(btnPageProp);
    toolbar->addStretch();
    main->addLayout(toolbar);

    auto* splitter = new QSplitter(this);
    auto* left = new QTabWidget(splitter);
    BandsTree = new TCheckTreeView(left);
    BandsTree->setObjectName(QStringLiteral("BandsTree"));
    BandsTree->setHeaderHidden(true);
    left->addTab(BandsTree, QStringLiteral("Bandas x Quebras"));
    TreeCols = new QTreeWidget(left);
    TreeCols->setObjectName(QStringLiteral("TreeCols"));
    TreeCols->setHeaderHidden(true);
    TreeCols->setDragEnabled(true);
    left->addTab(TreeCols, QStringLiteral("Colunas"));
    objList = new QTreeWidget(left);
    objList->setObjectName(QStringLiteral("objList"));
    objList->setHeaderHidden(true);
    objList->setDragEnabled(true);
    left->addTab(objList, QStringLiteral("Outros objetos"));
    auto* cfPage = new QWidget(left);
    auto* cfLayout = new QVBoxLayout(cfPage);
    CalcFields = new QListWidget(cfPage);
    CalcFields->setObjectName(QStringLiteral("CalcFields"));
    CalcFields->setSortingEnabled(true);
    CalcFields->setDragEnabled(true);
    cfLayout->addWidget(CalcFields, 1);
    auto* cfButtons = new QHBoxLayout;
    btnAddCF = new QPushButton(QStringLiteral("&Adicionar"), cfPage);
    btnEditCF = new QPushButton(QStringLiteral("&Editar"), cfPage);
    btnExcCF = new QPushButton(QStringLiteral("&Remover"), cfPage);
    for (QPushButton* b : {btnAddCF, btnEditCF, btnExcCF})
        cfButtons->addWidget(b);
    cfLayout->addLayout(cfButtons);
    left->addTab(cfPage, QStringLiteral("Campos Calculados"));
    auto* propPage = new QWidget(left);
    auto* propLayout = new QVBoxLayout(propPage);
    cbControls = new QComboBox(propPage);
    cbControls->setObjectName(QStringLiteral("cbControls"));
    cbControls->setMaxVisibleItems(16);
    PropsValues = new QTableWidget(0, 2, propPage);
    PropsValues->setObjectName(QStringLiteral("PropsValues"));
    PropsValues->setHorizontalHeaderLabels({QStringLiteral("Propriedade"), QStringLiteral("Valor")});
    PropsValues->verticalHeader()->hide();
    PropsValues->horizontalHeader()->setStretchLastSection(true);
    propLayout->addWidget(cbControls);
    propLayout->addWidget(PropsValues, 1);
    left->addTab(propPage, QStringLiteral("Propriedades"));

    ScrollBox = new QScrollArea(splitter);
    auto* surface = new QWidget;
    // The design surface has a fixed size inside the scroll area; the master band is drawn on it.
    surface->resize(900, 1300);
    ScrollBox->setWidget(surface);
    Layout = new TGRQueryMasterBand(surface);
    Layout->setObjectName(QStringLiteral("Layout"));
    Layout->SetParentWidget(surface);
    // The page is measured in character cells: 72 columns of 10 px and 66 lines of 16 px.
    Layout->SetPixelsPerLine(16);
    Layout->SetPixelsPerCol(10);
    Layout->SetLines(66);
    Layout->SetCols(72);
    Layout->SetShowDots(true);
    Layout->SetDotColor(8421504);
    Layout->SetRules(rpBoth);
    Layout->SetRuleSpaceColor(128);
    Layout->SetRuleIntervalColor(255);
    Layout->SetRuleColor(11064319);
    Layout->PageBorder()->SetColor(11064319);
    Layout->SetBorderColor(128);
    Layout->SetBandHeaderColor(16777215);
    Layout->SetBandSummaryColor(16777215);
    Layout->SetPaper(ppA4);
    Layout->SetPageOrientation(oPortrait);
    Layout->PageBorder()->SetTop(1);
    Layout->PageBorder()->SetBottom(1);
    Layout->PageBorder()->SetLeft(2);
    Layout->PageBorder()->SetRight(2);
    splitter->addWidget(left);
    splitter->addWidget(ScrollBox);
    splitter->setStretchFactor(1, 1);
    main->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    main->addLayout(bottom);

    // KxProtege catches exceptions from btnOKClick, so a failing save leaves the dialog open.
    connect(btnOK, &QPushButton::clicked, this, [this] { KxProtege([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnDel, &QToolButton::clicked, this, [this] { btnDelClick(); });
    connect(btnPageProp, &QToolButton::clicked, this, [this] { btnPagePropClick(); });
    connect(btnAddCF, &QPushButton::clicked, this, [this] { KxProtege([this] { btnAddCFClick(); }); });
    connect(btnEditCF, &QPushButton::clicked, this, [this] { KxProtege([this] { btnEditCFClick(); }); });
    connect(btnExcCF, &QPushButton::clicked, this, [this] { KxProtege([this] { btnExcCFClick(); }); });
    connect(CalcFields, &QListWidget::itemDoubleClicked, this, [this] {
        // A double click edits only when the Edit button is enabled, that is, when an equation
        // editor exists and an item is selected.
        if (btnEditCF->isEnabled())
            btnEditCF->click();
    });
    connect(CalcFields, &QListWidget::currentItemChanged, this, [this] { UpdateCFButtons(); });
    // Checking a node switches its ancestors on and leaves its children alone;
    // unchecking switches its descendants off and leaves its ancestors alone.
    BandsTree->OnStateChanging = [](QTreeWidgetItem*, int newState, bool&, bool& changeChilds, bool& changeParents) {
        // These two rules give the check behaviour described above: a checked node keeps its
        // children as they are, and an unchecked node leaves its parents alone.
        if (newState == csChecked)
            changeChilds = false;
        else
            changeParents = false;
    };
    BandsTree->OnStateChanged = [this](QTreeWidgetItem*) {
        // Checks changed by FillBandTree or during ApplyBandStates do not start another apply
        // pass.
        if (!m_applying && !m_filling)
            KxProtege([this] { ApplyBandStates(); });
    };
    connect(BandsTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        // Selection changes during an apply pass are ignored; ApplyBandStates reselects the
        // current node when it finishes.
        if (!m_applying && node)
            SelectNode(node);
    });
    connect(cbControls, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        // Each combo entry stores its object as a void* cast from QObject*. A panel is made active
        // on the surface, and its properties follow through pcActivated. A band selects its tree
        // node and shows its properties directly.
        auto* item = static_cast<QObject*>(cbControls->itemData(index).value<void*>());
        if (auto* panel = qobject_cast<TGRCustomReportPanel*>(item))
            Layout->SetActivePanel(panel);
        else if (auto* band = qobject_cast<TGRBand*>(item)) {
            if (QTreeWidgetItem* node = NodeOfBand(band))
                BandsTree->setCurrentItem(node);
            ShowProps(band);
        }
    });
    connect(PropsValues, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Only edits in the value column are applied; the property name comes from column 0 of the
        // same row. Cell text set in code under m_filling is ignored.
        if (m_filling || item->column() != 1)
            return;
        KxProtege([&] { SetPropValue(PropsValues->item(item->row(), 0)->text(), item->text()); });
    });
    Layout->OnBandChange = [this](TGRCustomBand* band, int code) { BandChange(band, code); };
    Layout->OnPanelChange = [this](TGRCustomReportPanel* panel, int code) { PanelChange(panel, code); };
    UpdateCFButtons();
    resize(1200, 760);
}

TfrmLayoutConfig::~TfrmLayoutConfig()
{
    // The master band is a descendant widget and is destroyed after this body runs. Clearing the
    // callbacks keeps its detach notifications from reaching this half-destroyed form.
    Layout->OnBandChange = nullptr;
    Layout->OnPanelChange = nullptr;
}

void TfrmLayoutConfig::SetLayout(TGRQuery* query, TGRQueryXMLLayoutBuf* buffer)
{
    // Must be called before the dialog is shown, since Setup reads both. The buffer is also bound
    // to the query.
    m_query = query;
    m_buffer = buffer;
    if (m_buffer)
        m_buffer->Query = query;
}

void TfrmLayoutConfig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Setup runs on the first show only. Showing the dialog again keeps the current state.
    if (m_setupDone)
        return;
    m_setupDone = true;
    // A4 portrait is set before loading, and layout XML loaded by Setup may replace it.
    Layout->SetPaper(ppA4);
    Layout->SetPageOrientation(oPortrait);
    KxProtege([this] { Setup(); });
    if (BandsTree->topLevelItemCount())
        BandsTree->topLevelItem(0)->setExpanded(true);
    KxWaitHide();
}

void TfrmLayoutConfig::Setup()
{
    // Without a query nothing is loaded, and the lists stay empty.
    if (!m_query)
        return;
    // The query is activated before it is bound to the surface, and the XML is loaded before the
    // trees are filled. FillBandTree checks each node only when a matching band already exists.
    m_query->SetActive(true);
    Layout->SetQuery(m_query);
    const QString text = m_buffer ? m_buffer->GetXMLText() : QString();
    // A blank or whitespace-only buffer keeps the empty surface.
    if (!text.trimmed().isEmpty())
        Layout->LoadFromText(text);
    FillBandTree();
    FillColumnTree();
    FillObjectTree();
    FillCalcFields();
    ApplyBandStates();
    UpdateCFButtons();
}

QTreeWidgetItem* TfrmLayoutConfig::AddNode(QTreeWidgetItem* parent, const QString& caption, quint8 kind,
                                           TGRQueryBreak* brk, TGRBand* band)
{
    // The info is owned by m_infos, and the node holds only its raw pointer. That pointer stays
    // valid until FillBandTree clears m_infos.
    auto info = std::make_unique<TGRBreakBandInfo>();
    info->Kind = kind;
    info->Break = brk;
    info->Band = band;
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(BandsTree);
    node->setText(0, caption);
    // A node is checked exactly when a band already backs it.
    TCheckTreeView::SetState(node, band ? csChecked : csUnchecked);
    node->setData(0, kLcBandInfoRole, QVariant::fromValue<void*>(info.get()));
    m_infos.push_back(std::move(info));
    return node;
}

TGRBreakBandInfo* TfrmLayoutConfig::Info(QTreeWidgetItem* node) const
{
    return node ? static_cast<TGRBreakBandInfo*>(node->data(0, kLcBandInfoRole).value<void*>()) : nullptr;
}

// Builds the tree as: page header at the top level, then each checked break except the last
// checked one. Each break is nested under the previous break and has header, footer and summary
// children. Page footer comes last at the top level. For example, with checked breaks A, B and C
// (C last), the page header holds A, A holds its three part nodes plus B, and C gets no node.
void TfrmLayoutConfig::FillBandTree()
{
    // m_filling keeps SetState calls on new nodes from triggering ApplyBandStates.
    m_filling = true;
    BandsTree->clear();
    // Nodes are removed before their infos are freed, so no live node points at a deleted info.
    m_infos.clear();
    QTreeWidgetItem* parent =
        AddNode(nullptr, QStringLiteral("Cabeçalho da Página"), 4, nullptr, Layout->FindBandByKind(TGRBand::bkPageHeader));
    TGRQueryBreakList* breaks = m_query->Breaks();
    TGRQueryBreak* last = breaks->LastChecked();
    // Every band bound to a break, to find a break's own band.
    QList<TGRBand*> all;
    // Depth-first walk over every root band (one with no LinkBand) and all bands linked below it.
    std::function<void(TGRBand*)> collect = [&](TGRBand* band) {
        all << band;
        for (int i = 0; i < band->LinkedBandCount(); ++i)
            collect(band->GetLinkedBand(i));
    };
    for (int i = 0; i < Layout->BandCount(); ++i)
        if (!Layout->GetBand(i)->LinkBand())
            collect(Layout->GetBand(i));
    for (int i = 0; i < breaks->Count(); ++i) {
        TGRQueryBreak* brk = breaks->Item(i);
        if (!brk->Checked || brk == last)
            continue;
        TGRBand* own = nullptr;
        // A break's own band is its detail or sub-detail TGRBreakBand. If several match, the last
        // one in the list wins.
        for (TGRBand* band : all) {
            auto* breakBand = qobject_cast<TGRBreakBand*>(band);
            if (breakBand && breakBand->QueryBreak() == brk &&
                (band->Kind() == TGRBand::bkDetail || band->Kind() == TGRBand::bkSubDetail))
                own = band;
        }
        QString caption;
        // The caption is the description of the break's last break column. It stays empty when
        // there is none or it is not a TGRMetaColumnInfo.
        const int n = brk->BreakColumns()->Count();
        if (n > 0)
            if (auto* column = dynamic_cast<TGRMetaColumnInfo*>(brk->BreakColumns()->GetItem(n - 1)))
                caption = column->Description();
        QTreeWidgetItem* node = AddNode(parent, caption, 0, brk, own);
        // Finds the first band linked to the break's band with the given kind. It yields null when
        // the break has no band.
        const auto linked = [&](quint8 kind) -> TGRBand* {
            if (!own)
                return nullptr;
            for (int j = 0; j < own->LinkedBandCount(); ++j)
                if (own->GetLinkedBand(j)->Kind() == kind)
                    return own->GetLinkedBand(j);
            return nullptr;
        };
        AddNode(node, QStringLiteral("Cabeçalho"), 1, nullptr, linked(TGRBand::bkHeader));
        AddNode(node, QStringLiteral("Rodapé"), 2, nullptr, linked(TGRBand::bkFooter));
        AddNode(node, QStringLiteral("Totalizador"), 3, nullptr, linked(TGRBand::bkSummary));
        // Each later break becomes a child of this one, so breaks nest in list order.
        parent = node;
    }
    AddNode(nullptr, QStringLiteral("Rodapé da Página"), 5, nullptr, Layout->FindBandByKind(TGRBand::bkPageFooter));
    m_filling = false;
}

void TfrmLayoutConfig::FillColumnTree()
{
    TreeCols->clear();
    auto* root = new QTreeWidgetItem(TreeCols);
    root->setText(0, m_query->Categorie()->Description);
    // Children of the category tree's first top-level item are deep-copied via clone. Without a
    // category tree, only the root is shown.
    if (m_categoryTree && m_categoryTree->topLevelItemCount()) {
        const QTreeWidgetItem* from = m_categoryTree->topLevelItem(0);
        for (int i = 0; i < from->childCount(); ++i)
            root->addChild(from->child(i)->clone());
    }
    TreeCols->expandAll();
}

void TfrmLayoutConfig::FillObjectTree()
{
    objList->clear();
    // DropOn identifies these entries by their exact text, leading space included, and by the
    // "Macros" and "Parâmetros" parent captions.
    new QTreeWidgetItem(objList, {QStringLiteral(" LABEL")});
    new QTreeWidgetItem(objList, {QStringLiteral(" IMAGEM")});
    auto* macros = new QTreeWidgetItem(objList, {QStringLiteral("Macros")});
    for (const QString& macro : kLcMacros)
        new QTreeWidgetItem(macros, {macro});
    macros->setExpanded(true);
    TGRQueryParamList* params = m_query->Params();
    if (params->Count() > 0) {
        auto* node = new QTreeWidgetItem(objList, {QStringLiteral("Parâmetros")});
        for (int i = 0; i < params->Count(); ++i) {
            auto* item = new QTreeWidgetItem(node, {params->Item(i)->Caption});
            item->setData(0, kLcDataRole, QVariant::fromValue<void*>(params->Item(i)));
        }
        node->setExpanded(true);
    }
}

// Lists only calculated data columns of checked breaks. The sorted list shows each column's
// description, or an empty name when it has no meta column.
void TfrmLayoutConfig::FillCalcFields()
{
    CalcFields->clear();
    TGRQueryBreakList* breaks = m_query->Breaks();
    for (int i = 0; i < breaks->Count(); ++i) {
        TGRQueryBreak* brk = breaks->Item(i);
        if (!brk->Checked)
            continue;
        for (int j = 0; j < brk->DataColumns()->Count(); ++j) {
            TGRQueryColumn* column = brk->DataColumns()->Item(j);
            if (!column->IsCalculated())
                continue;
            auto* item = new QListWidgetItem(column->Column() ? column->Column()->Description() : QString(), CalcFields);
            item->setData(kLcDataRole, QVariant::fromValue<void*>(column));
        }
    }
    UpdateCFButtons();
}

void TfrmLayoutConfig::UpdateCFButtons()
{
    const bool selected = CalcFields->currentItem() != nullptr;
    // Add and Edit both need an equation editor; Remove only needs a selection.
    btnAddCF->setEnabled(bool(EquationEditor));
    btnEditCF->setEnabled(selected && bool(EquationEditor));
    btnExcCF->setEnabled(selected);
}

void TfrmLayoutConfig::SetNodeChecked(QTreeWidgetItem* node, bool checked)
{
    // ClickState is used only when the state really differs, so the OnStateChanging rules for
    // parents and children apply.
    if (!node || (TCheckTreeView::State(node) == csChecked) == checked)
        return;
    BandsTree->ClickState(node);
}

// Brings the surface in line with one node and then its subtree. A checked node without a band
// gets one created by its kind, and an unchecked node with a band has it deleted. The children are
// visited after the node's own band exists, so parts and nested breaks can find their owner.
void TfrmLayoutConfig::ApplyNode(QTreeWidgetItem* node)
{
    TGRBreakBandInfo* info = Info(node);
    const bool checked = TCheckTreeView::State(node) == csChecked;
    if (checked && !info->Band) {
        TGRBand* band = nullptr;
        switch (info->Kind) {
        // Kinds 4 and 5 are the page header and footer nodes. Kinds 1, 2 and 3 are the header,
        // footer and summary parts of a break. Kind 0 is a break itself.
        case 4:
            band = Layout->AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkPageHeader);
            break;
        case 5:
            band = Layout->AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkPageFooter);
            break;
        case 1:
        case 2:
        case 3: {
            TGRBand* owner = nullptr;
            // The walk starts at the node itself and takes the band of the nearest node that has a
            // break. If that break has no band, nothing is created and the node stays checked
            // without a band.
            for (QTreeWidgetItem* n = node; n && !owner; n = n->parent())
                if (Info(n)->Break)
                    owner = Info(n)->Band;
            const quint8 kind =
                info->Kind == 1 ? TGRBand::bkHeader : info->Kind == 2 ? TGRBand::bkFooter : TGRBand::bkSummary;
            if (owner)
                band = owner->AddLinkedBand(&TGRBreakBand::staticMetaObject, kind);
            break;
        }
        case 0: {
            TGRBand* owner = nullptr;
            bool found = false;
            // The search for an enclosing break starts at the parent. A nested break becomes a
            // sub-detail of the outer break's band, but only once a detail band exists. Otherwise
            // the break becomes a detail band linked to the page header.
            for (QTreeWidgetItem* n = node->parent(); n && !found; n = n->parent())
                if (Info(n)->Break) {
                    found = true;
                    owner = Info(n)->Band;
                }
            if (found && Layout->FindBandByKind(TGRBand::bkDetail)) {
                if (owner)
                    band = owner->AddLinkedBand(&TGRBreakBand::staticMetaObject, TGRBand::bkSubDetail);
            } else if (TGRBand* header = Layout->FindBandByKind(TGRBand::bkPageHeader))
                band = header->AddLinkedBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
            // The new break band records which query break it prints.
            if (auto* breakBand = qobject_cast<TGRBreakBand*>(band))
                breakBand->SetQueryBreak(info->Break);
            break;
        }
        default:
            break;
        }
        info->Band = band;
        // After SetQueryBreak, the band's entry in cbControls, if listed, gets its current
        // caption.
        if (const int index = band ? ControlIndex(band) : -1; index >= 0)
            cbControls->setItemText(index, ControlCaption(band));
    } else if (!checked && info->Band) {
        TGRBand* band = info->Band;
        info->Band = nullptr;
        // The grid is cleared before the delete so that m_shown and m_props never refer to a
        // deleted band.
        if (m_shown == band)
            ClearProps();
        delete band;
    }
    for (int i = 0; i < node->childCount(); ++i)
        ApplyNode(node->child(i));
}

void TfrmLayoutConfig::ApplyBandStates()
{
    // The whole tree is applied with m_applying set, then the surface is relaid once. Reselecting
    // the current node afterwards refreshes the grid for bands that were created or removed.
    m_applying = true;
    for (int i = 0; i < BandsTree->topLevelItemCount(); ++i)
        ApplyNode(BandsTree->topLevelItem(i));
    Layout->Relayout(false);
    m_applying = false;
    if (QTreeWidgetItem* node = BandsTree->currentItem())
        SelectNode(node);
}

void TfrmLayoutConfig::SelectNode(QTreeWidgetItem* node)
{
    TGRBreakBandInfo* info = Info(node);
    // Properties are shown only for a checked node that has a band; any other node clears the
    // grid.
    if (info && info->Band && TCheckTreeView::State(node) == csChecked)
        ShowProps(info->Band);
    else
        ClearProps();
}

QTreeWidgetItem* TfrmLayoutConfig::NodeOfBand(const TGRCustomBand* band) const
{
    if (!band)
        return nullptr;
    // Linear scan over every tree node. It yields null when no node holds the band.
    QTreeWidgetItemIterator it(BandsTree);
    for (; *it; ++it)
        if (TGRBreakBandInfo* info = Info(*it); info && info->Band == band)
            return *it;
    return nullptr;
}

QString TfrmLayoutConfig::ControlCaption(QObject* item) const
{
    // A panel is shown as text plus kind, for example a macro panel with text "[Data]" shows as
    // "[Data] (Macro)".
    if (auto* panel = qobject_cast<TGRCustomReportPanel*>(item))
        return panel->Text() + QStringLiteral(" (") + LcKindName(panel) + QLatin1Char(')');
    if (auto* band = qobject_cast<TGRBreakBand*>(item))
        return band->Caption();
    return QStringLiteral("Banda");
}

int TfrmLayoutConfig::ControlIndex(QObject* item) const
{
    // The object is compared by pointer with each entry's stored data. The result is -1 when the
    // object is not listed.
    for (int i = 0; i < cbControls->count(); ++i)
        if (cbControls->itemData(i).value<void*>() == static_cast<void*>(item))
            return i;
    return -1;
}

void TfrmLayoutConfig::BandChange(TGRCustomBand* sender, int code)
{
    auto* band = qobject_cast<TGRBand*>(sender);
    switch (code) {
    case grdesign::bcAttached:
        // A band is listed once, and the combo is re-sorted. Sorting moves indices, so the other
        // cases look them up again with ControlIndex.
        if (band && ControlIndex(band) < 0) {
            cbControls->addItem(ControlCaption(band), QVariant::fromValue<void*>(static_cast<QObject*>(band)));
            cbControls->model()->sort(0);
        }
        break;
    case grdesign::bcDetached:
        // A detached band is cleared from its tree node, so a later ApplyNode does not delete it a
        // second time.
        if (QTreeWidgetItem* node = NodeOfBand(sender))
            Info(node)->Band = nullptr;
        if (const int index = ControlIndex(sender); index >= 0)
            cbControls->removeItem(index);
        if (m_shown == sender)
            ClearProps();
        break;
    case grdesign::bcMouseDown:
        if (QTreeWidgetItem* node = NodeOfBand(sender)) {
            BandsTree->setCurrentItem(node);
            ShowProps(band);
            // Clicking a band deselects any active panel and shows the band's properties.
            Layout->SetActivePanel(nullptr);
        }
        break;
    case grdesign::bcDropped:
        if (band)
            KxProtege([&] { DropOn(band, band->DragDropInfo().Source, band->DragDropInfo().X, band->DragDropInfo().Y); });
        break;
    case grdesign::bcDragOver:
        if (band) {
            // Drags are accepted from the three source lists or their viewports, whichever the
            // surface reports as the source.
            QObject* source = band->DragDropInfo().Source;
            band->DragDropInfo().Accept = source == TreeCols || source == objList || source == CalcFields ||
                                          source == TreeCols->viewport() || source == objList->viewport() ||
                                          source == CalcFields->viewport();
        }
        break;
    case grdesign::bcKeyDown:
        if (band) {
            const TGRKeyDownInfo& key = band->KeyDownInfo();
            // Only Ctrl alone with V pastes. Ctrl+Shift+V fails the equality test.
            if (key.Shift == Qt::ControlModifier && key.Key == Qt::Key_V && !m_clipboard.isEmpty())
                KxProtege([&] { Paste(band); });
        }
        break;
    case grdesign::bcCaptionChanged:
        if (const int index = ControlIndex(sender); index >= 0) {
            cbControls->setItemText(index, ControlCaption(sender));
            cbControls->model()->sort(0);
            // After the re-sort, the renamed entry is selected again at its new index.
            cbControls->setCurrentIndex(ControlIndex(sender));
        }
        break;
    default:
        break;
    }
}

void TfrmLayoutConfig::PanelChange(TGRCustomReportPanel* panel, int code)
{
    switch (code) {
    case grdesign::pcAttached:
        if (panel && ControlIndex(panel) < 0) {
            cbControls->addItem(ControlCaption(panel), QVariant::fromValue<void*>(static_cast<QObject*>(panel)));
            cbControls->model()->sort(0);
        }
        break;
    case grdesign::pcDetached:
        if (const int index = ControlIndex(panel); index >= 0)
            cbControls->removeItem(index);
        ClearProps();
        break;
    case grdesign::pcActivated:
        // Pending grid values go to the previously shown object before the grid is rebuilt for the
        // newly active panel.
        ApplyShownProps();
        ClearProps();
        if (TGRCustomReportPanel* active = Layout->ActivePanel()) {
            cbControls->setCurrentIndex(ControlIndex(active));
            ShowProps(active);
        }
        break;
    case grdesign::pcDeactivated:
        ApplyShownProps();
        ClearProps();
        break;
    case grdesign::pcNoneActive:
        // Band properties stay in the grid; only a panel's are cleared.
        if (qobject_cast<TGRCustomReportPanel*>(m_shown.data()))
            ClearProps();
        break;
    case grdesign::pcTextChanged:
        if (const int index = ControlIndex(panel); index >= 0)
            cbControls->setItemText(index, ControlCaption(panel));
        break;
    case grdesign::pcKeyDown:
        if (panel) {
            const TGRKeyDownInfo& key = panel->KeyDownInfo();
            // Ctrl+C copies and Ctrl+X copies then calls Release. Delete without Ctrl alone calls
            // Release.
            if (key.Shift == Qt::ControlModifier && (key.Key == Qt::Key_C || key.Key == Qt::Key_X)) {
                Copy(panel);
                if (key.Key == Qt::Key_X)
                    panel->Release();
            } else if (key.Shift != Qt::ControlModifier && key.Key == Qt::Key_Delete)
                panel->Release();
        }
        break;
    default:
        break;
    }
    // After every panel notification, the delete button follows whether a panel is active.
    btnDel->setEnabled(Layout->ActivePanel() != nullptr);
}

TGRCustomReportPanel* TfrmLayoutConfig::DropOn(TGRBand* band, QObject* source, int x, int y)
{
    if (!band || !m_query)
        return nullptr;
    // The drop position is stored on the band before CreateDroppedPanel, which receives only the
    // band and the class.
    band->DragDropInfo().X = x;
    band->DragDropInfo().Y = y;
    TGRQueryColumn* column = nullptr;
    const QMetaObject* panelClass = nullptr;
    QString macro;
    TGRQueryParam* param = nullptr;
    if (source == TreeCols || source == TreeCols->viewport()) {
        TGRMetaColumnInfo* field = NodeColumnOf(TreeCols->currentItem());
        if (!field)
            return nullptr;
        // A query column already bound to the field is reused. Otherwise a new data column is
        // added to the last checked break. With no checked break, nothing is dropped.
        column = m_query->Columns()->FindByColumn(field);
        if (!column) {
            TGRQueryBreak* last = m_query->Breaks()->LastChecked();
            if (!last)
                return nullptr;
            column = last->DataColumns()->AddColumn();
            column->SetColumn(field);
        }
        panelClass = &TGRQueryColumnPanel::staticMetaObject;
    } else if (source == CalcFields || source == CalcFields->viewport()) {
        QListWidgetItem* item = CalcFields->currentItem();
        column = item ? static_cast<TGRQueryColumn*>(item->data(kLcDataRole).value<void*>()) : nullptr;
        if (!column)
            return nullptr;
        panelClass = &TGRQueryColumnPanel::staticMetaObject;
    } else if (source == objList || source == objList->viewport()) {
        QTreeWidgetItem* node = objList->currentItem();
        if (!node)
            return nullptr;
        // The object kind is told apart by the item's caption and its parent's caption, as written
        // by FillObjectTree.
        const QString parentText = node->parent() ? node->parent()->text(0) : QString();
        if (!node->parent() && node->text(0) == QLatin1String(" LABEL"))
            panelClass = &TGRReportLabelPanel::staticMetaObject;
        else if (!node->parent() && node->text(0) == QLatin1String(" IMAGEM"))
            panelClass = &TGRReportImagePanel::staticMetaObject;
        else if (parentText == QLatin1String("Macros")) {
            panelClass = &TGRReportMacroPanel::staticMetaObject;
            macro = node->text(0);
        } else if (parentText == QLatin1String("Parâmetros")) {
            panelClass = &TGRReportParamPanel::staticMetaObject;
            param = static_cast<TGRQueryParam*>(LcPtr(node));
        }
    }
    // A source or item that matches no case drops nothing.
    if (!panelClass)
        return nullptr;
    TGRCustomReportPanel* panel = TGRBand::CreateDroppedPanel(band, panelClass);
    if (!panel)
        return nullptr;
    if (auto* columnPanel = qobject_cast<TGRQueryColumnPanel*>(panel)) {
        columnPanel->SetColumn(column);
        // A column dropped on a summary band is set to summarize.
        if (band->Kind() == TGRBand::bkSummary)
            columnPanel->SetSummarize(true);
        if (columnPanel->Numeric())
            columnPanel->SetAlignment(1);
    } else if (auto* paramPanel = qobject_cast<TGRReportParamPanel*>(panel)) {
        paramPanel->SetParam(param);
        // Parameter panels show the "Formatado" value of their parameter.
        paramPanel->ValueIndex = QStringLiteral("Formatado");
    } else if (qobject_cast<TGRReportMacroPanel*>(panel))
        panel->SetText(macro);
    else if (qobject_cast<TGRReportLabelPanel*>(panel))
        panel->SetText(QStringLiteral("Label ") + QString::number(panel->GetIndex()));
    panel->setFocus();
    return panel;
}

void TfrmLayoutConfig::Copy(TGRCustomReportPanel* panel)
{
    if (!panel)
        return;
    // The panel is serialized as XML into m_clipboard, which belongs to this form and is used by
    // Paste.
    TGRXMLReader reader;
    reader.SetCreateOnSeek(true);
    panel->SaveToXML(reader.GetRoot());
    m_clipboard = reader.GetXMLText();
}

TGRCustomReportPanel* TfrmLayoutConfig::Paste(TGRBand* band)
{
    if (!band || m_clipboard.isEmpty())
        return nullptr;
    TGRXMLReader reader;
    reader.SetXMLText(m_clipboard);
    reader.SetActive(true);
    TGRXMLProp* root = reader.GetRoot();
    if (!root || root->ChildCount() == 0)
        return nullptr;
    // Only the first child element of the copied XML is used, and its ClassName picks the panel
    // class.
    auto* element = dynamic_cast<TGRXMLProp*>(root->Children()->GetItem(0));
    if (!element)
        return nullptr;
    TGRXMLProp* classProp = element->FindProp(QStringLiteral("ClassName"));
    const QMetaObject* panelClass =
        TGRReportLabelPanelList::ClassByName(classProp ? classProp->Value() : QString());
    if (!panelClass)
        throw EKxError(QStringLiteral("-Objeto copiado não reconhecido."));
    // The panel is created at -1, -1, and its position comes from the copied XML.
    TGRCustomReportPanel* panel = TGRBand::CreatePanel(band, panelClass, -1, -1);
    // The copy takes an ID of its own: the copied one stays with its original.
    const QString id = panel->GetObjectID();
    panel->LoadFromXML(element);
    // The new panel's own ID is restored after LoadFromXML.
    panel->SetID(id);
    return panel;
}

// Pending grid values are not applied here. Callers that need them applied call ApplyShownProps
// first.
void TfrmLayoutConfig::ClearProps()
{
    m_filling = true;
    PropsValues->setRowCount(0);
    m_filling = false;
    m_props.reset();
    m_shown = nullptr;
}

void TfrmLayoutConfig::ApplyShownProps()
{
    // The whole property list is pushed back to the shown object at once.
    if (m_shown && m_props)
        m_shown->SetPublishedProps(m_props.get());
}

void TfrmLayoutConfig::ShowProps(TGRSizeablePanel* item)
{
    if (!item) {
        ClearProps();
        return;
    }
    // When the same object is already shown, the grid and any pending values are kept.
    if (item == m_shown && m_props)
        return;
    ClearProps();
    m_shown = item;
    // m_props takes ownership of the list that GetPublishedProps returns. A null list leaves the
    // grid empty.
    m_props.reset(item->GetPublishedProps());
    if (!m_props)
        return;
    m_props->SortByName();
    m_filling = true;
    int textRow = -1;
    for (int i = 0; i < m_props->Count(); ++i) {
        TGRPublishedProp* prop = m_props->Item(i);
        // Properties whose name starts with an underscore are not listed.
        if (prop->Name.startsWith(QLatin1Char('_')))
            continue;
        const int row = PropsValues->rowCount();
        PropsValues->insertRow(row);
        auto* name = new QTableWidgetItem(prop->Name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        PropsValues->setItem(row, 0, name);
        PropsValues->setItem(row, 1, new QTableWidgetItem(prop->Value));
        const QStringList choices = prop->Choices();
        // Named rows get a "..." button, and rows with choices get a combo. Every other row is
        // edited as plain text in the value cell.
        if (LcEllipsisRow(prop->Name)) {
            auto* button = new QToolButton(PropsValues);
            button->setText(QStringLiteral("..."));
            const QString rowName = prop->Name;
            connect(button, &QToolButton::clicked, this, [this, rowName] { KxProtege([&] { EditRow(rowName); }); });
            auto* cell = new QWidget(PropsValues);
            auto* cellLayout = new QHBoxLayout(cell);
            cellLayout->setContentsMargins(0, 0, 0, 0);
            cellLayout->addStretch();
            cellLayout->addWidget(button);
            PropsValues->setCellWidget(row, 1, cell);
        } else if (!choices.isEmpty()) {
            auto* combo = new QComboBox(PropsValues);
            combo->addItems(choices);
            // A value missing from the choices gives index -1, an empty combo.
            combo->setCurrentIndex(choices.indexOf(prop->Value));
            const QString rowName = prop->Name;
            connect(combo, &QComboBox::textActivated, this, [this, rowName](const QString& text) {
                KxProtege([&] { SetPropValue(rowName, text); });
            });
            PropsValues->setCellWidget(row, 1, combo);
        }
        if (prop->Name == QLatin1String("Texto"))
            textRow = row;
    }
    m_filling = false;
    // The Texto row, when present, becomes the current cell.
    if (textRow >= 0)
        PropsValues->setCurrentCell(textRow, 1);
}

QString TfrmLayoutConfig::PropValue(const QString& name) const
{
    return m_props ? m_props->ValueOf(name) : QString();
}

void TfrmLayoutConfig::SetPropValue(const QString& name, const QString& value)
{
    if (!m_shown || !m_props)
        return;
    TGRPublishedProp* prop = m_props->FindProp(name);
    // An emptied cell is not applied.
    if (!prop || value.isEmpty() || value == prop->Value)
        return;
    prop->Value = value;
    // Each accepted change re-applies the whole property list to the shown object.
    m_shown->SetPublishedProps(m_props.get());
    m_filling = true;
    // Every grid row with this name is updated under m_filling, so itemChanged does not call back
    // in.
    for (int row = 0; row < PropsValues->rowCount(); ++row)
        if (PropsValues->item(row, 0)->text() == name)
            PropsValues->item(row, 1)->setText(value);
    m_filling = false;
}

QString TfrmLayoutConfig::FunctionStartText(const QString& row) const
{
    // "Funcao" starts from the active panel's code, or from a template. For example, objName
    // "Label1" gives "FUNCTION Label1_ONPRINT(TEXT)". Other rows start from the shown band's
    // PrintIf when the property has a value, and from the PRINT_IF template otherwise.
    if (row == QLatin1String("Funcao")) {
        auto* panel = Layout->ActivePanel();
        if (!panel)
            return QString();
        if (!panel->FuncCode.trimmed().isEmpty())
            return panel->FuncCode;
        return QStringLiteral("FUNCTION ") + panel->objName + QStringLiteral("_ONPRINT(TEXT)\r\n");
    }
    auto* band = qobject_cast<TGRBand*>(m_shown.data());
    if (band && !PropValue(QStringLiteral("Imprimir Se")).isEmpty())
        return band->PrintIf;
    return QStringLiteral("//esta funcao deve retornar TRUE ou FALSE\r\nFUNCTION PRINT_IF()\r\n");
}

QString TfrmLayoutConfig::ImageFilter()
{
    QStringList patterns;
    // Builds a filter from every format QImageReader supports, for example "Imagens (*.bmp
    // *.png);;Bitmaps (*.bmp)".
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Imagens (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(");;Bitmaps (*.bmp)");
}

void TfrmLayoutConfig::EditRow(const QString& row)
{
    // Text goes to the active panel rather than m_shown. The property list and grid are updated by
    // hand, without SetPublishedProps.
    if (row == QLatin1String("Texto")) {
        auto* panel = Layout->ActivePanel();
        if (!panel)
            return;
        TGRFrmStringEdit form(this);
        form.Texto->setPlainText(panel->Text());
        if (form.exec() != QDialog::Accepted)
            return;
        const QString text = form.Texto->toPlainText();
        panel->SetText(text);
        if (m_props)
            if (TGRPublishedProp* prop = m_props->FindProp(row))
                prop->Value = text;
        m_filling = true;
        for (int r = 0; r < PropsValues->rowCount(); ++r)
            if (PropsValues->item(r, 0)->text() == row)
                PropsValues->item(r, 1)->setText(text);
        m_filling = false;
    } else if (row == QLatin1String("Funcao") || row == QLatin1String("Imprimir Se")) {
        TGRFrmFuncEditor editor(this);
        editor.SetShowFunctions(true);
        editor.SetText(FunctionStartText(row));
        if (editor.exec() != QDialog::Accepted)
            return;
        const QString text = editor.GetText();
        // Function code goes to the active panel, and "Imprimir Se" goes to the shown band's
        // PrintIf.
        if (row == QLatin1String("Funcao")) {
            if (auto* panel = Layout->ActivePanel())
                panel->FuncCode = text;
        } else if (auto* band = qobject_cast<TGRBand*>(m_shown.data()))
            band->PrintIf = text;
        if (m_props)
            if (TGRPublishedProp* prop = m_props->FindProp(row))
                prop->Value = text;
        m_filling = true;
        for (int r = 0; r < PropsValues->rowCount(); ++r)
            if (PropsValues->item(r, 0)->text() == row)
                PropsValues->item(r, 1)->setText(text);
        m_filling = false;
    } else if (row == QLatin1String("Arquivo")) {
        // The file dialog starts from the current property value, and the chosen path is applied
        // through SetPropValue.
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir imagem"), PropValue(row),
                                                          ImageFilter());
        if (!file.isEmpty())
            SetPropValue(row, file);
    }
}

void TfrmLayoutConfig::btnOKClick()
{
    // If SaveToText throws, the buffer and result stay unchanged and the dialog stays open.
    const QString text = Layout->SaveToText();
    if (m_buffer)
        m_buffer->SetXMLText(text);
    setResult(QDialog::Accepted);
    // The flag marks this close as chosen, so closeEvent does not ask to save if it runs for it.
    m_explicitCancel = true;
    done(QDialog::Accepted);
}

void TfrmLayoutConfig::btnCancelClick()
{
    // The dialog closes only on an explicit yes.
    if (Pergunta(QStringLiteral("Deseja cancelar a edição do layout?")) != IDYES)
        return;
    m_explicitCancel = true;
    done(QDialog::Rejected);
}

void TfrmLayoutConfig::closeEvent(QCloseEvent* event)
{
    // A close without OK or Cancel asks whether to save. Answering no closes without writing the
    // buffer.
    if (!m_explicitCancel && Pergunta(QStringLiteral("Deseja salvar as alterações?")) == IDYES) {
        if (!KxProtege([this] { btnOKClick(); })) {
            // A layout that could not be written keeps the form open.
            event->ignore();
            return;
        }
    }
    // The flag is reset so the next close asks again.
    m_explicitCancel = false;
    QDialog::closeEvent(event);
}

void TfrmLayoutConfig::btnDelClick()
{
    // Deleting the active panel goes through the surface's detach notifications, which drop its
    // combo entry and the grid.
    if (TGRCustomReportPanel* panel = Layout->ActivePanel())
        delete panel;
    btnDel->setEnabled(Layout->ActivePanel() != nullptr);
}

void TfrmLayoutConfig::btnPagePropClick()
{
    TGRFrmPageProp form(this);
    form.ReadPage(Layout);
    // Page settings change only when the page dialog is accepted.
    if (form.exec() == QDialog::Accepted)
        form.WritePage(Layout);
}

void TfrmLayoutConfig::EditCalcField(bool add)
{
    // Without an equation editor, add and edit do nothing.
    if (!EquationEditor)
        return;
    TGRQueryColumn* column = nullptr;
    QString name;
    QString equation;
    if (!add) {
        QListWidgetItem* item = CalcFields->currentItem();
        column = item ? static_cast<TGRQueryColumn*>(item->data(kLcDataRole).value<void*>()) : nullptr;
        if (!column)
            return;
        equation = column->Equation;
        name = column->Column() ? column->Column()->Description() : QString();
    }
    if (!EquationEditor(this, m_query, name, equation))
        return;
    if (add) {
        // A new calculated column goes to the first checked break. With none, the editor's result
        // is discarded.
        TGRQueryBreak* first = m_query->Breaks()->CheckedBreak(0);
        if (!first)
            return;
        column = first->DataColumns()->AddColumn();
        column->MakeCalculated(equation, name);
    } else {
        column->Equation = equation;
        if (column->Column())
            column->Column()->SetDescription(name);
    }
    // The list is rebuilt from the query, so the current selection is lost.
    FillCalcFields();
}

void TfrmLayoutConfig::btnAddCFClick()
{
    EditCalcField(true);
}

void TfrmLayoutConfig::btnEditCFClick()
{
    EditCalcField(false);
}

void TfrmLayoutConfig::btnExcCFClick()
{
    QListWidgetItem* item = CalcFields->currentItem();
    auto* column = item ? static_cast<TGRQueryColumn*>(item->data(kLcDataRole).value<void*>()) : nullptr;
    if (!column)
        return;
    // Every object that shows the column goes with it.
    for (int i = Layout->Objects()->Count() - 1; i >= 0; --i)
        if (auto* panel = qobject_cast<TGRQueryColumnPanel*>(Layout->Objects()->Item(i)); panel && panel->Column() == column)
            delete panel;
    delete column;
    FillCalcFields();
}

// ------------------------------------------------------------ page properties

TGRFrmPageProp::TGRFrmPageProp(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("TGRFrmPageProp"));
    setWindowTitle(QStringLiteral("Propriedades da página"));
    auto* layout = new QVBoxLayout(this);
    cbPaper = new QComboBox(this);
    // The combo order follows the TGRPaper numbering, since the index is cast to and from the enum
    // directly.
    cbPaper->addItems({QStringLiteral("Personalizado"), QStringLiteral("A4"), QStringLiteral("Carta")});
    layout->addWidget(cbPaper);
    rbpoPort = new QRadioButton(QStringLiteral("&Retrato"), this);
    rbpoLand = new QRadioButton(QStringLiteral("&Paisagem"), this);
    layout->addWidget(rbpoPort);
    layout->addWidget(rbpoLand);
    auto* margins = new QGroupBox(QStringLiteral("Margens (linhas)"), this);
    auto* form = new QFormLayout(margins);
    const auto spin = [&](const QString& caption) {
        auto* s = new QSpinBox(margins);
        // Each margin is measured in lines and limited to 0 through 5.
        s->setRange(0, 5);
        form->addRow(caption, s);
        return s;
    };
    edLeft = spin(QStringLiteral("Esquerda"));
    edRight = spin(QStringLiteral("Direita"));
    edTop = spin(QStringLiteral("Superior"));
    edBottom = spin(QStringLiteral("Inferior"));
    layout->addWidget(margins);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TGRFrmPageProp::ReadPage(TGRMasterBand* page)
{
    cbPaper->setCurrentIndex(int(page->Paper()));
    (page->PageOrientation() == oLandScape ? rbpoLand : rbpoPort)->setChecked(true);
    edLeft->setValue(page->PageBorder()->Left());
    edRight->setValue(page->PageBorder()->Right());
    edTop->setValue(page->PageBorder()->Top());
    edBottom->setValue(page->PageBorder()->Bottom());
}

void TGRFrmPageProp::WritePage(TGRMasterBand* page) const
{
    page->SetPaper(TGRPaper(cbPaper->currentIndex()));
    page->SetPageOrientation(rbpoLand->isChecked() ? oLandScape : oPortrait);
    page->PageBorder()->SetLeft(edLeft->value());
    page->PageBorder()->SetRight(edRight->value());
    page->PageBorder()->SetTop(edTop->value());
    page->PageBorder()->SetBottom(edBottom->value());
}

// ------------------------------------------------------------------ text edit

TGRFrmStringEdit::TGRFrmStringEdit(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TGRFrmStringEdit"));
    setWindowTitle(QStringLiteral("Editar Texto"));
    auto* layout = new QVBoxLayout(this);
    Texto = new QPlainTextEdit(this);
    Texto->setObjectName(QStringLiteral("Texto"));
    // Text is not wrapped, and both scroll bars always show, so long lines keep their layout.
    Texto->setLineWrapMode(QPlainTextEdit::NoWrap);
    Texto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Texto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Texto, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}
