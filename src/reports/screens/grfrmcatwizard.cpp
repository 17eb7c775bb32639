/*
 * Runs a wizard that creates or edits a report category over five pages: name, group and master
 * table; the field tree; fixed parameters; rights; finish. One TGRCategorie is shared by the
 * pages: fraTreeCat shows and edits its tree, fraParams edits its fixed parameter list, and its
 * loaded nodes are tied to fraDBTree items through OnLoadNode and ResolveNode. OpenData reads
 * DMGR()->qCat and the groups into the editors; Finish writes the editors and the category's XML
 * back into that record and applies it together with the rights in one kxsql::Grava call. SetMode
 * must run before FormShow, since OpenData, LoadTrees and Finish read m_mode. Each step forward is
 * checked by PodeAvancar against the current page's problems.
 */
#include "grfrmcatwizard.h"

#include "checktreeview.h"
#include "dcmetamanager.h"
#include "dmgr.h"
#include "grcategorie.h"
#include "grfracattree.h"
#include "grfradbtree.h"
#include "grfraparamedit.h"
#include "grfrmmsg.h"
#include "grfrmpadraowizardpaginas.h"
#include "grgrupos.h"
#include "grmetadata.h"
#include "grnodeinfo.h"
#include "grobjecttree.h"
#include "grqueryparam.h"
#include "grvalues.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "manautorizacaodest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace wizardpaginas;

namespace {

// A null connection falls back to the program's default.
TKxConnection* ConexaoDe(TKxConnection* connection)
{
    return connection ? connection : TKxConnection::GetDefault();
}

// The dictionary's tables and the database's own ones, sorted, once each.
QStringList NomesDeTabelas(TGRMetaData* meta, TKxConnection* connection)
{
    // Merges the data dictionary's table names with the database's user tables, leaving out system
    // tables and views; names are trimmed, uppercased, stripped of duplicates and sorted, so "
    // clientes" and "CLIENTES" give one entry.
    QStringList names;
    // Without a meta manager only the database's own tables are listed.
    if (TDCMetaManager* manager = meta->MetaManager())
        manager->GetTableNames(names);
    const auto rows = kxsql::Select(connection, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
                                                               "RDB$VIEW_BLR IS NULL"));
    for (const kxsql::TRow& row : rows)
        names << row.value(0).toString();
    QStringList out;
    for (const QString& name : std::as_const(names)) {
        const QString upper = name.trimmed().toUpper();
        if (!upper.isEmpty() && !out.contains(upper))
            out << upper;
    }
    out.sort();
    return out;
}

} // namespace

// --- TfraCatCad

TfraCatCad::TfraCatCad(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // Stacks a caption, the editor and a wrapped help text under one another.
    const auto linha = [&](const QString& label, QWidget* editor, const QString& help) {
        layout->addWidget(new QLabel(label, this));
        layout->addWidget(editor);
        auto* hint = new QLabel(help, this);
        hint->setWordWrap(true);
        layout->addWidget(hint);
    };
    edDescrip = new QLineEdit(this);
    edDescrip->setObjectName(QStringLiteral("DESCRIP"));
    edDescrip->setMaxLength(100);
    cbGrp = new QComboBox(this);
    cbGrp->setObjectName(QStringLiteral("FK_GRP"));
    cbMaster = new QComboBox(this);
    cbMaster->setObjectName(QStringLiteral("MASTERTABLE"));
    cbMaster->setMaxVisibleItems(16);
    linha(QStringLiteral("Nome da Categoria"), edDescrip,
          QStringLiteral("O nome identifica a categoria na lista de categorias e no assistente de relatórios."));
    linha(QStringLiteral("Grupo"), cbGrp, QStringLiteral("O grupo ao qual a categoria e seus relatórios pertencem."));
    linha(QStringLiteral("Tabela mestre"), cbMaster,
          QStringLiteral("A tabela de onde partem os campos da categoria; as demais tabelas são alcançadas pelas "
                         "suas chaves estrangeiras."));
    layout->addStretch();
}

QString TfraCatCad::GroupKey() const
{
    // The item data holds PK_GRP as added in OpenData; with nothing selected the key is empty,
    // which Problems reports.
    return cbGrp->currentIndex() < 0 ? QString() : cbGrp->currentData().toString().trimmed();
}

