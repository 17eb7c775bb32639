/*
 * Binds a table view to a client data set: the grid holds an ordered list of column descriptions,
 * and an inner table model answers the view's questions about each cell by reading rows from a
 * data-set adapter model without moving the data set's cursor. Cell text is formatted by an edit
 * mask found through a dictionary manager shared by all grids, cached per field name, or, without
 * a mask, by a few rules for numbers, documents and phones. Data-set events reset or repaint the
 * model and keep the view's current row and the data set's record number in step. Ticked rows are
 * kept as a sorted vector of bookmarks, and a delegate colours selected rows and caches text
 * measurements while a column is fitted.
 */
#include "kxdbgrid.h"

#include "kxlegendacoluna.h"

#include "dccolumn.h"
#include "dccolumnlist.h"
#include "dcdomain.h"
#include "dcdomainlist.h"
#include "dcmetamanager.h"
#include "dctable.h"
#include "kxdatalink.h"
#include "kxdataset.h"
#include "kxdatasetmodel.h"
#include "kxeditmask.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxvalues.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <utility>

namespace kxdbgrid {

// One dictionary manager for every grid in the process, set through SetDictionaryManager; while it
// is null no mask is ever looked up.
TDCMetaManager* g_manager = nullptr;

bool IsIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftLargeint;
}

