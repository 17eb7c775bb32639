/*
 * A wizard that creates or edits one report query (`TGRQuery`) page by page: an optional copy of
 * an existing query, the category, the classification fields, the breaks, the parameters, the
 * title, the print layouts and the user grants. Each page is filled from `m_query` as it is shown
 * in `PaginaExibida`, and `PodeAvancar` checks it before the walk moves on. `Finish` writes the
 * `GRQUERY` row, the layouts and the grants in one transaction. For editing, the caller must call
 * `SetQueryKey` and then `SetMode("EDITAR")` before `exec`. The wizard installs a category filter
 * on the shared `qSelCat` dataset, and `Cancel`, `Finish` and the destructor each remove it.
 */
#include "grfrmquerywizard.h"

#include "checkautorizacao.h"
#include "dm.h"
#include "dmgr.h"
#include "grfracattree.h"
#include "grfradbtree.h"
#include "grfraparamedit.h"
#include "grfrmpadraowizardpaginas.h"
#include "grmetacolumninfo.h"
#include "grmetadata.h"
#include "grnodeinfo.h"
#include "grobject.h"
#include "grobjecttree.h"
#include "grquery.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "manautorizacaodest.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace wizardpaginas;

// A callback shared by all wizards that opens the layout editor. While it is empty, adding or
// editing a layout changes nothing.
TGRFrmQueryWizard::TLayoutEditor TGRFrmQueryWizard::LayoutEditor;

// The trailing `\r` puts the exception text on its own line when `Finish` appends it.
const QString TGRFrmQueryWizard::MsgSaveError =
    QStringLiteral("Ocorreu um erro ao gravar a consulta no banco de dados.\r");

namespace {

QTreeWidget* QwLista(QWidget* parent, const char* name, const QString& header)
{
    // A flat, single-column list: no root decoration, because the entries have no children.
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels({header});
    list->setRootIsDecorated(false);
    return list;
}

QPushButton* QwBotao(QHBoxLayout* row, QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
}

// The state image of a classification entry: 1 ascending, 2 descending; of a
// break: 2 chosen, 1 not.
void QwMarcaEstado(QTreeWidgetItem* item, bool on)
{
    // Blocks the list's signals, so marking an entry from code does not reach the `itemChanged`
    // handlers that treat a change as a user click.
    const QSignalBlocker block(item->treeWidget());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

TGRFrmQueryWizard::TGRFrmQueryWizard(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("TGRFrmQueryWizard"));
    setWindowTitle(QStringLiteral("Assistente de configuração de modelos de consulta"));
    resize(720, 520);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Assistente de configuração de modelos de consulta"));
    Label2->setText(QStringLiteral("Este assistente cria ou altera um modelo de relatório: a categoria, a "
                                   "classificação, as quebras, os parâmetros, o título, os layouts de impressão "
                                   "e os usuários que podem imprimi-lo."));

    tsImport = NovaPagina(Pages, QStringLiteral("Importar dados de outra consulta"), "tsImport");
    rbNewQuery = new QRadioButton(QStringLiteral("&Consulta em branco"), tsImport);
    rbNewQuery->setObjectName(QStringLiteral("rbNewQuery"));
    rbImport = new QRadioButton(QStringLiteral("Importar dados de um modelo existente"), tsImport);
    rbImport->setObjectName(QStringLiteral("rbImport"));
    rbNewQuery->setChecked(true);
    lcbQuery = new QComboBox(tsImport);
    lcbQuery->setObjectName(QStringLiteral("lcbQuery"));
    lcbQuery->setMaxVisibleItems(16);
    lcbQuery->setEnabled(false);
    Layout(tsImport)->addWidget(rbNewQuery);
    Layout(tsImport)->addWidget(rbImport);
    Layout(tsImport)->addWidget(lcbQuery);
    Layout(tsImport)->addStretch();
    // The source combo is usable only while the import option is checked.
    connect(rbImport, &QRadioButton::toggled, lcbQuery, &QWidget::setEnabled);

    tsModel = NovaPagina(Pages, QStringLiteral("Escolher a categoria da consulta"), "tsModel");
    dblCat = new QComboBox(tsModel);
    dblCat->setObjectName(QStringLiteral("dblCat"));
    Layout(tsModel)->addWidget(new QLabel(QStringLiteral("Categoria"), tsModel));
    Layout(tsModel)->addWidget(dblCat);
    Layout(tsModel)->addStretch();

    tsOrder = NovaPagina(Pages, QStringLiteral("Definir a classificação dos dados"), "tsOrder");
    auto* orderRow = new QHBoxLayout;
    fraCat = new TGRFraTreeCat(tsOrder);
    fraCat->setObjectName(QStringLiteral("fraCat"));
    // The category frame's own tree: it is the drag source for the classification list and the
    // field tree for the parameter editor.
    TreeUser = fraCat->Tree;
    TreeUser->setObjectName(QStringLiteral("TreeUser"));
    TreeUser->setDragEnabled(true);
    fraListClas = QwLista(tsOrder, "fraListClas", QStringLiteral("Campo"));
    orderRow->addWidget(fraCat, 1);
    orderRow->addWidget(fraListClas, 1);
    Layout(tsOrder)->addLayout(orderRow, 1);
    auto* clasButtons = new QHBoxLayout;
    clasButtons->addStretch();
    btnClasUp = QwBotao(clasButtons, tsOrder, "btnClasUp", QStringLiteral("Acima"));
    btnClasDown = QwBotao(clasButtons, tsOrder, "btnClasDown", QStringLiteral("Abaixo"));
    btnClasDel = QwBotao(clasButtons, tsOrder, "btnClasDel", QStringLiteral("Remover"));
    Layout(tsOrder)->addLayout(clasButtons);
    // A field of the tree (not its root) goes to the classification by a double click.
    connect(TreeUser, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { KxProtege([&] { AddOrder(item); }); });
    // Drops land on the viewport, and `eventFilter` decides which drops are taken there.
    fraListClas->setAcceptDrops(true);
    fraListClas->viewport()->setAcceptDrops(true);
    fraListClas->viewport()->installEventFilter(this);
    // The mark of an entry is its direction: a click on it switches ascending and descending.
    connect(fraListClas, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        const int row = fraListClas->indexOfTopLevelItem(item);
        // List rows and `Orders()` entries are kept one-to-one by `FillOrders` and `AddOrder`, so
        // the row index is the order's index.
        if (row < 0 || row >= Query()->Orders()->Count())
            return;
        // Checked stores 1 and unchecked stores 0 in the order column.
        Query()->Orders()->Item(row)->Order = item->checkState(0) == Qt::Checked ? 1 : 0;
    });
    connect(btnClasUp, &QPushButton::clicked, this,
            [this] { MoveOrder(fraListClas->indexOfTopLevelItem(fraListClas->currentItem()), -1); });
    connect(btnClasDown, &QPushButton::clicked, this,
            [this] { MoveOrder(fraListClas->indexOfTopLevelItem(fraListClas->currentItem()), 1); });
    connect(btnClasDel, &QPushButton::clicked, this,
            [this] { RemoveOrder(fraListClas->indexOfTopLevelItem(fraListClas->currentItem())); });

