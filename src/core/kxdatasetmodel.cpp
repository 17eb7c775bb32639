/*
 * Presents a TKxClientDataSet as a Qt table model: the model registers as the data set's observer
 * and caches its visible fields and row count in Rebuild. Reads fetch values by row straight from
 * the data set, and only the current row goes through the field itself, so the cursor never moves
 * for painting. setData is the one path that moves the cursor: it edits and posts the row, and
 * cancels on an EKxError. DataSetEvent keeps the cache in step, resetting the model on layout or
 * data set changes or a changed row count, and otherwise repainting only the current row.
 */
#include "kxdatasetmodel.h"

#include "kxlegendacoluna.h"

#include "kxexception.h"
#include "kxfieldvalue.h"

#include <QLocale>

TKxDataSetModel::TKxDataSetModel(TKxClientDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    // With a null data set the model stays empty and registers with nothing; data, setData and the
    // destructor each test m_dataSet before using it.
    if (!m_dataSet)
        return;
    m_dataSet->AddObserver(this);
    Rebuild();
}

// Any data set tells its observers when it goes: forget it instead of reading a dead one.
void TKxDataSetModel::DataSetDestroyed(TKxClientDataSet* dataSet)
{
    if (dataSet != m_dataSet)
        return;
    // The reset wraps the clearing so the view drops every index into the departing data set
    // before the pointer goes null.
    beginResetModel();
    m_dataSet = nullptr;
    m_fields.clear();
    m_rows = 0;
    endResetModel();
}

TKxDataSetModel::~TKxDataSetModel()
{
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
}

void TKxDataSetModel::Rebuild()
{
    m_fields.clear();
    m_rows = 0;
    // An inactive data set yields no columns and no rows until an event rebuilds the cache.
    if (!m_dataSet || !m_dataSet->Active())
        return;
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        TKxField* field = m_dataSet->Fields(i);
        // Hidden fields are skipped, so a view column indexes m_fields, not the data set's fields;
        // FieldAt and field->Index() map between the two.
        if (field->Visible)
            m_fields.append(field);
    }
    m_rows = m_dataSet->RecordCount();
}

TKxField* TKxDataSetModel::FieldAt(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields[column] : nullptr;
}

int TKxDataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TKxDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_fields.size();
}

// The field's display text for a row other than the current one (the field
// itself only formats the current row).
QString TKxDataSetModel::DisplayTextAt(int row, TKxField* field) const
{
    // RecNo is 1-based, so view row 0 is RecNo 1; only that current row can use the field's own
    // DisplayText.
    if (row == m_dataSet->RecNo() - 1)
        return field->DisplayText();
    const QVariant v = m_dataSet->ValueAt(row, field->Index());
    if (KxIsNull(v))
        return QString();
    if (!field->DisplayFormat.isEmpty() && TKxField::MaskFormatter)
        return TKxField::MaskFormatter(field, v, field->DisplayFormat);
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return QString::number(v.toLongLong());
    case ftFloat:
        // Shortest round-trip text with the point turned into a comma: 2.5 shows as "2,5".
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).replace(QLatin1Char('.'), QLatin1Char(','));
    case ftBCD:
    case ftFMTBcd:
    case ftCurrency: {
        const TKxDecimal d = v.value<TKxDecimal>();
        // Currency with Size 0 or less gets 2 decimals; any other case uses Size, floored at 0, so
        // a BCD of Size 4 rescales 1.5 to four places.
        const int scale = field->DataType() == ftCurrency && field->Size() <= 0 ? 2 : qMax(0, field->Size());
        return KxFormatDecimal(d.Rescaled(scale));
    }
    case ftDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case ftTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case ftTimeStamp: {
        const TKxTimeStamp ts = v.value<TKxTimeStamp>();
        // The time part is kept as ticks and turned into a QTime by KxTimeOfTicks before
        // formatting.
        return ts.Date().toString(QStringLiteral("dd/MM/yyyy ")) +
               KxTimeOfTicks(ts.Ticks()).toString(QStringLiteral("hh:mm:ss"));
    }
    case ftBoolean:
        return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case ftBlob:
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}

QVariant TKxDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_dataSet || !index.isValid() || index.row() >= m_rows)
        return QVariant();
    TKxField* field = FieldAt(index.column());
    if (!field)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return DisplayTextAt(index.row(), field);
    case Qt::EditRole:
        // EditRole returns the raw value, read from the field for the current row and from the
        // stored row otherwise.
        return index.row() == m_dataSet->RecNo() - 1 ? field->Value()
                                                      : m_dataSet->ValueAt(index.row(), field->Index());
    case Qt::TextAlignmentRole:
        if (field->IsNumeric())
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TKxDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    TKxField* field = FieldAt(section);
    if (!field)
        return QVariant();
    return KxLegendaDoCampo(field);
}

Qt::ItemFlags TKxDataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    TKxField* field = FieldAt(index.column());
    if (field && !field->ReadOnly)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TKxDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_dataSet || !index.isValid() || index.row() >= m_rows)
        return false;
    TKxField* field = FieldAt(index.column());
    if (!field || field->ReadOnly)
        return false;
    // No exception may cross the view's event loop: a refused value is just not taken.
    try {
        // The order matters: leave any pending state, move to the 1-based row, edit, set, post;
        // the cursor stays on the edited row afterwards.
        m_dataSet->CheckBrowseMode();
        m_dataSet->SetRecNo(index.row() + 1);
        m_dataSet->Edit();
        field->SetValue(value);
        m_dataSet->Post();
    } catch (const EKxError&) {
        // Cancel only when the failure left the data set in edit or insert, so a failure during
        // the move or CheckBrowseMode does not cancel anything.
        if (m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert)
            m_dataSet->Cancel();
        return false;
    }
    return true;
}

void TKxDataSetModel::DataSetEvent(TKxClientDataSet* dataSet, TKxDataEvent event, TKxField* field)
{
    Q_UNUSED(dataSet);
    Q_UNUSED(field);
    switch (event) {
    case deDataSetChange:
    case deLayoutChange:
        beginResetModel();
        Rebuild();
        endResetModel();
        break;
    case deFieldChange:
    case deRecordChange:
    case deUpdateState:
    case deDataSetScroll: {
        // An insert or a cancelled insert changes the row count without a data set change.
        if (m_dataSet->Active() ? m_dataSet->RecordCount() != m_rows : m_rows != 0) {
            beginResetModel();
            Rebuild();
            endResetModel();
            break;
        }
        // Scroll and state events need no repaint; field and record changes repaint the whole
        // current row.
        if ((event == deFieldChange || event == deRecordChange) && m_rows > 0 && !m_fields.isEmpty()) {
            const int row = m_dataSet->RecNo() - 1;
            if (row >= 0 && row < m_rows)
                emit dataChanged(index(row, 0), index(row, m_fields.size() - 1));
        }
        break;
    }
    default:
        break;
    }
}