// An empty text counts as all digits, so an empty integer cell is right-aligned.
bool AllDigits(const QString& text)
{
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// A text put through an edit mask, position by position, as the platform's
// FormatMaskText does: input positions take the next character of the value.
QString FormatThroughMask(const QString& mask, const QString& value)
{
    const TKxEditMask m = KxTranslateEditMask(mask);
    // Without a mask, or with nothing to format, the value is returned unchanged.
    if (m.IsEmpty() || value.isEmpty())
        return value;
    // The shown literals are the Qt mask's non-input characters.
    QString shown;
    int v = 0;
    bool escape = false;
    int pos = 0;
    // Only the part of the Qt mask before the first ';' is walked; pos counts mask positions so it
    // can index the Input flags, while v counts consumed characters of the value.
    const QString qt = m.QtMask.section(QLatin1Char(';'), 0, 0);
    for (int i = 0; i < qt.size(); ++i) {
        const QChar c = qt[i];
        // A backslash is not a position itself: it marks the next character as a literal even if
        // it would otherwise be an input or case marker.
        if (!escape && c == QLatin1Char('\\')) {
            escape = true;
            continue;
        }
        // Case and blank markers take no position and add nothing to the shown text.
        if (!escape && (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!')))
            continue;
        const bool input = !escape && pos < m.Input.size() && m.Input[pos];
        escape = false;
        if (input) {
            // A value shorter than the mask is padded with spaces here, and the padding at either
            // end is then removed by trimmed().
            shown += v < value.size() ? value[v++] : QChar(QLatin1Char(' '));
        } else {
            shown += c;
            // A value that keeps its literals carries them too.
            if (m.SaveLiterals && v < value.size() && value[v] == c)
                ++v;
        }
        ++pos;
    }
    return shown.trimmed();
}

// A number with more places than money needs and no format of its own: the
// zeros past the second place say nothing ("8.925,00000" reads "8.925,00";
// "1,23456" keeps its places).
QString SemZerosSobrando(const QString& text)
{
    const int virgula = text.indexOf(QLatin1Char(','));
    if (virgula < 0)
        return text;
    int fim = text.size();
    // Trailing zeros are cut while more than two places remain: in "8.925,00000" the comma is at
    // 5, so the cut stops at 8 and leaves "8.925,00".
    while (fim > virgula + 3 && text[fim - 1] == QLatin1Char('0'))
        --fim;
    return text.left(fim);
}

// A quantity field (QUANT..., QTD..., QTDE...) as the register keeps no
// places per unit: its value with the trailing zeros dropped, never fewer
// places than it carries ("10,000000" reads "10", "2,500" reads "2,5",
// "1,125" stays).
bool CampoDeQuantidade(const QString& fieldName)
{
    // The name is trimmed and upper-cased, so "qtde_item" matches through its "QTD" prefix.
    const QString nome = fieldName.trimmed().toUpper();
    return nome.startsWith(QLatin1String("QUANT")) || nome.startsWith(QLatin1String("QTD"));
}

QString QuantidadeSemZeros(const QString& text)
{
    const int virgula = text.indexOf(QLatin1Char(','));
    if (virgula < 0)
        return text;
    int fim = text.size();
    // Zeros are cut down to the comma itself: "10,000000" becomes "10," and the bare comma is then
    // dropped too, giving "10"; "2,500" stops at "2,5".
    while (fim > virgula + 1 && text[fim - 1] == QLatin1Char('0'))
        --fim;
    if (fim == virgula + 1)
        --fim;
    return text.left(fim);
}

// Keeps only the digit characters, in order; a text with none gives an empty string.
QString SoDigitosDe(const QString& text)
{
    QString digitos;
    for (QChar c : text) {
        if (c.isDigit())
            digitos += c;
    }
    return digitos;
}

// A registration or phone number stored bare, shown with its mask as the
// register screens show it.
QString ComMascaraDoDocumento(const QString& coluna, const QString& text)
{
    const QString nome = coluna.toUpper();
    const QString bruto = text.trimmed();
    // Only a text made wholly of digits after trimming is masked; anything already punctuated is
    // returned as it was given.
    if (bruto.isEmpty() || !AllDigits(bruto))
        return text;
    // Each '9' in the pattern takes the next digit; every pattern below has as many nines as the
    // digit count checked before it, so the index never passes the end.
    auto mascara = [&bruto](const char* padrao) {
        QString saida;
        int i = 0;
        for (const char* p = padrao; *p; ++p) {
            if (*p == '9')
                saida += bruto[i++];
            else
                saida += QLatin1Char(*p);
        }
        return saida;
    };
    // A document column with 14 digits gets the company layout, "12345678000190" giving
    // "12.345.678/0001-90"; 11 digits get the personal layout; any other length is left bare.
    if (nome.contains(QLatin1String("CNPJ")) || nome.contains(QLatin1String("CPF"))
        || nome.contains(QLatin1String("CGC"))) {
        if (bruto.size() == 14)
            return mascara("99.999.999/9999-99");
        if (bruto.size() == 11)
            return mascara("999.999.999-99");
        return text;
    }
    // A phone of a length other than 10 or 11 digits is not returned here but falls on to the
    // postal-code check and then to the plain text.
    if (nome.contains(QLatin1String("FONE")) || nome.contains(QLatin1String("CELULAR"))
        || nome.contains(QLatin1String("FAX"))) {
        if (bruto.size() == 10)
            return mascara("(99) 9999-9999");
        if (bruto.size() == 11)
            return mascara("(99) 99999-9999");
    }
    // Only a column named exactly CEP or ending in _CEP counts; "CEPX" does not.
    if (nome == QLatin1String("CEP") || nome.endsWith(QLatin1String("_CEP"))) {
        if (bruto.size() == 8)
            return mascara("99999-999");
    }
    return text;
}

// The text of a cell whose field has neither an edit mask nor a display format.
QString TextoSemFormato(const TKxField* field, const QString& text)
{
    // A field with its own display format already gave its text through that format, so it is kept
    // as is.
    if (!field->DisplayFormat.isEmpty())
        return text;
    switch (field->DataType()) {
    case ftBCD:
    case ftFMTBcd:
    case ftCurrency:
    case ftFloat:
        // Quantities lose every trailing zero place; other decimals keep at least two places.
        return CampoDeQuantidade(field->FieldName()) ? QuantidadeSemZeros(text) : SemZerosSobrando(text);
    case ftString:
        return ComMascaraDoDocumento(field->FieldName(), text);
    default:
        return text;
    }
}

}  // namespace kxdbgrid

using namespace kxdbgrid;

// Builds a visible column that ToggleCurrent and the tick logic treat as read-only, with the other
// members at their defaults.
TKxDbGridColumn TKxDbGridColumn::SomenteLeitura(const QString& field, const QString& title, int width)
{
    TKxDbGridColumn column;
    column.FieldName = field;
    column.Title = title;
    column.Width = width;
    column.ReadOnly = true;
    return column;
}

// True for the column named check in any letter case with surrounding blanks ignored; FieldOf and
// data treat that column as ticks, never as a data-set field.
bool TKxDbGridColumn::IsCheck() const
{
    // Asked for every cell the view measures or paints: no copy of the name.
    return QStringView(FieldName).trimmed().compare(QLatin1String("check"), Qt::CaseInsensitive) == 0;
}

// --- the model the view shows: grid columns over the adapter model's rows

class TKxDbGridModel final : public QAbstractTableModel {
public:
    // Reads the grid's columns, data set and adapter model directly on every call; it stores
    // nothing of its own.
    explicit TKxDbGridModel(TKxDbGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    // A reset with nothing in between makes the view ask again for row and column counts and every
    // cell.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Skipped when there are no columns or the range is empty, as SelectAllRows on zero rows gives
    // (0, -1).
    void RowsChanged(int first, int last)
    {
        if (columnCount() > 0 && first <= last)
            emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }

    // Row count follows the adapter model; with no data set bound there are no rows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid() || !m_grid->m_sourceModel)
            return 0;
        return m_grid->m_sourceModel->rowCount();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_grid->m_columns.size();
    }

    // Null for the tick column, an inactive or missing data set, an index out of range or a field
    // name the data set does not have; data then returns an empty value.
    TKxField* FieldOf(int column) const
    {
        const TKxClientDataSet* ds = m_grid->m_dataSet;
        if (!ds || !ds->Active() || column < 0 || column >= m_grid->m_columns.size())
            return nullptr;
        const TKxDbGridColumn& c = m_grid->m_columns[column];
        return c.IsCheck() ? nullptr : ds->FindField(c.FieldName);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.column() >= m_grid->m_columns.size())
            return QVariant();
        const TKxDbGridColumn& column = m_grid->m_columns[index.column()];
        const int row = index.row();
        // Asked only by the roles that use it: the view asks every role of
        // every cell it measures or paints.
        auto selected = [this, row]() {
            return m_grid->selectionModel() && m_grid->selectionModel()->isRowSelected(row, QModelIndex());
        };
        // Rows count from one for striping: view row 0 is the first, odd row and takes m_colorOdd,
        // row 1 takes m_colorPair.
        const QColor rowColor = (row + 1) % 2 == 1 ? m_grid->m_colorOdd : m_grid->m_colorPair;
        // The tick column answers only with a check state from the bookmark list, the stripe
        // colour and centring.
        if (column.IsCheck()) {
            switch (role) {
            case Qt::CheckStateRole:
                return m_grid->RowTicked(row) ? Qt::Checked : Qt::Unchecked;
            case Qt::BackgroundRole:
                return rowColor;
            case Qt::TextAlignmentRole:
                return int(Qt::AlignCenter);
            default:
                return QVariant();
            }
        }
        TKxField* field = FieldOf(index.column());
        if (!field)
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::BackgroundRole: {
            QString text = m_grid->CellText(row, field);
            QColor color = rowColor;
            if (m_grid->OnBeforeMask) {
                // The row being masked is published in m_maskRow for the callback's duration and
                // the previous value restored, so a nested call leaves it as found.
                const int antes = std::exchange(m_grid->m_maskRow, row);
                m_grid->OnBeforeMask(field, color, text, selected(), column);
                m_grid->m_maskRow = antes;
            }
            return role == Qt::DisplayRole ? QVariant(text) : QVariant(color);
        }
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            // A valid per-cell colour wins; otherwise the row colour, if valid, gives the
            // foreground and, for the font role, a bold font on the selected row.
            if (role == Qt::ForegroundRole && m_grid->OnCellTextColor) {
                const QColor celula = m_grid->OnCellTextColor(row, column);
                if (celula.isValid())
                    return celula;
            }
            const QColor cor = m_grid->OnRowTextColor ? m_grid->OnRowTextColor(row) : QColor();
            if (!cor.isValid())
                return QVariant();
            if (role == Qt::ForegroundRole)
                return cor;
            QFont fonte = m_grid->font();
            fonte.setBold(selected());
            return fonte;
        }
        case Qt::EditRole:
            // The raw stored value, read by field index from the data set without moving its
            // cursor.
            return m_grid->m_dataSet->ValueAt(row, field->Index());
        case Qt::TextAlignmentRole: {
            // Integer cells align right only when the shown text is all digits, so a masked or
            // lettered code reads from the left.
            if (IsIntegerType(field->DataType())) {
                const QString text = m_grid->CellText(row, field);
                return int((AllDigits(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            }
            return int(column.Alignment | Qt::AlignVCenter);
        }
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Row headers number rows from one; the constructor hides that header.
        if (orientation == Qt::Vertical)
            return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
        if (section < 0 || section >= m_grid->m_columns.size())
            return QVariant();
        const TKxDbGridColumn& c = m_grid->m_columns[section];
        switch (role) {
        case Qt::DisplayRole:
            return c.Title;
        case Qt::BackgroundRole:
            // A column's own title colour wins over the grid's.
            return c.TitleColor.isValid() ? c.TitleColor : m_grid->m_colorTitle;
        case Qt::TextAlignmentRole:
            return c.IsCheck() ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    }

    // Cells can be selected but never edited, matching NoEditTriggers set on the view.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    TKxDbGrid* m_grid;
};

// --- the grid

namespace kxdbgrid {

// The selected row of a grid with row colours takes its colour as background.
class TDelegateCorLinha final : public QStyledItemDelegate {
public:
    explicit TDelegateCorLinha(TKxDbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only selected cells of a grid with a row-colour callback are changed, and only when that
        // row's colour is valid.
        if (!m_grid->OnRowTextColor || !(option->state & QStyle::State_Selected))
            return;
        const QColor cor = m_grid->OnRowTextColor(index.row());
        if (!cor.isValid())
            return;
        // The selection is drawn in the row's own colour, with the text in the window colour so it
        // stays readable on it.
        option->palette.setColor(QPalette::Highlight, cor);
        option->palette.setColor(QPalette::HighlightedText, option->palette.color(QPalette::Window));
    }

public:
    // While a column is fitted to its content, cells of equal text measure
    // the same: the model gives them the same font, alignment and
    // decoration, and the column the same rectangle. A column of a thousand
    // rows holds few distinct texts (clients, dates, statuses), and the style
    // lays out each text in full.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Outside a TMedindo scope every cell is measured by the base delegate with no cache.
        if (!m_medindo)
            return QStyledItemDelegate::sizeHint(option, index);
        // Rows with a colour of their own may take a font of their own (the
        // selected one in bold), and the tick column is drawn, not written:
        // those are measured cell by cell.
        if (m_grid->OnRowTextColor || index.column() < 0 || index.column() >= m_grid->Columns().size() ||
            m_grid->Columns()[index.column()].IsCheck())
            return QStyledItemDelegate::sizeHint(option, index);
        const QVariant texto = index.data(Qt::DisplayRole);
        if (texto.typeId() != QMetaType::QString)
            return QStyledItemDelegate::sizeHint(option, index);
        // The width goes in the high 32 bits and the height in the low ones: a 100 by 20 cell
        // gives (100 << 32) | 20, so one text in cells of other sizes gets separate entries.
        const TMedida chave{texto.toString(), (qint64(option.rect.width()) << 32) | quint32(option.rect.height())};
        auto it = m_medindo->Medidas.constFind(chave);
        if (it != m_medindo->Medidas.constEnd())
            return it.value();
        // Past the first text, a cell differs from the column's first only
        // in its text (and in alignment and colours, which take no room):
        // the style measures the first cell's option with the text swapped,
        // without asking the model for every role again.
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        QSize medida;
        TMedindo::TModelo& modelo = m_medindo->Modelo;
        // The first cell, or the first after the rectangle changes, is measured in full and its
        // option kept as the template for the rest.
        if (!modelo.Pronto || modelo.Retangulo != option.rect) {
            // A cell with its own size hint is answered by the base delegate and does not become
            // the template.
            if (index.data(Qt::SizeHintRole).isValid())
                return QStyledItemDelegate::sizeHint(option, index);
            modelo.Opcao = option;
            initStyleOption(&modelo.Opcao, index);
            modelo.Retangulo = option.rect;
            modelo.Pronto = true;
            medida = style->sizeFromContents(QStyle::CT_ItemViewItem, &modelo.Opcao, QSize(), widget);
        } else {
            // A copy of the template with only the index and text changed, so the stored template
            // stays intact for the next cell.
            QStyleOptionViewItem opcao = modelo.Opcao;
            opcao.index = index;
            opcao.text = displayText(texto, opcao.locale);
            medida = style->sizeFromContents(QStyle::CT_ItemViewItem, &opcao, QSize(), widget);
        }
        m_medindo->Medidas.insert(chave, medida);
        return medida;
    }

    // The widths are kept for one column's fitting only.
    class TMedindo {
    public:
        // Ties the cache to a scope: building one installs it in the delegate and destroying it
        // removes it; a null delegate, as a failed dynamic_cast gives, leaves measuring uncached.
        explicit TMedindo(const TDelegateCorLinha* delegate) : m_delegate(delegate)
        {
            if (m_delegate)
                m_delegate->m_medindo = this;
        }
        ~TMedindo()
        {
            if (m_delegate)
                m_delegate->m_medindo = nullptr;
        }
        TMedindo(const TMedindo&) = delete;
        TMedindo& operator=(const TMedindo&) = delete;

    private:
        friend class TDelegateCorLinha;
        // The option of the column's first measured cell, as the model made it.
        struct TModelo {
            bool Pronto = false;
            QRect Retangulo;
            QStyleOptionViewItem Opcao;
        };
        const TDelegateCorLinha* m_delegate;
        // Sizes already measured, keyed by text and packed cell size, for the current column only.
        QHash<QPair<QString, qint64>, QSize> Medidas;
        TModelo Modelo;
    };

private:
    // The text and the cell's width and height.
    using TMedida = QPair<QString, qint64>;
    TKxDbGrid* m_grid;
    // Mutable so the const sizeHint can reach a cache installed from the const TMedindo; null
    // means no fitting is under way.
    mutable TMedindo* m_medindo = nullptr;
};

} // namespace kxdbgrid

// The grid's tie to its data source: when the source is given another data
// set, the grid binds to it. The grid hears its data set's own events
// directly; through the source it only learns that the data set changed.
class TKxDbGridSourceLink final : public TKxDataLink {
public:
    explicit TKxDbGridSourceLink(TKxDbGrid* grid) : m_grid(grid) {}

    void DataSetEvent(TKxClientDataSet* dataSet, TKxDataEvent event, TKxField* field) override
    {
        // The base handling runs first; a rebind happens only on a layout change when the source's
        // data set differs from the grid's, so the same data set is never rebound.
        TKxDataLink::DataSetEvent(dataSet, event, field);
        // A source given a data set tells its links of a new layout; a data
        // set being destroyed is let go by the grid itself.
        if (event == deLayoutChange && DataSource() && DataSource()->DataSet() != m_grid->DataSet())
            m_grid->Rebind();
    }

private:
    TKxDbGrid* m_grid;
};

// Titles default to sky blue, odd rows to white and even rows to a pale yellow; the bookmark saver
// is given this grid.
TKxDbGrid::TKxDbGrid(QWidget* parent)
    : QTableView(parent),
      m_colorTitle(QColor(0xA6, 0xCA, 0xF0)),  // sky blue
      m_colorOdd(Qt::white),
      m_colorPair(QColor(0xFF, 0xFF, 0xE1)),  // info background
      m_saveBookMarks(std::make_unique<TSaveGridBookMarks>(this))
{
    // The model and source link exist before setModel and before any data source can be set, since
    // Rebind and the model reach into both.
    m_model = std::make_unique<TKxDbGridModel>(this);
    m_sourceLink = std::make_unique<TKxDbGridSourceLink>(this);
    setModel(m_model.get());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    setAlternatingRowColors(false);
    // The delegate is parented to the grid, which then owns it.
    setItemDelegate(new kxdbgrid::TDelegateCorLinha(this));
    // A click on a title reports that column's description, not the section number, and only for a
    // section within the column list.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnTitleClick && section >= 0 && section < m_columns.size())
            OnTitleClick(m_columns[section]);
    });
}

// The source link goes first so no layout event can rebind during teardown; then the grid stops
// observing its data set, and the view drops the model before it is destroyed.
TKxDbGrid::~TKxDbGrid()
{
    m_sourceLink.reset();
    Unbind();
    setModel(nullptr);
}

// Sets the manager for every grid; masks already cached by a grid are not cleared.
void TKxDbGrid::SetDictionaryManager(TDCMetaManager* manager)
{
    g_manager = manager;
}

TDCMetaManager* TKxDbGrid::DictionaryManager()
{
    return g_manager;
}

// Every column's title colour is reset to the grid's title colour, and the model reset makes the
// view read everything again.
void TKxDbGrid::SetDataSource(TKxDataSource* value)
{
    m_dataSource = value;
    m_sourceLink->SetDataSource(value);
    Rebind();
    for (TKxDbGridColumn& c : m_columns)
        c.TitleColor = m_colorTitle;
    m_model->Reset();
}

void TKxDbGrid::Rebind()
{
    // With no data source the grid unbinds, and Bind then still rebuilds or refreshes the columns.
    Bind(m_dataSource ? m_dataSource->DataSet() : nullptr);
}

// Dropping the adapter model here means CellText and rowCount see no rows until the next Bind.
void TKxDbGrid::Unbind()
{
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = nullptr;
    m_sourceModel.reset();
}

void TKxDbGrid::Bind(TKxClientDataSet* dataSet)
{
    // Ticks and cached masks belong to one data set, so they are cleared only when the data set
    // really changes.
    if (dataSet != m_dataSet) {
        Unbind();
        m_dataSet = dataSet;
        m_selected.clear();
        m_maskCache.clear();
        if (m_dataSet) {
            m_sourceModel = std::make_unique<TKxDataSetModel>(m_dataSet);
            m_dataSet->AddObserver(this);
        }
    }
    // A grid with no columns, or only the tick column, takes the data set's visible fields;
    // columns already given are kept and only refreshed.
    if (m_columns.isEmpty() || (m_columns.size() == 1 && m_columns[0].IsCheck()))
        RebuildColumns();
    else
        ColumnsChanged();
}

// Called while the data set goes away, so it is only forgotten, not detached; a data set other
// than the bound one is ignored.
void TKxDbGrid::DataSetDestroyed(TKxClientDataSet* dataSet)
{
    if (dataSet != m_dataSet)
        return;
    m_dataSet = nullptr;
    m_sourceModel.reset();
    m_selected.clear();
    m_model->Reset();
}

void TKxDbGrid::DataSetEvent(TKxClientDataSet* dataSet, TKxDataEvent event, TKxField* field)
{
    Q_UNUSED(dataSet);
    Q_UNUSED(field);
    // Events that arrive after the data set was dropped are ignored.
    if (!m_dataSet)
        return;
    switch (event) {
    case deLayoutChange:
        // Reopened: the bookmarks and the masks of the old rows are gone.
        m_selected.clear();
        m_maskCache.clear();
        m_model->Reset();
        ApplyColumnsToView();
        SyncCurrentRow();
        break;
    // Ticks are dropped only while browsing an unfiltered data set; the list is walked from its
    // end so removing an entry does not shift the ones still to check.
    case deDataSetChange:
        // Rows that vanished for good take their ticks with them.
        for (int i = m_selected.size() - 1; i >= 0; --i)
            if (!m_dataSet->BookmarkValid(m_selected[i]) && m_dataSet->State() == dsBrowse &&
                !m_dataSet->Filtered())
                m_selected.remove(i);
        m_model->Reset();
        ApplyColumnsToView();
        SyncCurrentRow();
        break;
    case deDataSetScroll:
    case deUpdateState:
        // Moving or changing state resets the model only when the row count differs from the data
        // set's, as after an insert or delete.
        if (m_model->rowCount() != m_dataSet->RecordCount()) {
            m_model->Reset();
            ApplyColumnsToView();
        }
        SyncCurrentRow();
        break;
    case deFieldChange:
    case deRecordChange: {
        // Only the current record's row is repainted, RecNo being one-based.
        const int row = m_dataSet->RecNo() - 1;
        m_model->RowsChanged(row, row);
        break;
    }
    default:
        break;
    }
}

void TKxDbGrid::SyncCurrentRow()
{
    // m_syncing stops this from running while currentChanged is moving the data set, which would
    // move the view back.
    if (!m_dataSet || !m_dataSet->Active() || m_syncing)
        return;
    const int row = m_dataSet->RecNo() - 1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The view keeps its current column when it can, or falls back to the first.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (column >= m_model->columnCount())
        column = 0;
    // Nothing is set when the view is already on that row, which avoids a new currentChanged.
    if (currentIndex().row() == row)
        return;
    // The flag makes currentChanged skip moving the data set to the row it is already on.
    m_syncing = true;
    setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
}

void TKxDbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base runs first so the view's own state follows the new index even when the record move
    // below fails.
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid() || !m_dataSet || !m_dataSet->Active())
        return;
    if (current.row() == m_dataSet->RecNo() - 1)
        return;
    m_syncing = true;
    // The data set is moved to the view's row, one-based; if the move throws, the flag is cleared
    // and the error shown, and the view keeps the index it reached.
    try {
        m_dataSet->SetRecNo(current.row() + 1);
    } catch (...) {
        m_syncing = false;
        KxShowError(std::current_exception());
        return;
    }
    m_syncing = false;
}