    tsBreak = NovaPagina(Pages, QStringLiteral("Definir as quebras da consulta"), "tsBreak");
    ListBreaks = QwLista(tsBreak, "ListBreaks", QStringLiteral("Classificação"));
    Layout(tsBreak)->addWidget(ListBreaks, 1);
    connect(ListBreaks, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        const int row = ListBreaks->indexOfTopLevelItem(item);
        // Rows match the first breaks of `Breaks()` in order, as `FillBreaks` builds them.
        TGRQueryBreak* br = Query()->Breaks()->Item(row);
        br->Checked = item->checkState(0) == Qt::Checked;
    });

    tsParams = NovaPagina(Pages, QStringLiteral("Definir os parâmetros"), "tsParams");
    fraParamEdit1 = new TGRFraParamEdit(tsParams);
    fraParamEdit1->setObjectName(QStringLiteral("fraParamEdit1"));
    Layout(tsParams)->addWidget(fraParamEdit1, 1);

    tsName = NovaPagina(Pages, QStringLiteral("Nome da consulta"), "tsName");
    ldbTitulo = new QLineEdit(tsName);
    ldbTitulo->setObjectName(QStringLiteral("ldbTitulo"));
    ldbTitulo->setMaxLength(100);
    Layout(tsName)->addWidget(new QLabel(QStringLiteral("Título"), tsName));
    Layout(tsName)->addWidget(ldbTitulo);
    Layout(tsName)->addStretch();

    TabSheet1 = NovaPagina(Pages, QStringLiteral("Criar um layout de impressão"), "TabSheet1");
    fraListLay = QwLista(TabSheet1, "fraListLay", QStringLiteral("Layouts"));
    Layout(TabSheet1)->addWidget(fraListLay, 1);
    auto* layButtons = new QHBoxLayout;
    layButtons->addStretch();
    btnLayAdd = QwBotao(layButtons, TabSheet1, "btnLayAdd", QStringLiteral("Adicionar"));
    btnLayEdit = QwBotao(layButtons, TabSheet1, "btnLayEdit", QStringLiteral("Editar"));
    btnLayDel = QwBotao(layButtons, TabSheet1, "btnLayDel", QStringLiteral("Remover"));
    btnLayUp = QwBotao(layButtons, TabSheet1, "btnLayUp", QStringLiteral("Acima"));
    btnLayDown = QwBotao(layButtons, TabSheet1, "btnLayDown", QStringLiteral("Abaixo"));
    Layout(TabSheet1)->addLayout(layButtons);
    // These numbers are the action codes `LayoutAction` decodes: 0 remove, 1 add, 3 edit, 4 move
    // up, 5 move down.
    const QList<QPair<QPushButton*, int>> actions{{btnLayDel, 0}, {btnLayAdd, 1}, {btnLayEdit, 3}, {btnLayUp, 4},
                                                  {btnLayDown, 5}};
    for (const auto& [button, action] : actions)
        connect(button, &QPushButton::clicked, this, [this, a = action] { KxProtege([&] { LayoutAction(a); }); });

    tsRights = NovaPagina(Pages, QStringLiteral("Segurança"), "tsRights");
    fraWF = new TmanAutorizacaoDest(tsRights);
    Layout(tsRights)->addWidget(fraWF, 1);

    tsFinish = NovaPagina(Pages, QStringLiteral("Finalizar a configuração"), "tsFinish");
    lblFinish = new QLabel(QStringLiteral("Pressione o botão finalizar para gravar o modelo de relatório."), tsFinish);
    lblFinish->setObjectName(QStringLiteral("lblFinish"));
    lblFinish->setWordWrap(true);
    Layout(tsFinish)->addWidget(lblFinish);
    Layout(tsFinish)->addStretch();

    // "&Avançar" then keeps the parameter being edited.
    connect(btnNext, &QPushButton::clicked, this, [this] {
        // `Params` is set only once the parameters page has been shown, so earlier pages store
        // nothing.
        if (fraParamEdit1->Params)
            KxProtege([this] { fraParamEdit1->StoreParam(); });
    });
    // Drops every earlier connection of Finish and Cancel, so the only handlers are `Finish`,
    // which saves first, and `Cancel`, which also removes the category filter.
    disconnect(btnFinish, nullptr, nullptr, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] { Finish(); });
    disconnect(btnCancFinish, nullptr, nullptr, nullptr);
    connect(btnCancFinish, &QPushButton::clicked, this, [this] { Cancel(); });

    m_query = std::make_unique<TGRQuery>();
    m_query->SetMetaData(DMGR()->Meta);
    // The category tree is bound to the query's category object and stays bound until the
    // destructor lets it go.
    fraCat->SetCategorie(m_query->Categorie());
    KxProtege([this] {
        TCheckAutorizacao checker(DMGR()->Meta->Connection());
        // The authorised category ids are read once per wizard; the `tsModel` filter uses them on
        // every showing of that page.
        checker.DocumentosAutorizados(m_authorizedCats, 11, QStringLiteral("actGRUsaCat"));
    });
}

