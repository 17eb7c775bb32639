/*
 * Provides the editor for query parameters. A drag-only copy of the field tree sits on the left,
 * the parameter list on the right, and a panel below shows the selected parameter's details. Each
 * parameter row holds a raw TGRQueryParam pointer in Qt::UserRole, and each extra-column row holds
 * a TGRMetaColumnInfo pointer. Selecting a row runs StoreParam, which writes the widgets back into
 * m_shown, and then ShowParam, which loads the new one. m_loading blocks that cycle while the
 * lists are changed by code. Reorders in the lists are copied into Params and DescCols by
 * exchanges. ExecValues and ExecColumns, when set, replace the two dialogs.
 */
#include "grfraparamedit.h"

#include "frmparamlist.h"
#include "grfradbtree.h"
#include "grfralistview.h"
#include "grfrmseltree.h"
#include "grmetacolumninfo.h"
#include "grmetadata.h"
#include "grnodeinfo.h"
#include "grqueryparam.h"
#include "grvalues.h"
#include "grfrmmsg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

TGRQueryParam* ParamOf(const QTreeWidgetItem* item)
{
    // Reads back the pointer stored in Qt::UserRole. A null item gives null.
    return item ? reinterpret_cast<TGRQueryParam*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

TGRfraListView* Lista(QWidget* owner, const QString& caption)
{
    // A list view whose single header shows the given caption.
    auto* list = new TGRfraListView(owner);
    list->List->setHeaderHidden(false);
    list->List->setHeaderLabels({caption});
    return list;
}

} // namespace