// --- columns

void TKxDbGrid::RebuildColumns()
{
    QVector<TKxDbGridColumn> columns;
    // The tick column, when enabled, is always first.
    if (m_checkField) {
        TKxDbGridColumn check;
        check.FieldName = QStringLiteral("Check");
        check.Title = QStringLiteral("Seleciona");
        check.Width = 60;
        check.Alignment = Qt::AlignCenter;
        check.TitleColor = m_colorTitle;
        columns << check;
    }
    if (m_dataSet && m_dataSet->Active()) {
        for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
            TKxField* f = m_dataSet->Fields(i);
            // Fields hidden in the data set get no column at all.
            if (!f->Visible)
                continue;
            TKxDbGridColumn c;
            c.FieldName = f->FieldName();
            c.Title = KxLegendaDoCampo(f);
            c.TitleColor = m_colorTitle;
            c.Alignment = f->IsNumeric() ? Qt::AlignRight : Qt::AlignLeft;
            c.EditMask = f->EditMask;
            // Text fields are sized by declared size or title length, capped at 40; others by at
            // least 10: with 'W' at 10 pixels a 60-character field gives 10 * 40 / 2 + 12 = 212
            // pixels.
            const int chars = f->DataType() == ftString ? qMin(qMax(f->Size(), c.Title.size()), 40)
                                                        : qMax(10, c.Title.size());
            c.Width = fontMetrics().horizontalAdvance(QLatin1Char('W')) * chars / 2 + 12;
            columns << c;
        }
    }
    m_columns = columns;
    ColumnsChanged();
    // The widths above are a floor; fitting to content can only widen them.
    FitColumnsToContent();
}