TGRFrmQueryWizard::~TGRFrmQueryWizard()
{
    // The query goes before the child widgets: the tree lets go of its category first.
    fraCat->SetCategorie(nullptr);
    RemoveCategoryFilter();
    DMGR()->qSelCat->Close();
    DMGR()->qSelQuery->Close();
}

void TGRFrmQueryWizard::SetQueryKey(const QString& key, const QString& xml)
{
    // `SetMode` reads both values, so this call must come first.
    m_key = key;
    m_xml = xml;
}

void TGRFrmQueryWizard::SetMode(const QString& mode)
{
    m_mode = mode;
    // Outside edit mode only the mode is stored, and the walk keeps every page.
    if (mode != QLatin1String("EDITAR"))
        return;
    // The walk may not be taken from the pages yet: the form is made on its first show.
    QList<QWidget*> walk;
    for (int i = 0; i < Pages->count(); ++i)
        walk << Pages->widget(i);
    walk.removeAll(tsBegin);
    walk.removeAll(tsImport);
    SetPaginas(walk);
    // The category of a stored report cannot change.
    dblCat->setEnabled(false);
    lblFinish->setText(
        QStringLiteral("Pronto.\r\rPressione o botão finalizar para salvar as alterações e finalizar o assistente."));
    // Edit mode starts at the category page, the first page left after the two removals.
    Pages->setCurrentWidget(walk.first());
    // The XML is loaded first and the stored key is then set as the query's ID, so `Finish`
    // updates this row.
    m_query->SetXMLText(m_xml);
    m_query->SetID(m_key);
    const QVector<kxsql::TRow> rows =
        kxsql::Select(DMGR()->Meta->Connection(), QStringLiteral("SELECT DESCRIP, FK_CAT FROM GRQUERY WHERE PK_QUERY = :K"),
                      {{QStringLiteral("K"), m_key}});
    // With no matching row, the title stays empty and `CatID` keeps whatever the XML gave.
    if (!rows.isEmpty()) {
        ldbTitulo->setText(kxsql::Text(rows[0][0]).trimmed());
        m_query->CatID = kxsql::Text(rows[0][1]).trimmed();
    }
}