TGRFraParamEdit::TGRFraParamEdit(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    TreeDB = new QTreeWidget(this);
    TreeDB->setObjectName(QStringLiteral("TreeDB"));
    TreeDB->setHeaderHidden(true);
    TreeDB->setDragEnabled(true);
    TreeDB->setDragDropMode(QAbstractItemView::DragOnly);
    layout->addWidget(TreeDB, 1);

    auto* right = new QVBoxLayout();
    auto* gbParams = new QGroupBox(QStringLiteral("Parâmetros"), this);
    auto* lp = new QVBoxLayout(gbParams);
    fraLstParams = Lista(gbParams, QStringLiteral("Coluna"));
    fraLstParams->setObjectName(QStringLiteral("fraLstParams"));
    fraLstParams->btnAdd->hide();
    fraLstParams->List->setAcceptDrops(true);
    fraLstParams->List->viewport()->setAcceptDrops(true);
    // The filter goes on the viewport because that is where drag and drop events arrive.
    fraLstParams->List->viewport()->installEventFilter(this);
    lp->addWidget(fraLstParams);
    right->addWidget(gbParams, 1);

    gbDados = new QGroupBox(QStringLiteral("Dados do parâmetro"), this);
    auto* form = new QFormLayout(gbDados);
    edCaption = new QLineEdit(gbDados);
    form->addRow(QStringLiteral("Título"), edCaption);
    cbType = new QComboBox(gbDados);
    cbType->addItems({QStringLiteral("Normal"), QStringLiteral("Escopo"), QStringLiteral("Lista")});
    form->addRow(QStringLiteral("Tipo"), cbType);
    lbCond = new QLabel(QStringLiteral("Cond."), gbDados);
    cbCondType = new QComboBox(gbDados);
    cbCondType->addItems({QStringLiteral("Igual a"), QStringLiteral("Menor que"), QStringLiteral("Menor ou igual a"),
                          QStringLiteral("Maior que"), QStringLiteral("Maior ou igual a")});
    form->addRow(lbCond, cbCondType);
    cbInfo = new QCheckBox(QStringLiteral("Informativo."), gbDados);
    form->addRow(cbInfo);
    cbCheckNulls = new QCheckBox(QStringLiteral("Exibir valores em branco."), gbDados);
    form->addRow(cbCheckNulls);
    rgOpcData = new QGroupBox(QStringLiteral("Opções de data"), gbDados);
    auto* rl = new QHBoxLayout(rgOpcData);
    const QString opcoes[3] = {QStringLiteral("Dia/Mes/Ano"), QStringLiteral("Mes/Ano"), QStringLiteral("Ano")};
    for (int i = 0; i < 3; ++i) {
        rbData[i] = new QRadioButton(opcoes[i], rgOpcData);
        rl->addWidget(rbData[i]);
    }
    form->addRow(rgOpcData);
    gbCols = new QGroupBox(QStringLiteral("Campos adicionais de lista"), gbDados);
    auto* lc = new QVBoxLayout(gbCols);
    fraLstCols = Lista(gbCols, QStringLiteral("Coluna"));
    lc->addWidget(fraLstCols);
    form->addRow(gbCols);
    auto* gbVal = new QGroupBox(QStringLiteral("Valores"), gbDados);
    auto* lv = new QVBoxLayout(gbVal);
    fraLstVal = Lista(gbVal, QStringLiteral("Valor"));
    lv->addWidget(fraLstVal);
    form->addRow(gbVal);
    right->addWidget(gbDados, 2);
    layout->addLayout(right, 2);
    gbDados->setVisible(false);

    // The lists' own remove and move act on the parameters too.
    for (TGRfraListView* list : {fraLstParams, fraLstCols, fraLstVal}) {
        // Drops the lists' own handlers so that these buttons act only through the frame's, which
        // keep Params and DescCols in the same order as the rows.
        disconnect(list->btnRemovParam, &QPushButton::clicked, list, nullptr);
        disconnect(list->btnUp, &QPushButton::clicked, list, nullptr);
        disconnect(list->btnDown, &QPushButton::clicked, list, nullptr);
    }
    connect(fraLstParams->btnRemovParam, &QPushButton::clicked, this, [this] { RemoveParam(); });
    connect(fraLstParams->btnUp, &QPushButton::clicked, this, [this] { MoveParam(-1); });
    connect(fraLstParams->btnDown, &QPushButton::clicked, this, [this] { MoveParam(1); });
    // Every change of the current parameter goes through ParamSelected, which stores the old
    // parameter and shows the new one.
    connect(fraLstParams->List, &QTreeWidget::currentItemChanged, this, &TGRFraParamEdit::ParamSelected);
    connect(fraLstCols->btnAdd, &QPushButton::clicked, this, [this] { AddColumns(); });
    connect(fraLstCols->btnRemovParam, &QPushButton::clicked, this, [this] { RemoveColumn(); });
    connect(fraLstCols->btnUp, &QPushButton::clicked, this, [this] { MoveColumn(-1); });
    connect(fraLstCols->btnDown, &QPushButton::clicked, this, [this] { MoveColumn(1); });
    connect(fraLstVal->btnAdd, &QPushButton::clicked, this, [this] { AddValues(); });
    connect(fraLstVal->btnRemovParam, &QPushButton::clicked, this, [this] { RemoveValue(); });
    connect(fraLstVal->btnUp, &QPushButton::clicked, this, [this] { fraLstVal->Move(-1); });
    connect(fraLstVal->btnDown, &QPushButton::clicked, this, [this] { fraLstVal->Move(1); });
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { TypeChanged(); });
    // A double-click adds a parameter just as a drop does.
    connect(TreeDB, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { AddParamFor(item); });
}