void TKxDbGrid::FitColumnsToContent()
{
    // Widened only: a field's declared size stays the least width. A long
    // text does not take the whole grid.
    const int limite = qMax(120, fontMetrics().averageCharWidth() * 60);
    // The cap is 60 average characters or 120 pixels, whichever is larger: 7-pixel characters give
    // 420.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].IsCheck() || isColumnHidden(i))
            continue;
        int conteudo = 0;
        {
            // The cache lives only inside this block, so each column is measured with an empty
            // cache and the view's later measuring is not cached.
            const kxdbgrid::TDelegateCorLinha::TMedindo medindo(
                dynamic_cast<const kxdbgrid::TDelegateCorLinha*>(itemDelegateForColumn(i) ? itemDelegateForColumn(i)
                                                                                           : itemDelegate()));
            // The column is as wide as the wider of its cells and its title.
            conteudo = qMax(sizeHintForColumn(i), horizontalHeader()->sectionSizeHint(i));
        }
        const int largura = qMin(conteudo, limite);
        // A column is only widened, and the new width is stored in the column too so later
        // refreshes keep it.
        if (largura > columnWidth(i)) {
            setColumnWidth(i, largura);
            m_columns[i].Width = largura;
        }
    }
}

void TKxDbGrid::ColumnsChanged()
{
    // The view reads the new column count before widths and visibility are applied.
    m_model->Reset();
    ApplyColumnsToView();
    SyncCurrentRow();
}