void TfraCatCad::SetGroupKey(const QString& key)
{
    // findData gives -1 for a key absent from the list, so an unknown key leaves no group
    // selected.
    cbGrp->setCurrentIndex(key.trimmed().isEmpty() ? -1 : cbGrp->findData(key.trimmed()));
}

QString TfraCatCad::MasterTable() const
{
    return cbMaster->currentIndex() < 0 ? QString() : cbMaster->currentText().trimmed();
}

QStringList TfraCatCad::Problems() const
{
    QStringList problems;
    if (GroupKey().isEmpty())
        problems << QStringLiteral("A categoria deve pertencer a um grupo. \rInforme um grupo para esta categoria.");
    if (edDescrip->text().trimmed().isEmpty())
        problems << QStringLiteral("O nome para a categoria não foi informado.");
    if (MasterTable().isEmpty())
        problems << QStringLiteral("A tabela mestre da categoria não foi selecionada.");
    return problems;
}

bool TfraCatCad::Validate() const
{
    QStringList problems = Problems();
    // Valid only when ShowInconsistencies returns false for the list Problems built.
    return !TDMGR::ShowInconsistencies(problems);
}

// --- TGRFrmCatTables

TGRFrmCatTables::TGRFrmCatTables(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Tabelas usadas na categoria"));
    resize(360, 400);
    auto* layout = new QVBoxLayout(this);
    Tree = new QTreeWidget(this);
    Tree->setHeaderHidden(true);
    layout->addWidget(Tree, 1);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TGRFrmCatTables::SetCategorie(TGRCategorie* categorie)
{
    Tree->clear();
    auto* root = new QTreeWidgetItem(QStringList(QStringLiteral("Tabelas")));
    Tree->addTopLevelItem(root);
    // A null category leaves just the "Tabelas" root.
    for (int i = 0; categorie && i < categorie->Columns()->Count(); ++i) {
        TGRMetaColumnInfo* column = ColumnInfoAt(categorie->Columns(), i);
        TGRNodeInfo* info = column ? column->NodeInfo() : nullptr;
        if (!info)
            continue;
        QTreeWidgetItem* at = root;
        QString previous;
        // Each "||" step names its table before the first dot; a step repeating the previous table
        // is skipped and children are merged case-insensitively, so paths "A.X||B.Y" and
        // "A.X||B.Z" share the branch Tabelas > A > B.
        for (const QString& step : info->SourceTree.split(QStringLiteral("||"), Qt::SkipEmptyParts)) {
            const QString table = step.section(QLatin1Char('.'), 0, 0).trimmed();
            if (table.isEmpty() || table.compare(previous, Qt::CaseInsensitive) == 0)
                continue;
            previous = table;
            QTreeWidgetItem* next = nullptr;
            for (int c = 0; c < at->childCount() && !next; ++c) {
                if (at->child(c)->text(0).compare(table, Qt::CaseInsensitive) == 0)
                    next = at->child(c);
            }
            at = next ? next : new QTreeWidgetItem(at, QStringList(table));
        }
    }
    Tree->expandAll();
}

// --- TGRFrmCatWizard

TGRFrmCatWizard::TGRFrmCatWizard(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_cat(std::make_unique<TGRCategorie>())
{
    setWindowTitle(QStringLiteral("Assistente de configuração de categorias"));
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Assistentente de configuração de categorias"));
    Label2->setText(QStringLiteral("O Assistente de configuração de categorias irá ajudá-lo no processo de criar uma "
                                   "categoria.\n\nClique no botão Avançar para continuar."));

    tsName = NovaPagina(Pages, QStringLiteral("Nome da categoria e tabela mestre"), "tsName");
    fraCatCad = new TfraCatCad(tsName);
    Layout(tsName)->addWidget(fraCatCad);

    tsTree = NovaPagina(Pages, QStringLiteral("Selecionar os campos e montar a árvore da categoria"), "tsTree");
    auto* instrucao = new QLabel(QStringLiteral("Arraste os campos da árvore da esquerda para a árvore da direita."),
                                 tsTree);
    Layout(tsTree)->addWidget(instrucao);
    auto* trees = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    left->addWidget(new QLabel(QStringLiteral("Tabelas no banco de dados"), tsTree));
    fraDBTree = new TGRFraDBTree(tsTree);
    left->addWidget(fraDBTree, 1);
    auto* right = new QVBoxLayout();
    right->addWidget(new QLabel(QStringLiteral("Árvore da Categoria"), tsTree));
    fraTreeCat = new TGRFraTreeCat(tsTree);
    right->addWidget(fraTreeCat, 1);
    auto* botoes = new QHBoxLayout();
    btnExcluir = new QPushButton(QStringLiteral("&Excluir"), tsTree);
    btnRenomear = new QPushButton(QStringLiteral("&Renomear"), tsTree);
    btnTabelas = new QPushButton(QStringLiteral("Ver tabelas usadas"), tsTree);
    botoes->addWidget(btnExcluir);
    botoes->addWidget(btnRenomear);
    botoes->addWidget(btnTabelas);
    right->addLayout(botoes);
    trees->addLayout(left, 1);
    trees->addLayout(right, 1);
    Layout(tsTree)->addLayout(trees, 1);

    tsParams = NovaPagina(Pages, QStringLiteral("Definir parâmetros fixos para a consulta"), "tsParams");
    fraParams = new TGRFraParamEdit(tsParams);
    Layout(tsParams)->addWidget(fraParams, 1);

    tsRights = NovaPagina(Pages, QStringLiteral("Segurança"), "tsRights");
    auto* rights = new QLabel(QStringLiteral("Selecione os colaboradores ou células que poderão usar esta categoria "
                                             "para construir relatórios, além de você."),
                              tsRights);
    rights->setWordWrap(true);
    Layout(tsRights)->addWidget(rights);
    fraAut = new TmanAutorizacaoDest(tsRights);
    Layout(tsRights)->addWidget(fraAut, 1);

    tsFinish = NovaPagina(Pages, QStringLiteral("Finalizar a configuração"), "tsFinish");
    lblFinish = new QLabel(QStringLiteral("Pronto.\n\nPara criar a categoria pressione o botão Finalizar."), tsFinish);
    lblFinish->setWordWrap(true);
    Layout(tsFinish)->addWidget(lblFinish);
    Layout(tsFinish)->addStretch();
    // This list fixes the order the wizard steps through its pages.
    SetPaginas({tsBegin, tsName, tsTree, tsParams, tsRights, tsFinish});

    // The category being built, its tree the drop target.
    SetMetaData(DMGR()->Meta);
    // Every node loaded from the category's XML is handed to ResolveNode to find its database tree
    // item and column.
    m_cat->OnLoadNode = [this](TGRObjectTree*& node, const QString& sourceTree) { ResolveNode(node, sourceTree); };
    fraTreeCat->DropTarget = true;
    fraTreeCat->SetCategorie(m_cat.get());
    // Parameter edits go straight into the category's fixed list; the destructor unbinds it before
    // the category is freed.
    fraParams->Params = m_cat->FixedParams();
    fraParams->CategoryParams = true;
    fraParams->cbInfo->hide();
    fraParams->gbCols->hide();

    // The base handler of the finish button is dropped so only Finish runs, inside KxProtege.
    disconnect(btnFinish, &QPushButton::clicked, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] { KxProtege([this] { Finish(); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(btnRenomear, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem* item = fraTreeCat->Tree->currentItem();
        // The top item is the category itself and is neither renamed nor deleted.
        if (!item || !item->parent())
            return;
        TGRFrmEdit dialog(this);
        dialog.edCap->setText(item->text(0));
        if (dialog.exec() == QDialog::Accepted)
            RenameSelected(dialog.edCap->text());
    });
    connect(btnTabelas, &QPushButton::clicked, this, [this] {
        TGRFrmCatTables viewer(this);
        viewer.SetCategorie(m_cat.get());
        viewer.exec();
    });
    connect(fraTreeCat->Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        UpdateTreeButtons();
        // The field's database node is shown beside it.
        TGRNodeInfo* info = NodeInfoOf(item);
        // DBNode is set by ResolveNode to the matching database tree item, which is selected and
        // scrolled into view.
        if (auto* db = info ? static_cast<QTreeWidgetItem*>(info->DBNode) : nullptr) {
            fraDBTree->Tree->setCurrentItem(db);
            fraDBTree->Tree->scrollToItem(db);
        }
    });
    UpdateTreeButtons();
}

TGRFrmCatWizard::~TGRFrmCatWizard()
{
    // Views and the parameter binding let go of the category and the tree items before m_cat is
    // freed, since its nodes point at items of both trees.
    fraTreeCat->SetCategorie(nullptr);
    fraParams->Params = nullptr;
    fraTreeCat->Tree->clear();
    fraDBTree->Clear();
    m_cat.reset();
    // The shared datasets are closed only if OpenData opened them.
    if (m_dataOpen) {
        DMGR()->qCat->Close();
        DMGR()->qSelGrp->Close();
    }
}

void TGRFrmCatWizard::SetMetaData(TGRMetaData* meta)
{
    m_meta = meta;
    m_cat->MetaData = meta;
    fraDBTree->Meta = meta;
    fraParams->Meta = meta;
}

void TGRFrmCatWizard::SetMode(const QString& mode)
{
    // The mode is kept uppercase, so "editar" also selects edit mode.
    m_mode = mode.toUpper();
    if (m_mode == QLatin1String("EDITAR")) {
        lblFinish->setText(QStringLiteral("Pronto.\r\rPara salvar as alterações feitas na consulta pressione o botão OK."));
        fraCatCad->cbMaster->setEnabled(false);
        Pages->setCurrentWidget(Paginas().first());
    }
}

void TGRFrmCatWizard::OpenData()
{
    TKxDataSet* cat = DMGR()->qCat;
    TKxDataSet* grupos = DMGR()->qSelGrp;
    cat->Close();
    cat->SetConnection(Connection);
    // In edit mode the record of CategoryKey is loaded; otherwise a fixed literal key is passed,
    // and an empty result appends a new record.
    cat->SetParamByName(QStringLiteral("PK_CAT"), m_mode == QLatin1String("EDITAR") ? CategoryKey : QStringLiteral("A"));
    cat->Open();
    grupos->Close();
    grupos->SetConnection(Connection);
    grupos->Open();
    m_dataOpen = true;
    // The record is put in insert or edit state here so Finish can set fields and Post.
    if (cat->IsEmpty())
        cat->Append();
    else
        cat->Edit();
    fraCatCad->cbGrp->clear();
    // PK_GRP is kept as item data, which GroupKey and SetGroupKey read.
    for (grupos->First(); !grupos->Eof(); grupos->Next())
        fraCatCad->cbGrp->addItem(grupos->FieldByName(QStringLiteral("DESCRIP"))->AsString().trimmed(),
                                  grupos->FieldByName(QStringLiteral("PK_GRP"))->AsString().trimmed());
    fraCatCad->edDescrip->setText(cat->FieldByName(QStringLiteral("DESCRIP"))->AsString().trimmed());
    fraCatCad->SetGroupKey(cat->FieldByName(QStringLiteral("FK_GRP"))->AsString());
}

void TGRFrmCatWizard::FormShow()
{
    // The record and group list are loaded before the base show runs, so the editors are filled
    // when pages appear.
    OpenData();
    TGRFrmPadraoWizard::FormShow();
}

void TGRFrmCatWizard::ShowPage(QWidget* page)
{
    {
        // Page signals are blocked while switching, so the page setup runs once, through the
        // direct PaginaExibida call.
        const QSignalBlocker block(Pages);
        Pages->setCurrentWidget(page);
    }
    PaginaExibida(page);
}

void TGRFrmCatWizard::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsName) {
        fraCatCad->cbGrp->setFocus();
        // The table list is queried only on the first visit to the page.
        if (!m_tablesFilled) {
            m_tablesFilled = true;
            const QSignalBlocker block(fraCatCad->cbMaster);
            fraCatCad->cbMaster->addItems(NomesDeTabelas(m_meta, ConexaoDe(Connection)));
        }
        const QString master = DMGR()->qCat->Active()
                                   ? DMGR()->qCat->FieldByName(QStringLiteral("MASTERTABLE"))->AsString().trimmed()
                                   : QString();
        if (!master.isEmpty()) {
            // A stored master absent from the list is appended so it can still be selected.
            int index = fraCatCad->cbMaster->findText(master.toUpper());
            if (index < 0) {
                fraCatCad->cbMaster->addItem(master.toUpper());
                index = fraCatCad->cbMaster->count() - 1;
            }
            fraCatCad->cbMaster->setCurrentIndex(index);
        } else if (m_lastMaster.isEmpty()) {
            fraCatCad->cbMaster->setCurrentIndex(-1);
        }
    } else if (sheet == tsTree) {
        const QString master = fraCatCad->MasterTable();
        // Trees are rebuilt only when the master changes, compared case-insensitively; going back
        // and forward with the same master keeps the fields already dropped.
        if (master.compare(m_lastMaster, Qt::CaseInsensitive) != 0) {
            TMessage::Show(QStringLiteral("Aguarde... o gerador está carregando a árvore."));
            try {
                LoadTrees(master, fraCatCad->edDescrip->text().trimmed(),
                          m_mode == QLatin1String("EDITAR") ? CategoryData : QString());
            } catch (...) {
                // The wait message is hidden on failure too, and the error is passed on.
                TMessage::Hide();
                throw;
            }
            TMessage::Hide();
            m_lastMaster = master;
        }
    } else if (sheet == tsParams) {
        // The field tree is copied on each visit, so parameters can use fields added since the
        // last one.
        fraParams->SetFieldTree(fraTreeCat->Tree);
    } else if (sheet == tsRights) {
        // A workflow id is drawn from the generator only once; Finish reuses it.
        if (m_cat->WorkFlowID == 0) {
            const auto rows = kxsql::Select(ConexaoDe(Connection),
                                            QStringLiteral("SELECT GEN_ID(GR_WORKFLOWID, 1) FROM RDB$DATABASE"));
            m_cat->WorkFlowID = rows.isEmpty() ? 0 : rows.first().value(0).toInt();
        }
        fraAut->Connection = Connection;
        fraAut->DocumentId = QString::number(m_cat->WorkFlowID);
        fraAut->DocumentType = 11;
        fraAut->Activity = QStringLiteral("actGRUsaCat");
        fraAut->Load();
        m_rightsLoaded = true;
    }
}

void TGRFrmCatWizard::LoadTrees(const QString& master, const QString& name, const QString& xml)
{
    // The category lets go of the fields first, then the database tree.
    m_cat->SetActive(false);
    fraTreeCat->Tree->clear();
    fraDBTree->Clear();
    fraDBTree->MasterTable = master;
    fraDBTree->AddTable(master, master, name);
    if (m_mode == QLatin1String("EDITAR"))
        m_cat->CatID = CategoryKey;
    m_cat->Description = name;
    // A new category loads an empty XML text.
    m_cat->SetXMLText(xml);
    // The category is reactivated only after the database tree is rebuilt, so ResolveNode can find
    // each node's path in it.
    m_cat->SetActive(true);
    m_cat->CategorieTable = master;
    // The parameter list is refilled from the newly loaded category.
    fraParams->FillParams();
}

void TGRFrmCatWizard::ResolveNode(TGRObjectTree*& node, const QString& sourceTree)
{
    QTreeWidgetItem* first = fraDBTree->Tree->topLevelItem(0);
    QTreeWidgetItem* found = first ? FindNodeByPath(first, sourceTree) : nullptr;
    TGRNodeInfo* info = NodeInfoOf(found);
    // A node whose path no longer reaches a database column is kept without node info.
    if (!found || !info || !info->Column()) {
        node->SetNodeInfo(nullptr);
        return;
    }
    node->SetNodeInfo(info);
    // The link is two-way: the info points back to the category node and to the database item.
    info->TreeNode = node;
    info->DBNode = found;
}

QStringList TGRFrmCatWizard::ParamProblems(TGRQueryParamList* params)
{
    QStringList lines{QStringLiteral("O(s) seguinte(s) parametro(s) está(ão) com o(s) valor(es) incorreto(s).")};
    for (int i = 0; params && i < params->Count(); ++i) {
        TGRQueryParam* param = params->Item(i);
        if (!param)
            continue;
        // Type 0 needs at least one value, type 1 exactly two, type 2 at least one; other types
        // are not checked, so an ESCOPO parameter with 3 values is reported.
        const int count = param->Values()->Count();
        QString rule;
        if (param->ParamType == 0 && count == 0)
            rule = QStringLiteral("para parametros do tipo NORMAL deve ser informado um valor.");
        else if (param->ParamType == 1 && count != 2)
            rule = QStringLiteral("para parametros do tipo ESCOPO, deve ser informado dois valores.");
        else if (param->ParamType == 2 && count == 0)
            rule = QStringLiteral("para parametros do tipo LISTA deve ser informado pelo menos um valor.");
        if (!rule.isEmpty())
            lines << QStringLiteral("  ") + param->Caption + QStringLiteral(": ") + rule;
    }
    // Only the header line means nothing was wrong, so an empty list is returned.
    if (lines.size() == 1)
        lines.clear();
    return lines;
}

QStringList TGRFrmCatWizard::PageProblems(QWidget* page)
{
    if (page == tsName)
        return fraCatCad->Problems();
    if (page == tsTree) {
        // The category root is one node, so fewer than two nodes means no field was dropped.
        if (AllNodes(fraTreeCat->Tree).size() < 2)
            return {QStringLiteral("A categoria deve conter pelo menos um campo.\rSelecione os campos da categoria "
                                   "arratando-os\rda arvore da esquerda para a arvore da direita.")};
        return {};
    }
    if (page == tsParams) {
        // Pending edits of the shown parameter are stored before its values are checked.
        fraParams->StoreParam();
        return ParamProblems(m_cat->FixedParams());
    }
    return {};
}

bool TGRFrmCatWizard::PodeAvancar(QWidget* nextPage)
{
    Q_UNUSED(nextPage);
    // Only the page being left is checked, whatever the target page.
    QStringList problems = PageProblems(Pages->currentWidget());
    return !TDMGR::ShowInconsistencies(problems);
}

void TGRFrmCatWizard::UpdateTreeButtons()
{
    QTreeWidgetItem* item = fraTreeCat->Tree->currentItem();
    const bool field = item && item->parent();
    btnExcluir->setEnabled(field);
    btnRenomear->setEnabled(field);
}

void TGRFrmCatWizard::RenameSelected(const QString& text)
{
    fraTreeCat->RenameNode(fraTreeCat->Tree->currentItem(), text);
}

void TGRFrmCatWizard::DeleteSelected()
{
    fraTreeCat->DeleteNode(fraTreeCat->Tree->currentItem());
    UpdateTreeButtons();
}

bool TGRFrmCatWizard::Finish()
{
    TKxDataSet* cat = DMGR()->qCat;
    // Finish may run without a prior FormShow, so the record is opened here.
    if (!m_dataOpen)
        OpenData();
    const QString name = fraCatCad->edDescrip->text().trimmed();
    const QString master = fraCatCad->MasterTable();
    if (m_mode != QLatin1String("EDITAR"))
        cat->FieldByName(QStringLiteral("PK_CAT"))->SetAsString(m_cat->CatID);
    // Pending parameter edits and node paths are brought up to date before SaveToXML serialises
    // the category.
    fraParams->StoreParam();
    fraTreeCat->UpdateAllPaths();
    m_cat->Description = name;
    m_cat->CategorieTable = master;
    // The tree's root caption follows the category name.
    if (TGRObjectTree* root = m_cat->Tree()->GetChild(0))
        root->SetCaption(name);
    // Needed when the rights page was never shown and no id was drawn yet.
    if (m_cat->WorkFlowID == 0) {
        const auto rows =
            kxsql::Select(ConexaoDe(Connection), QStringLiteral("SELECT GEN_ID(GR_WORKFLOWID, 1) FROM RDB$DATABASE"));
        m_cat->WorkFlowID = rows.isEmpty() ? 0 : rows.first().value(0).toInt();
    }
    cat->FieldByName(QStringLiteral("DESCRIP"))->SetAsString(name);
    cat->FieldByName(QStringLiteral("FK_GRP"))->SetAsString(fraCatCad->GroupKey());
    cat->FieldByName(QStringLiteral("MASTERTABLE"))->SetAsString(master);
    cat->FieldByName(QStringLiteral("DATA"))->SetAsString(m_cat->SaveToXML());
    cat->FieldByName(QStringLiteral("WFID"))->SetAsInteger(m_cat->WorkFlowID);
    // Post only fills the dataset's record; ApplyChanges inside Grava sends it together with the
    // rights.
    cat->Post();
    bool ok = true;
    try {
        kxsql::Grava(ConexaoDe(Connection), [&] {
            // If the rights page was never loaded, the rights frame is pointed at this category's
            // workflow id here so Save stores under it.
            if (!m_rightsLoaded) {
                fraAut->Connection = Connection;
                fraAut->DocumentId = QString::number(m_cat->WorkFlowID);
                fraAut->DocumentType = 11;
                fraAut->Activity = QStringLiteral("actGRUsaCat");
            }
            fraAut->Save();
            cat->ApplyChanges();
        });
    } catch (...) {
        // The error is reported and swallowed; the caller sees only the false result.
        ok = false;
        Mensagem(QStringLiteral("Ocorreu um erro ao gravar a categoria no banco de dados."), 0);
    }
    // Navigation happens whether or not saving succeeded.
    Navega(3);
    return ok;
}