// A drag is accepted from any other QTreeWidget but refused from the parameter list itself. A drop
// adds a parameter for the source tree's current item, not the item under the cursor. Drops from
// anything but a tree widget go to the base filter.
bool TGRFraParamEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fraLstParams->List->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            if (qobject_cast<QTreeWidget*>(drag->source()) && drag->source() != fraLstParams->List) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (auto* source = qobject_cast<QTreeWidget*>(drop->source())) {
                AddParamFor(source->currentItem());
                drop->acceptProposedAction();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TGRFraParamEdit::SetFieldTree(QTreeWidget* tree)
{
    TreeDB->clear();
    // Only the first root is copied: its caption here and its children through CopyNodes. A nil or
    // empty tree leaves TreeDB empty.
    QTreeWidgetItem* first = tree ? tree->topLevelItem(0) : nullptr;
    if (!first)
        return;
    auto* root = new QTreeWidgetItem(QStringList(first->text(0)));
    TreeDB->addTopLevelItem(root);
    CopyNodes(first, root);
    TreeDB->expandAll();
}

void TGRFraParamEdit::FillParams()
{
    // m_loading is set and m_shown cleared first, so the current-item changes during clear() and
    // the refill reach no stale parameter.
    m_loading = true;
    fraLstParams->List->clear();
    m_shown = nullptr;
    for (int i = 0; Params && i < Params->Count(); ++i) {
        TGRQueryParam* param = Params->Item(i);
        // Null entries in Params get no row.
        if (!param)
            continue;
        auto* item = new QTreeWidgetItem(fraLstParams->List, QStringList({param->Caption, QStringLiteral("0")}));
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(param)));
    }
    m_loading = false;
    ShowParam();
}

// The panel is hidden when no parameter is selected. Stored values are clamped to the widgets'
// ranges: type and date option to 0–2, and condition to 0–4. The condition is -1 (none) for any
// type but Normal. "Informativo." is bound to Null, and the date options are enabled only for date
// columns.
void TGRFraParamEdit::ShowParam()
{
    m_shown = ParamOf(fraLstParams->List->currentItem());
    gbDados->setVisible(m_shown != nullptr);
    if (!m_shown)
        return;
    m_loading = true;
    edCaption->setText(m_shown->Caption);
    cbType->setCurrentIndex(qBound(0, int(m_shown->ParamType), 2));
    cbInfo->setChecked(m_shown->Null);
    const bool date = m_shown->Column && m_shown->Column->ColumnKind() == ckDate;
    rgOpcData->setEnabled(date);
    rbData[qBound(0, int(m_shown->DateOption), 2)]->setChecked(true);
    cbCheckNulls->setChecked(m_shown->CheckNullValues);
    cbCondType->setCurrentIndex(m_shown->ParamType == 0 ? qBound(0, int(m_shown->CondictionType), 4) : -1);
    m_loading = false;
    RefreshLists();
    // Runs last, so the condition combo matches the type that was just loaded.
    TypeChanged();
}

// Writes the widgets back into m_shown. A non-Normal type stores condition 0. When no date option
// is checked, DateOption keeps its value.
void TGRFraParamEdit::StoreParam()
{
    if (!m_shown)
        return;
    m_shown->Caption = edCaption->text();
    m_shown->ParamType = quint8(qMax(0, cbType->currentIndex()));
    m_shown->Null = cbInfo->isChecked();
    for (int i = 0; i < 3; ++i) {
        if (rbData[i]->isChecked())
            m_shown->DateOption = quint8(i);
    }
    m_shown->CondictionType = m_shown->ParamType == 0 ? quint8(qMax(0, cbCondType->currentIndex())) : 0;
    m_shown->CheckNullValues = cbCheckNulls->isChecked();
    // The row caption is updated only while the current row still holds m_shown. Inside
    // ParamSelected the current row is already the new one, so this step is skipped.
    if (QTreeWidgetItem* item = fraLstParams->List->currentItem(); item && ParamOf(item) == m_shown)
        item->setText(0, m_shown->Caption);
}

// Both sub-lists are rebuilt from m_shown. Column rows carry their pointer, and null columns are
// skipped. Value rows are text only, so RemoveValue has to match them by text.
void TGRFraParamEdit::RefreshLists()
{
    fraLstCols->List->clear();
    fraLstVal->List->clear();
    if (!m_shown)
        return;
    for (int i = 0; i < m_shown->DescCols()->Count(); ++i) {
        if (TGRMetaColumnInfo* column = ColumnInfoAt(m_shown->DescCols(), i)) {
            auto* item = new QTreeWidgetItem(fraLstCols->List, QStringList(column->Description()));
            item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(column)));
        }
    }
    for (int i = 0; i < m_shown->Values()->Count(); ++i)
        new QTreeWidgetItem(fraLstVal->List, QStringList(m_shown->ValueText(i)));
    fraLstCols->UpdateButtons();
    fraLstVal->UpdateButtons();
}