void TKxDbGrid::ApplyColumnsToView()
{
    // Each column's stored visibility and width are pushed to the view, replacing any width the
    // user dragged that was not saved by StoreWidths.
    for (int i = 0; i < m_columns.size(); ++i) {
        setColumnHidden(i, !m_columns[i].Visible);
        setColumnWidth(i, m_columns[i].Width);
    }
}

void TKxDbGrid::StoreWidths()
{
    // Hidden columns keep their stored width, as the view reports none useful for them.
    for (int i = 0; i < m_columns.size(); ++i)
        if (!isColumnHidden(i))
            m_columns[i].Width = columnWidth(i);
}

int TKxDbGrid::ColumnOfField(const QString& fieldName) const
{
    // The first column whose name matches with case and surrounding blanks ignored, or -1.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].FieldName.trimmed().compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TKxDbGrid::SetColumnVisible(int column, bool visible)
{
    // An index out of range is ignored.
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].Visible = visible;
    setColumnHidden(column, !visible);
}

int TKxDbGrid::CheckColumnIndex() const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].IsCheck())
            return i;
    return -1;
}

void TKxDbGrid::SetCheckField(bool value)
{
    m_checkField = value;
    // While loading only the flag is kept; the tick column is added later when columns are
    // rebuilt.
    if (m_loading)
        return;
    const int at = CheckColumnIndex();
    if (value && at < 0) {
        TKxDbGridColumn check;
        check.FieldName = QStringLiteral("Check");
        check.Title = QStringLiteral("Seleciona");
        check.Width = 60;
        check.Alignment = Qt::AlignCenter;
        check.TitleColor = m_colorTitle;
        // The tick column is put in front so it sits where RebuildColumns places it.
        m_columns.prepend(check);
        ColumnsChanged();
    } else if (!value && at >= 0) {
        m_columns.remove(at);
        ColumnsChanged();
    }
}

