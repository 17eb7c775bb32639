/*
 * Builds a tree of stored reports grouped by report group, fed by one lazily created dataset that
 * joins reports, categories and groups. GetDataSet opens that query on demand, first loading the
 * ids the user is authorised to for Activity, and installs FilterRecord so every walk over the
 * rows skips reports the user may not see. LoadGroups rebuilds the combo from the distinct group
 * keys while keeping m_comboKeys index-aligned with the combo entries, then calls Fill, which
 * scans the rows once per selected group. Fill remembers the last applied combo text so repeated
 * signals do nothing; LoadGroups and Refresh clear that memo to force a rebuild.
 */
#include "grfraquerytree.h"

#include "checkautorizacao.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxprotege.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kTodos = QStringLiteral("<Todos...>");
const QString kPersonalizado = QStringLiteral("<Personalizado...>");
// Each report node keeps its PK_QUERY under this role; group nodes and the placeholder node have
// none, so KeyOfNode gives an empty string for them.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kCatalogueRole = Qt::UserRole + 1;

// Fields are read by name and trimmed, so padded CHAR values compare equal to the keys kept in the
// combo.
QString Text(TKxClientDataSet* dataSet, const char* field)
{
    return dataSet->FieldByName(QString::fromLatin1(field))->AsString().trimmed();
}

} // namespace

const QString TFraQueryTree::NoItems = QStringLiteral("Sem items para exibir...");

TFraQueryTree::TFraQueryTree(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TFraQueryTree"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    m_label = new QLabel(QStringLiteral("Exibir os relatórios do grupo:"), this);
    cbFilter = new QComboBox(this);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    cbFilter->setMaxVisibleItems(15);
    top->addWidget(m_label);
    top->addWidget(cbFilter, 1);
    layout->addLayout(top);
    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setSortingEnabled(true);
    Tree->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(Tree, 1);
    // A combo change rebuilds the tree through KxProtege; the memo in Fill makes a change back to
    // the same text cost nothing.
    connect(cbFilter, &QComboBox::currentIndexChanged, this, [this] { KxProtege([this] { Fill(); }); });
    connect(Tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
}

TFraQueryTree::~TFraQueryTree() = default;

void TFraQueryTree::SetConnection(TKxConnection* connection)
{
    m_connection = connection;
    // Closing drops the rows, so the next GetDataSet reopens on the new connection and reloads the
    // authorisations.
    if (m_dataSet)
        m_dataSet->Close();
}

void TFraQueryTree::SetCustomGroups(const QStringList& groupKeys)
{
    m_customGroups = groupKeys;
}

TKxDataSet* TFraQueryTree::GetDataSet()
{
    if (!m_dataSet) {
        m_dataSet = std::make_unique<TKxDataSet>();
        m_dataSet->SetCommandUpperCase(true);
        m_dataSet->SetCommandText(QStringLiteral(
            "SELECT A.PK_QUERY, A.DESCRIP, A.FK_CAT, B.DESCRIP AS CATDESCRIP, (CASE WHEN C.DESCRIP IS NULL THEN "
            "D.DESCRIP ELSE C.DESCRIP END) AS GRPDESCRIP, (CASE WHEN C.PK_GRP IS NULL THEN D.PK_GRP ELSE C.PK_GRP END) "
            "AS PK_GRP, A.WFID, (CASE WHEN C.PK_GRP IS NULL THEN 'KR' ELSE 'DUVO' END) AS TP FROM GRQUERY A LEFT JOIN "
            "GRCAT B ON (A.FK_CAT = B.PK_CAT) LEFT JOIN GRGRP C ON (B.FK_GRP = C.PK_GRP) LEFT JOIN GRGRP D ON "
            "(A.FK_GRP = D.PK_GRP) ORDER BY 6, A.DESCRIP"));
    }
    // The authorised ids are reloaded only when the query is opened, so they stay cached until
    // SetConnection or Refresh closes it.
    if (!m_dataSet->Active()) {
        m_dataSet->SetConnection(m_connection);
        m_authorized.clear();
        TCheckAutorizacao checker(m_connection);
        checker.DocumentosAutorizados(m_authorized, 10, Activity);
        m_dataSet->Open();
        // FilterRecord is installed after Open and then applies to every later First/Next walk in
        // LoadGroups and Fill.
        m_dataSet->OnFilterRecord = [this](TKxClientDataSet* ds) { return FilterRecord(ds); };
        m_dataSet->SetFiltered(true);
    }
    return m_dataSet.get();
}

bool TFraQueryTree::FilterRecord(TKxClientDataSet* dataSet) const
{
    if (ShowAll)
        return true;
    TKxField* wfid = dataSet->FieldByName(QStringLiteral("WFID"));
    // A null WFID counts as 0, so reports without a workflow id are always listed.
    const qint64 id = wfid->IsNull() ? 0 : wfid->AsLargeInt();
    return id == 0 || m_authorized.contains(id);
}

void TFraQueryTree::LoadGroups()
{
    TKxDataSet* dataSet = GetDataSet();
    // Blocking the combo keeps clear and addItem from firing Fill once per change; Fill is called
    // once at the end instead.
    const QSignalBlocker block(cbFilter);
    cbFilter->clear();
    cbFilter->addItem(kTodos);
    if (!m_customGroups.isEmpty())
        cbFilter->addItem(kPersonalizado);
    m_comboKeys.clear();
    for (int i = 0; i < cbFilter->count(); ++i)
        m_comboKeys << cbFilter->itemText(i);
    QString previous;
    bool first = true;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        const QString group = Text(dataSet, "PK_GRP");
        // The query sorts by column 6, PK_GRP, so one group's rows are adjacent and a key
        // differing from the previous row starts a new entry; rows with no group are skipped.
        if (!group.isEmpty() && (first || group != previous)) {
            cbFilter->addItem(Text(dataSet, "GRPDESCRIP"));
            m_comboKeys << group;
        }
        previous = group;
        first = false;
    }
    cbFilter->setCurrentIndex(m_customGroups.isEmpty() ? 0 : 1);
    m_hasApplied = false;
    Fill();
}