void TGRFraParamEdit::ParamSelected(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    Q_UNUSED(current);
    Q_UNUSED(previous);
    // Programmatic list changes made under m_loading neither store nor reload.
    if (m_loading)
        return;
    StoreParam();
    fraLstParams->UpdateButtons();
    ShowParam();
}

// Returns nil, and adds nothing, without bound Params or when the node has no column (roots and
// table nodes). The new parameter is appended to Params as type Normal, with its caption from the
// node and Fixed from CategoryParams. Its row is added but not made current.
TGRQueryParam* TGRFraParamEdit::AddParamFor(QTreeWidgetItem* node)
{
    TGRMetaColumnInfo* column = NodeColumnOf(node);
    if (!Params || !column)
        return nullptr;
    TGRQueryParam* param = Params->AddParam();
    param->Column = column;
    param->Caption = node->text(0);
    param->ParamType = 0;
    param->Fixed = CategoryParams;
    auto* item = new QTreeWidgetItem(fraLstParams->List, QStringList({param->Caption, QStringLiteral("0")}));
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(param)));
    fraLstParams->UpdateButtons();
    return param;
}

void TGRFraParamEdit::RemoveParam()
{
    QTreeWidgetItem* item = fraLstParams->List->currentItem();
    // The parameter is read from the row before the row is deleted.
    TGRQueryParam* param = ParamOf(item);
    if (!item)
        return;
    // Clearing m_shown under m_loading means the current-item change from deleting the row cannot
    // store into the parameter that is about to be freed.
    m_loading = true;
    m_shown = nullptr;
    delete item;
    // Freeing it takes it out of the bound list.
    delete param;
    m_loading = false;
    fraLstParams->UpdateButtons();
    ShowParam();
}

// Walks the rows and swaps each row's parameter into the same index in Params. For rows [B,A,C]
// and Params [A,B,C]: at row 0, B is at 1 and is exchanged, giving [B,A,C]; later rows already
// match. Rows whose parameter is missing, or beyond Params' count, are skipped.
void TGRFraParamEdit::SyncParamOrder()
{
    if (!Params)
        return;
    for (int i = 0; i < fraLstParams->List->topLevelItemCount(); ++i) {
        const int at = Params->IndexOf(ParamOf(fraLstParams->List->topLevelItem(i)));
        if (at >= 0 && at != i && i < Params->Count())
            Params->Exchange(i, at);
    }
}

void TGRFraParamEdit::MoveParam(int delta)
{
    // Pending edits are stored first. m_loading hides the take and insert inside Move from
    // ParamSelected, so the panel is not reloaded halfway through.
    StoreParam();
    m_loading = true;
    fraLstParams->Move(delta);
    m_loading = false;
    SyncParamOrder();
}

void TGRFraParamEdit::TypeChanged()
{
    const bool normal = cbType->currentIndex() == 0;
    cbCondType->setEnabled(normal);
    lbCond->setEnabled(normal);
    // A non-Normal type clears the condition. Normal with no condition selects the first one,
    // "Igual a".
    if (!normal)
        cbCondType->setCurrentIndex(-1);
    else if (cbCondType->currentIndex() < 0)
        cbCondType->setCurrentIndex(0);
    QPalette palette = cbCondType->palette();
    // Disabled, the combo takes the Button colour as its background so it looks inactive.
    palette.setColor(QPalette::Base, palette.color(normal ? QPalette::Base : QPalette::Button));
    cbCondType->setPalette(palette);
}

void TGRFraParamEdit::AddValues()
{
    if (!m_shown)
        return;
    // Edits are stored first so the values dialog works on the current settings. It receives a
    // temporary list holding only m_shown.
    StoreParam();
    TGRObject holder;
    TGRQueryParamList only(&holder);
    only.Add(m_shown);
    try {
        if (ExecValues) {
            ExecValues(&only);
        } else {
            TFrmParamList form(this);
            form.SetMetaData(Meta ? Meta : GetReportMetaData());
            form.SetParams(&only);
            form.BuildPanels();
            form.exec();
        }
    } catch (...) {
        // m_shown is taken out of the temporary list before the exception leaves, just as on the
        // normal path.
        only.Remove(m_shown);
        throw;
    }
    // It stays in the bound list only.
    only.Remove(m_shown);
    RefreshLists();
}