void TKxDbGrid::SetColorTitle(const QColor& value)
{
    // Every column takes the new colour, replacing any per-column title colour.
    m_colorTitle = value;
    for (TKxDbGridColumn& c : m_columns)
        c.TitleColor = value;
    m_model->Reset();
    ApplyColumnsToView();
}

void TKxDbGrid::SetColorOdd(const QColor& value)
{
    // A repaint is enough, as the model reads the stripe colours on each paint.
    m_colorOdd = value;
    viewport()->update();
}

void TKxDbGrid::SetColorPair(const QColor& value)
{
    m_colorPair = value;
    viewport()->update();
}

// --- ticks

TKxBookmark TKxDbGrid::BookmarkOfRow(int row) const
{
    // Read without moving the cursor: no scroll events while the grid paints.
    return m_dataSet ? m_dataSet->BookmarkAt(row) : 0;
}

bool TKxDbGrid::RowTicked(int row) const
{
    // Empty ticks answer at once without looking up the row's bookmark.
    if (m_selected.isEmpty())
        return false;
    const TKxBookmark b = BookmarkOfRow(row);
    // m_selected is kept sorted ascending, so a binary search finds a tick; a bookmark of zero or
    // less never counts as ticked.
    return b > 0 && std::binary_search(m_selected.cbegin(), m_selected.cend(), b);
}