void TGRFrmQueryWizard::LoadCategories()
{
    TKxDataSet* cats = DMGR()->qSelCat;
    // Both shared datasets are opened only if closed, so one already open keeps its position and
    // state.
    if (!cats->Active())
        cats->Open();
    TKxDataSet* queries = DMGR()->qSelQuery;
    if (!queries->Active())
        queries->Open();
    lcbQuery->clear();
    // Each entry shows "title - category", for example "Vendas - Comercial", and carries the
    // query's `PK_QUERY` as its data.
    for (queries->First(); !queries->Eof(); queries->Next())
        lcbQuery->addItem(queries->FieldByName(QStringLiteral("DESCRIP"))->AsString().trimmed() + QStringLiteral(" - ") +
                              queries->FieldByName(QStringLiteral("CATDESCRIP"))->AsString().trimmed(),
                          queries->FieldByName(QStringLiteral("PK_QUERY"))->AsString().trimmed());
    // No source starts selected, so choosing the import option without picking a model is stopped
    // by `PodeAvancar`.
    lcbQuery->setCurrentIndex(-1);
}

void TGRFrmQueryWizard::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    KxProtege([this] { LoadCategories(); });
    // Edit mode opens on the first page of the reduced walk, because `tsBegin` and `tsImport` are
    // not in it.
    if (m_mode == QLatin1String("EDITAR"))
        Pages->setCurrentWidget(Paginas().first());
}

void TGRFrmQueryWizard::FormActivate()
{
    // Records, before the base handler runs, whether this is the first activation.
    const bool first = !FormAtivado();
    TGRFrmPadraoWizard::FormActivate();
    // Hides the wait indicator that the query dialog showed before opening this wizard.
    KxWaitHide();
    // The page shown before the activation waited for it.
    if (first && Pages->currentWidget())
        PaginaExibida(Pages->currentWidget());
}

void TGRFrmQueryWizard::RemoveCategoryFilter()
{
    TKxDataSet* cats = DMGR()->qSelCat;
    // `qSelCat` is shared through `DMGR()`, so the filter callback and the filtered flag are both
    // cleared, letting other users of it see every category.
    cats->OnFilterRecord = nullptr;
    cats->SetFiltered(false);
}

void TGRFrmQueryWizard::CopyReport()
{
    const QString source = lcbQuery->currentData().toString();
    // No source chosen means nothing is copied, and the query stays blank.
    if (source.isEmpty())
        return;
    TKxWaitGuard wait(QStringLiteral("Aguarde, o Assistente está copiando os dados da consulta..."));
    TGRMetaData* meta = DMGR()->Meta;
    // Deactivated around the XML load and reactivated afterwards, so the query rebuilds from the
    // copied definition.
    m_query->SetActive(false);
    m_query->SetXMLText(meta->GetQueryField(source, QStringLiteral("DATA")));
    m_query->SetActive(true);
    // A zero workflow id makes the rights page generate a fresh one, so the copy gets its own
    // grants.
    m_query->WorkFlowID = 0;
    // A new ID makes `Finish` insert a new row instead of updating the source query.
    m_query->SetID(TGRObject::NewID());
    m_query->CatID = meta->GetQueryField(source, QStringLiteral("FK_CAT")).trimmed();
    TGRQueryXMLLayoutBufList* layouts = m_query->Layouts();
    for (int i = 0; i < layouts->Count(); ++i) {
        TGRQueryXMLLayoutBuf* layout = layouts->Item(i);
        // Read under the source's key, then written under a key of its own.
        layout->SetXMLText(layout->GetXMLText());
        layout->SetID(TGRObject::NewID());
        // Each copied layout is re-pointed at this query rather than the one it was read from.
        layout->Query = m_query.get();
    }
    // Marks the copied category as loaded, so `LoadOrderPage` does not reload the query and throw
    // away the copied orders; the combo is locked for the same reason.
    m_loadedCat = m_query->CatID;
    dblCat->setEnabled(false);
}