void TFraQueryTree::Fill()
{
    const QString text = cbFilter->currentText();
    if (m_hasApplied && text == m_applied)
        return;
    TKxDataSet* dataSet = GetDataSet();
    Tree->clear();
    QStringList groups;
    if (text.compare(kPersonalizado, Qt::CaseInsensitive) == 0)
        groups = m_customGroups;
    else if (text.compare(kTodos, Qt::CaseInsensitive) == 0)
        groups = m_comboKeys.mid(m_customGroups.isEmpty() ? 1 : 2);
    else if (cbFilter->currentIndex() >= 0 && cbFilter->currentIndex() < m_comboKeys.size())
        groups << m_comboKeys.at(cbFilter->currentIndex());
    QFont bold = Tree->font();
    bold.setBold(true);
    for (const QString& group : std::as_const(groups)) {
        QTreeWidgetItem* groupNode = nullptr;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            // Each group costs a full pass over the filtered rows; keys compare trimmed and
            // case-insensitively, and the group node is created only when a row matches.
            if (Text(dataSet, "PK_GRP").compare(group.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            if (!groupNode)
                groupNode = new QTreeWidgetItem(Tree, {Text(dataSet, "GRPDESCRIP")});
            auto* node = new QTreeWidgetItem(groupNode, {Text(dataSet, "DESCRIP")});
            node->setData(0, kKeyRole, Text(dataSet, "PK_QUERY"));
            // TP is 'KR' when the report's category has no group and the group came from the
            // report's own FK_GRP.
            const bool catalogued = Text(dataSet, "TP").compare(QLatin1String("KR"), Qt::CaseInsensitive) == 0;
            node->setData(0, kCatalogueRole, catalogued);
            if (catalogued) {
                node->setFont(0, bold);
                node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
            }
        }
        if (groupNode)
            groupNode->setExpanded(true);
    }
    if (Tree->topLevelItemCount() == 0)
        new QTreeWidgetItem(Tree, {NoItems});
    m_applied = text;
    m_hasApplied = true;
    if (OnChange)
        OnChange();
}

QString TFraQueryTree::KeyOfNode(const QTreeWidgetItem* node) const
{
    return node ? node->data(0, kKeyRole).toString() : QString();
}

bool TFraQueryTree::IsCatalogued(const QTreeWidgetItem* node) const
{
    return node && node->data(0, kCatalogueRole).toBool();
}

QString TFraQueryTree::GetSelectedKey() const
{
    // The current item counts only while it is also selected.
    return KeyOfNode(Tree->currentItem() && Tree->currentItem()->isSelected() ? Tree->currentItem() : nullptr);
}

void TFraQueryTree::Refresh()
{
    if (m_dataSet)
        m_dataSet->Close();
    m_hasApplied = false;
    LoadGroups();
}