bool TKxDbGrid::GetRowSelected() const
{
    // Unlike RowTicked this reads the current record, through the data set's cursor.
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return false;
    const TKxBookmark b = m_dataSet->GetBookmark();
    return std::binary_search(m_selected.cbegin(), m_selected.cend(), b);
}

void TKxDbGrid::SetRowSelected(bool value)
{
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return;
    // Nothing happens when the row is already in the asked state, so at below points at the
    // bookmark when removing and no duplicate is inserted when adding.
    if (GetRowSelected() == value)
        return;
    const TKxBookmark b = m_dataSet->GetBookmark();
    // Inserting at the lower bound keeps the vector sorted.
    auto at = std::lower_bound(m_selected.begin(), m_selected.end(), b);
    if (value)
        m_selected.insert(at, b);
    else
        m_selected.erase(at);
    // Only the current record's row is repainted before listeners are told.
    const int row = m_dataSet->RecNo() - 1;
    m_model->RowsChanged(row, row);
    if (OnAfterSelect)
        OnAfterSelect(this);
}

void TKxDbGrid::SelectAllRows(bool value)
{
    // Clearing first means false unticks every row, and true rebuilds the list from the rows now
    // present.
    m_selected.clear();
    if (value && m_dataSet && m_dataSet->Active()) {
        for (int row = 0; row < m_dataSet->RecordCount(); ++row) {
            const TKxBookmark b = BookmarkOfRow(row);
            if (b > 0)
                m_selected << b;
        }
        // Bookmarks are collected in row order, so they are sorted to keep the binary-search rule.
        std::sort(m_selected.begin(), m_selected.end());
    }
    // With no rows this asks for (0, -1), which RowsChanged ignores.
    m_model->RowsChanged(0, m_model->rowCount() - 1);
}

void TKxDbGrid::ToggleCurrent()
{
    const int check = CheckColumnIndex();
    // A read-only tick column blocks toggling only when it is not the first column.
    if (check >= 0 && m_columns[check].ReadOnly && check != 0)
        return;
    SetRowSelected(!GetRowSelected());
}

void TKxDbGrid::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so the clicked row becomes the current record before it is
    // toggled.
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    KxProtege([&] {
        // A click on the tick column toggles the current row and takes focus, so Space can toggle
        // further rows.
        if (index.isValid() && m_checkField && index.column() == CheckColumnIndex()) {
            ToggleCurrent();
            setFocus();
        }
        // OnAfterState is told the current row's tick state on every press, on any column.
        if (OnAfterState)
            OnAfterState(GetRowSelected());
        if (OnCellClick && index.isValid() && index.column() < m_columns.size())
            OnCellClick(m_columns[index.column()]);
    });
}

void TKxDbGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base runs first; a double click outside any cell fires nothing.
    QTableView::mouseDoubleClickEvent(event);
    if (!OnDblClick || !indexAt(event->position().toPoint()).isValid())
        return;
    KxProtege([&] {
        OnDblClick(this);
    });
}