void TGRFrmQueryWizard::PaginaExibida(QWidget* sheet)
{
    // Before activation the page is ignored; `FormActivate` replays it.
    if (!FormAtivado())
        return;
    KxProtege([&] {
        if (sheet == tsModel) {
            // Copies only when arriving from the import page with import checked, so coming back
            // from `tsOrder` does not copy again.
            if (PaginaAnterior() == tsImport && rbImport->isChecked())
                CopyReport();
            TKxDataSet* cats = DMGR()->qSelCat;
            if (!cats->Active())
                cats->Open();
            const QList<qint64> authorized = m_authorizedCats;
            // The filter holds its own copy of the authorised ids, not a reference into the
            // wizard.
            cats->OnFilterRecord = [authorized](TKxClientDataSet* ds) {
                return TDMGR::IsAuthorizedRow(ds, authorized);
            };
            cats->SetFiltered(true);
            // On a revisit the combo already holds entries, and its current choice is kept; on the
            // first visit the query's category is used.
            const QString current = dblCat->count() ? dblCat->currentData().toString() : m_query->CatID;
            dblCat->clear();
            for (cats->First(); !cats->Eof(); cats->Next())
                dblCat->addItem(cats->FieldByName(QStringLiteral("DESCRIP"))->AsString().trimmed(),
                                cats->FieldByName(QStringLiteral("PK_CAT"))->AsString().trimmed());
            // A stored or copied report keeps its category even when it is not among the user's.
            if (!m_query->CatID.isEmpty() && dblCat->findData(m_query->CatID) < 0)
                dblCat->addItem(kxsql::Text(kxsql::Select(DMGR()->Meta->Connection(),
                                                          QStringLiteral("SELECT DESCRIP FROM GRCAT WHERE PK_CAT = :K"),
                                                          {{QStringLiteral("K"), m_query->CatID}})
                                                .value(0)
                                                .value(0))
                                    .trimmed(),
                                m_query->CatID);
            // The query's category wins when set. For example, a copied report with `CatID` "12"
            // selects "12", whatever was chosen before.
            const QString wanted = m_query->CatID.isEmpty() ? current : m_query->CatID;
            // An empty wanted key selects the first category. A key that is not found gives -1,
            // meaning no selection, and `PodeAvancar` then refuses to advance.
            dblCat->setCurrentIndex(wanted.isEmpty() ? 0 : dblCat->findData(wanted));
        } else if (sheet == tsOrder)
            LoadOrderPage();
        else if (sheet == tsBreak)
            FillBreaks();
        else if (sheet == tsParams)
            FillParams();
        else if (sheet == TabSheet1) {
            // The title entered on `tsName` reaches the query before the layouts are listed or
            // edited.
            m_query->Name = ldbTitulo->text();
            FillLayouts();
        } else if (sheet == tsRights) {
            // The workflow id is generated once, from the `GR_WORKFLOWID` generator with step 1,
            // and is then kept across revisits and saved by `Finish`.
            if (m_query->WorkFlowID == 0)
                m_query->WorkFlowID =
                    int(DMGR()->Meta->Connection()->GenId(QStringLiteral("GR_WORKFLOWID"), 1));
            fraWF->DocumentId = QString::number(m_query->WorkFlowID);
            fraWF->DocumentType = 10;
            fraWF->Activity = QStringLiteral("actGRImpRel");
            fraWF->Connection = DMGR()->Meta->Connection();
            fraWF->Load();
            // Lets `Finish` save the grants; grants the user never saw are left untouched.
            m_rightsLoaded = true;
        }
    });
}

void TGRFrmQueryWizard::LoadOrderPage()
{
    const QString cat = dblCat->currentData().toString();
    // Reloads only when the chosen category differs from the loaded one or the query is inactive.
    // For example, going back and forth with the same category keeps the classification the user
    // built.
    if (cat != m_loadedCat || !m_query->Active()) {
        TKxWaitGuard wait(QStringLiteral("Aguarde... carregando os dados da consulta."));
        // Deactivated, re-categorised, then reactivated, so the columns are rebuilt for the new
        // category.
        if (!m_query->Active() || m_query->CatID != cat) {
            m_query->SetActive(false);
            m_query->CatID = cat;
            m_query->SetActive(true);
        }
        m_loadedCat = cat;
    }
    FillTree();
    FillOrders();
    // Opens the category root, so its fields show without a click.
    if (TreeUser->topLevelItemCount())
        TreeUser->topLevelItem(0)->setExpanded(true);
}

void TGRFrmQueryWizard::FillTree()
{
    fraCat->Rebuild();
}

void TGRFrmQueryWizard::FillOrders()
{
    fraListClas->clear();
    TGRQueryOrderColumnList* orders = m_query->Orders();
    for (int i = 0; i < orders->Count(); ++i) {
        TGRQueryOrderColumn* order = orders->Item(i);
        auto* item = new QTreeWidgetItem(fraListClas);
        // An order without a column is listed with empty text, which keeps rows and orders
        // aligned.
        item->setText(0, order->Column ? order->Column->Description() : QString());
        QwMarcaEstado(item, order->Order == 1);
    }
}