void TGRFraParamEdit::RemoveValue()
{
    // Removes the first stored value whose text equals the row's. When two values read alike, only
    // the first is deleted.
    QTreeWidgetItem* item = fraLstVal->List->currentItem();
    if (!m_shown || !item)
        return;
    const QString text = item->text(0);
    for (int i = 0; i < m_shown->Values()->Count(); ++i) {
        if (m_shown->ValueText(i) == text) {
            m_shown->Values()->Delete(i);
            break;
        }
    }
    delete item;
    fraLstVal->UpdateButtons();
}

void TGRFraParamEdit::AddColumns()
{
    // A shown parameter with a column is needed, since the dialog opens that column's table.
    if (!m_shown || !m_shown->Column)
        return;
    TGRObject holder;
    TGRObjectChildList taken(&holder);
    bool ok = false;
    if (ExecColumns) {
        ok = ExecColumns(m_shown, &taken);
    } else {
        TGRFrmSelTree dialog(this);
        // The loading message is hidden on both paths, including when Load throws.
        TMessage::Show(QStringLiteral("Carregando a tabela..."));
        try {
            dialog.Load(Meta ? Meta : GetReportMetaData(), m_shown->Column->TableName(), m_shown->DescCols());
        } catch (...) {
            TMessage::Hide();
            throw;
        }
        TMessage::Hide();
        ok = dialog.exec() == QDialog::Accepted;
        if (ok)
            dialog.TakeChecked(&taken);
    }
    if (ok) {
        // The chosen columns are detached from the temporary list before being appended to
        // DescCols. The lists are refreshed even after a cancel.
        const QList<TGRObjectChild*> columns = taken.Items();
        taken.RemoveAll();
        for (TGRObjectChild* column : columns)
            m_shown->DescCols()->Add(column);
    }
    RefreshLists();
}

void TGRFraParamEdit::RemoveColumn()
{
    QTreeWidgetItem* item = fraLstCols->List->currentItem();
    if (!m_shown || !item)
        return;
    // The pointer is read before the row is deleted. The column is removed only if DescCols still
    // holds it, and it is freed only when no holder is left.
    auto* column = reinterpret_cast<TGRMetaColumnInfo*>(item->data(0, Qt::UserRole).value<quintptr>());
    delete item;
    if (column && m_shown->DescCols()->IndexOf(column) >= 0) {
        m_shown->DescCols()->Remove(column);
        if (column->HolderCount() == 0)
            delete column;
    }
    fraLstCols->UpdateButtons();
}

void TGRFraParamEdit::MoveColumn(int delta)
{
    if (!m_shown)
        return;
    // Copies the new row order into DescCols by the same exchange walk as SyncParamOrder.
    fraLstCols->Move(delta);
    TGRObjectChildList* columns = m_shown->DescCols();
    for (int i = 0; i < fraLstCols->List->topLevelItemCount(); ++i) {
        auto* column = reinterpret_cast<TGRMetaColumnInfo*>(
            fraLstCols->List->topLevelItem(i)->data(0, Qt::UserRole).value<quintptr>());
        const int at = columns->IndexOf(column);
        if (at >= 0 && at != i && i < columns->Count())
            columns->Exchange(i, at);
    }
    // ShowParam rebuilds the list and loses the selection, so the moved row is re-selected by its
    // index afterwards.
    const int row = fraLstCols->List->indexOfTopLevelItem(fraLstCols->List->currentItem());
    ShowParam();
    if (row >= 0 && row < fraLstCols->List->topLevelItemCount())
        fraLstCols->List->setCurrentItem(fraLstCols->List->topLevelItem(row));
}