void TKxDbGrid::keyPressEvent(QKeyEvent* event)
{
    // With ticks enabled Space toggles the current row and is not passed to the view.
    if (event->key() == Qt::Key_Space && m_checkField) {
        KxProtege([&] {
            ToggleCurrent();
            if (OnAfterState)
                OnAfterState(GetRowSelected());
        });
        return;
    }
    QTableView::keyPressEvent(event);
}

// --- masks

QString TKxDbGrid::MaskOf(TKxField* field) const
{
    // No mask without a manager, a field, or a field whose data set is a TKxDataSet, since only it
    // has a table name to look up.
    if (!g_manager || !field || !dynamic_cast<TKxDataSet*>(field->DataSet()))
        return QString();
    const QString key = field->FieldName().toUpper();
    // Cached by upper-cased field name, empty results too, so a field with no mask or a failed
    // lookup is not looked up again until the cache is cleared.
    auto it = m_maskCache.constFind(key);
    if (it != m_maskCache.constEnd())
        return it.value();
    QString mask;
    try {
        const QString table = static_cast<TKxDataSet*>(dynamic_cast<TKxDataSet*>(field->DataSet()))->TableName();
        // The mask comes from the column's domain in the table the data set reads.
        if (TDCTable* t = table.isEmpty() ? nullptr : g_manager->GetTable(table)) {
            if (TDCColumn* c = t->Columns()->FindByName(field->FieldName()))
                if (TDCDomain* d = c->DomainInfo())
                    mask = g_manager->GetDomainMask(d->Name);
        }
        // A decimal field whose column has no domain mask takes the DECIMAL domain's mask.
        if (mask.isEmpty() && (field->DataType() == ftFloat || field->DataType() == ftCurrency ||
                               field->DataType() == ftFMTBcd || field->DataType() == ftBCD))
            mask = g_manager->GetDomainMask(QStringLiteral("DECIMAL"));
    } catch (const EKxError&) {
        mask.clear();  // a dictionary that cannot be read leaves the plain text
    }
    m_maskCache.insert(key, mask);
    return mask;
}

QString TKxDbGrid::CellText(int row, TKxField* field) const
{
    // With no adapter model or no field the cell is empty.
    if (!m_sourceModel || !field)
        return QString();
    // The adapter model formats any row without moving the data set.
    int sourceColumn = -1;
    // The adapter column holding this field is found by pointer; a field it does not show leaves
    // -1.
    for (int c = 0; c < m_sourceModel->columnCount(); ++c)
        if (m_sourceModel->FieldAt(c) == field)
            sourceColumn = c;
    QString text;
    QVariant value;
    // Looked up before branching, since both branches read the stored value only when there is a
    // mask.
    QString mask = MaskOf(field);
    if (sourceColumn >= 0) {
        const QModelIndex at = m_sourceModel->index(row, sourceColumn);
        text = m_sourceModel->data(at, Qt::DisplayRole).toString();
        // The stored value only serves a mask.
        if (!mask.isEmpty())
            value = m_sourceModel->data(at, Qt::EditRole);
    } else {
        // A hidden field the grid still shows: the same format as a shown one.
        value = m_dataSet->ValueAt(row, field->Index());
        text = m_sourceModel->DisplayTextAt(row, field);
    }
    // Without a mask the unformatted rules apply: decimals trimmed, documents and phones masked.
    if (mask.isEmpty())
        return TextoSemFormato(field, text);
    // Masked whole numbers lose the mask's thousands separator and then share the decimal path.
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        // Whole numbers are keys, codes, years and document numbers: the
        // mask's leading zeros hold, its thousands separator never ("2.026").
        mask.remove(QLatin1Char(','));
        [[fallthrough]];
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        // A null stored value shows an empty cell rather than a masked zero.
        if (value.isNull())
            return QString();
        TKxDecimal d;
        // The number is parsed from the shown text, not from the stored value; text that does not
        // parse is formatted as zero.
        const double number = TKxDecimal::TryParse(text.trimmed(), &d) ? d.ToDouble() : 0.0;
        return FormatByMask(mask, number);
    }
    // Dates and times keep the adapter's text; their masks are not applied.
    case ftDate:
    case ftTime:
    case ftTimeStamp:
        return text;
    default:
        // Text and any other type are put through the mask position by position.
        return FormatThroughMask(mask, text);
    }
}

// --- saved ticks

void TSaveGridBookMarks::Salva(TKxClientDataSet* dataSet, const QString& fieldName)
{
    // The data set and field name are remembered even when nothing can be read.
    m_dataSet = dataSet;
    m_fieldName = fieldName;
    // Values from an earlier call are cleared before collecting.
    Values.clear();
    if (!dataSet || !dataSet->Active())
        return;
    TKxField* field = dataSet->FieldByName(fieldName);
    // Bookmarks no longer valid in the data set are skipped, so Values may hold fewer entries than
    // there are ticks.
    for (TKxBookmark b : m_grid->SelectedBookmarks()) {
        if (!dataSet->BookmarkValid(b))
            continue;
        // The data set's cursor is moved to each ticked record to read the field and is left on
        // the last one read.
        dataSet->GotoBookmark(b);
        Values << field->AsString();
    }
}