void TGRFrmQueryWizard::AddOrder(QTreeWidgetItem* node)
{
    // The root (the category) is no field.
    if (!node || !node->parent())
        return;
    // A node that maps to no column adds nothing.
    TGRMetaColumnInfo* field = NodeColumnOf(node);
    if (!field)
        return;
    TGRQueryOrderColumn* order = m_query->Orders()->AddOrderColumn();
    order->Column = field;
    // A new entry starts with direction 0, shown unchecked.
    order->Order = 0;
    auto* item = new QTreeWidgetItem(fraListClas);
    item->setText(0, node->text(0));
    QwMarcaEstado(item, false);
}

void TGRFrmQueryWizard::ToggleOrder(int row)
{
    TGRQueryOrderColumnList* orders = m_query->Orders();
    if (row < 0 || row >= orders->Count())
        return;
    TGRQueryOrderColumn* order = orders->Item(row);
    // Flips between 0 and 1 and redraws the mark. The blocked signals keep `itemChanged` from
    // flipping it back.
    order->Order = order->Order == 0 ? 1 : 0;
    QwMarcaEstado(fraListClas->topLevelItem(row), order->Order == 1);
}

void TGRFrmQueryWizard::MoveOrder(int row, int delta)
{
    TGRQueryOrderColumnList* orders = m_query->Orders();
    // For example, row 2 with delta -1 swaps with row 1. Row 0 with delta -1 gives -1 and is
    // rejected, as is a move past the last row.
    const int to = row + delta;
    if (row < 0 || row >= orders->Count() || to < 0 || to >= orders->Count())
        return;
    orders->Exchange(row, to);
    FillOrders();
    // The moved entry stays selected after the refill, so repeated clicks keep moving it.
    fraListClas->setCurrentItem(fraListClas->topLevelItem(to));
}

void TGRFrmQueryWizard::RemoveOrder(int row)
{
    TGRQueryOrderColumnList* orders = m_query->Orders();
    if (row < 0 || row >= orders->Count())
        return;
    delete orders->Item(row);
    // The list is rebuilt from `Orders()`, so the rows match whatever entries remain.
    FillOrders();
}

void TGRFrmQueryWizard::FillBreaks()
{
    // Breaks are derived from the current classification before they are listed.
    m_query->SyncBreaks();
    // Blocked while the list is rebuilt, so clearing and adding do not reach the `itemChanged`
    // handler.
    const QSignalBlocker block(ListBreaks);
    ListBreaks->clear();
    TGRQueryBreakList* breaks = m_query->Breaks();
    // Every break except the last is listed. For example, 3 breaks give 2 rows, so row i is break
    // i.
    for (int i = 0; i < breaks->Count() - 1; ++i) {
        TGRQueryBreak* br = breaks->Item(i);
        QStringList captions;
        for (int c = 0; c < br->BreakColumns()->Count(); ++c)
            if (auto* column = dynamic_cast<TGRMetaColumnInfo*>(br->BreakColumns()->GetItem(c)))
                captions << column->Description();
        auto* item = new QTreeWidgetItem(ListBreaks);
        item->setText(0, captions.join(QStringLiteral(" + ")));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        QwMarcaEstado(item, br->Checked);
    }
    // With only one break to offer, it is chosen for the user and stored as checked.
    if (ListBreaks->topLevelItemCount() == 1) {
        breaks->Item(0)->Checked = true;
        QwMarcaEstado(ListBreaks->topLevelItem(0), true);
    }
}

void TGRFrmQueryWizard::ToggleBreak(int row)
{
    // Bounded by the listed rows, which also keeps the last, unlisted break out of reach.
    if (row < 0 || row >= ListBreaks->topLevelItemCount())
        return;
    TGRQueryBreak* br = m_query->Breaks()->Item(row);
    br->Checked = !br->Checked;
    const QSignalBlocker block(ListBreaks);
    QwMarcaEstado(ListBreaks->topLevelItem(row), br->Checked);
}

void TGRFrmQueryWizard::FillParams()
{
    // Parameters added here belong to the report, not to its category.
    fraParamEdit1->CategoryParams = false;
    fraParamEdit1->Meta = DMGR()->Meta;
    // The query's own parameter list is attached before filling; once it is set, Next also stores
    // the parameter being edited.
    fraParamEdit1->Params = m_query->Params();
    // The parameter editor offers the same category field tree used for classification.
    fraParamEdit1->SetFieldTree(TreeUser);
    fraParamEdit1->FillParams();
    if (fraParamEdit1->TreeDB && fraParamEdit1->TreeDB->topLevelItemCount())
        fraParamEdit1->TreeDB->topLevelItem(0)->setExpanded(true);
}

bool TGRFrmQueryWizard::eventFilter(QObject* watched, QEvent* event)
{
    // Only the classification viewport is handled here; everything else goes to the base filter.
    if (watched == fraListClas->viewport()) {
        // Only a field of the category tree, never its root.
        const auto fromTree = [this](QDropEvent* drop) {
            return drop->source() == TreeUser && TreeUser->currentItem() && TreeUser->currentItem()->parent();
        };
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            if (fromTree(drag))
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Returning true keeps the list's own drag handling out, so an entry is made only
            // through `AddOrder`.
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (fromTree(drop)) {
                // A drop behaves exactly like a double click on the tree's current field.
                KxProtege([this] { AddOrder(TreeUser->currentItem()); });
                drop->acceptProposedAction();
            }
            return true;
        }
    }
    return TGRFrmPadraoWizard::eventFilter(watched, event);
}

void TGRFrmQueryWizard::FillLayouts()
{
    fraListLay->clear();
    TGRQueryXMLLayoutBufList* layouts = m_query->Layouts();
    for (int i = 0; i < layouts->Count(); ++i) {
        TGRQueryXMLLayoutBuf* layout = layouts->Item(i);
        // Layouts marked deleted are hidden, so a screen row can differ from the layout's index in
        // the list.
        if (layout->Deleted)
            continue;
        auto* item = new QTreeWidgetItem(fraListLay, {layout->Description});
        // Each row carries its layout pointer, which `LayoutAction` reads back instead of using
        // the row number.
        item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(layout));
    }
}

void TGRFrmQueryWizard::LayoutAction(int action)
{
    TGRQueryXMLLayoutBufList* layouts = m_query->Layouts();
    QTreeWidgetItem* current = fraListLay->currentItem();
    // `selected` is null when no row is current; remove and edit then do nothing.
    auto* selected = current ? static_cast<TGRQueryXMLLayoutBuf*>(current->data(0, Qt::UserRole).value<void*>()) : nullptr;
    if (action == 4 || action == 5) {
        // Both buttons move the layout in the query as well: the stored order is the order on screen.
        const int row = fraListLay->indexOfTopLevelItem(current);
        const int to = row + (action == 4 ? -1 : 1);
        // No current row, or a move past either end, does nothing.
        if (row < 0 || to < 0 || to >= fraListLay->topLevelItemCount())
            return;
        auto* other =
            static_cast<TGRQueryXMLLayoutBuf*>(fraListLay->topLevelItem(to)->data(0, Qt::UserRole).value<void*>());
        // Indexes are looked up by pointer because hidden deleted layouts shift the rows. For
        // example, in [A, B deleted, C], moving C up swaps list indexes 2 and 0.
        layouts->Exchange(layouts->IndexOf(selected), layouts->IndexOf(other));
        FillLayouts();
        fraListLay->setCurrentItem(fraListLay->topLevelItem(to));
        return;
    }
    if (action == 0) {
        // Removal only sets `Deleted`; `Finish` deletes the stored layout.
        if (!selected || Pergunta(QStringLiteral("Deseja excluir este layout?")) != IDYES)
            return;
        selected->Deleted = true;
    } else if (action == 1 || action == 3) {
        if (action == 3 && !selected)
            return;
        // The editor works on a separate buffer, so the original is changed only after the editor
        // accepts.
        auto buffer = std::make_unique<TGRQueryXMLLayoutBuf>();
        buffer->Query = m_query.get();
        buffer->Loaded = true;
        if (action == 3) {
            buffer->Description = selected->Description;
            buffer->SetXMLText(selected->GetXMLText());
        }
        // With no editor installed the result is false, and the `unique_ptr` frees the unused
        // buffer.
        const bool ok = LayoutEditor && LayoutEditor(this, m_query.get(), buffer.get(), TreeUser);
        if (!ok)
            return;
        if (action == 1) {
            // Ownership passes to the list, so `release` stops the `unique_ptr` from freeing it.
            layouts->Add(buffer.release());
        } else {
            selected->SetXMLText(buffer->GetXMLText());
            selected->Description = buffer->Description;
        }
    } else
        return;
    // Visible layouts are renumbered in order. For example, with three layouts of which the second
    // is deleted, the others become "Modelo 1" and "Modelo 2".
    int n = 0;
    for (int i = 0; i < layouts->Count(); ++i)
        if (!layouts->Item(i)->Deleted)
            layouts->Item(i)->Description = QStringLiteral("Modelo ") + QString::number(++n);
    FillLayouts();
}

bool TGRFrmQueryWizard::PodeAvancar(QWidget*)
{
    // Only the current page is checked, and at most one message is collected.
    QStringList errors;
    QWidget* page = Pages->currentWidget();
    if (page == tsImport && rbImport->isChecked() && lcbQuery->currentData().toString().isEmpty())
        errors << QStringLiteral("Você escolheu a opção \"Importar dados de um \rmodelo existente\", mas não escolheu "
                                 "o modelo \rque deseja importar. Escolha um modelo ou \rselecione a opção "
                                 "\"Consulta em branco\".");
    else if (page == tsModel && dblCat->currentData().toString().isEmpty())
        errors << QStringLiteral("Não foi selecionada uma categoria para o relatório.");
    else if (page == tsOrder && m_query->Orders()->Count() == 0)
        errors << QStringLiteral("O relatório deve ser classificado por um ou mais campos.");
    else if (page == tsBreak && m_query->Breaks()->CheckedCount() <= 1)
        errors << QStringLiteral("Selecione pelo menos uma quebra para o relatório.");
    else if (page == tsName && ldbTitulo->text().trimmed().isEmpty())
        errors << QStringLiteral("Digite um titulo para o relatório.");
    // Advancing is allowed only when `ShowInconsistencies` reports nothing for the collected
    // messages.
    return !TDMGR::ShowInconsistencies(errors);
}

void TGRFrmQueryWizard::Cancel()
{
    btnCancFinishClick();
    // The base cancel runs first, then the shared category filter is cleared.
    RemoveCategoryFilter();
}

void TGRFrmQueryWizard::Finish()
{
    TGRMetaData* meta = DMGR()->Meta;
    TKxConnection* connection = meta->Connection();
    {
        // The progress range is the column count, and the purge callback advances it one step at a
        // time.
        TKxWaitGuard wait(QStringLiteral("O gerador está otimizando o relatório... aguarde, por favor."),
                          m_query->Columns()->Count());
        KxProtege([this] { m_query->PurgeUnusedColumns([] { KxWaitStep(); }); });
    }
    TKxWaitGuard wait(QStringLiteral("Gravando..."));
    m_query->Name = ldbTitulo->text().trimmed();
    // A copied report already has an ID, so only a blank new report gets one here.
    if (m_mode != QLatin1String("EDITAR") && m_query->GetID().isEmpty())
        m_query->SetID(TGRObject::NewID());
    // Editing writes under the key passed to `SetQueryKey`; otherwise the query's own ID is used.
    const QString key = m_mode == QLatin1String("EDITAR") ? m_key : m_query->GetID();
    try {
        connection->StartTransaction();
        // The inner handler rolls back and rethrows, so the outer handler can report the error
        // with nothing left half written.
        try {
            const QVariantMap row{{QStringLiteral("K"), key},
                                  {QStringLiteral("D"), m_query->Name},
                                  {QStringLiteral("C"), dblCat->currentData().toString()},
                                  {QStringLiteral("W"), m_query->WorkFlowID},
                                  {QStringLiteral("X"), m_query->SaveToXML()}};
            // Update first; if no row matched, the same values are inserted. New and edited
            // reports therefore go through the same statements.
            if (kxsql::Exec(connection,
                            QStringLiteral("UPDATE GRQUERY SET DESCRIP = :D, FK_CAT = :C, WFID = :W, DATA = :X "
                                           "WHERE PK_QUERY = :K"),
                            row) == 0)
                kxsql::Exec(connection,
                            QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, WFID, DATA) "
                                           "VALUES (:K, :D, :C, :W, :X)"),
                            row);
            TGRQueryXMLLayoutBufList* layouts = m_query->Layouts();
            for (int i = 0; i < layouts->Count(); ++i) {
                TGRQueryXMLLayoutBuf* layout = layouts->Item(i);
                // Deleted layouts are removed and loaded ones saved under the report key. Layouts
                // that are neither are not written.
                if (layout->Deleted)
                    meta->DeleteLayout(layout->GetID());
                else if (layout->Loaded)
                    meta->SaveLayout(layout->GetID(), key, layout->GetXMLText());
            }
            // The rights frame is pointed at the saving connection and current workflow id, even
            // if its page was visited before the id changed.
            fraWF->DocumentId = QString::number(m_query->WorkFlowID);
            fraWF->Connection = connection;
            // Grants never shown are left as they are, never replaced by an empty list.
            if (m_rightsLoaded && m_query->WorkFlowID != 0)
                fraWF->Save();
            connection->Commit();
        } catch (...) {
            connection->Rollback();
            throw;
        }
    } catch (const std::exception& e) {
        // The wait indicator is hidden before the error message, so it does not cover the message.
        wait.Hide();
        Mensagem(MsgSaveError + QString::fromUtf8(e.what()), 0);
    }
    wait.Hide();
    // Runs after a failed save as well: the filter is cleared and the base finish closes the
    // wizard.
    RemoveCategoryFilter();
    TGRFrmPadraoWizard::btnFinishClick();
}
