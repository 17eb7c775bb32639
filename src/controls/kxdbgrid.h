#pragma once

#include "kxclientdataset.h"
#include "kxdatasource.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <memory>

class QPainter;
class TDCMetaManager;
class TKxDataSetModel;
class TKxDbGrid;
class TKxDbGridModel;
class TKxDbGridSourceLink;

// One column of the grid: the field it shows and how. A column whose field
// name is "Check" is the tick column; the data set needs no such field.
struct TKxDbGridColumn {
    QString FieldName;
    QString Title;
    int Width = 64;
    bool Visible = true;
    bool ReadOnly = false;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QColor TitleColor;
    QString EditMask;

    bool IsCheck() const;
    // A column the user reads but does not type in (the lists under a record's navigator).
    static TKxDbGridColumn SomenteLeitura(const QString& field, const QString& title, int width);
};

// Keeps the values of one field for every ticked row of a grid, so that a
// screen can act on them after the data set moved or was reopened.
class TSaveGridBookMarks {
public:
    explicit TSaveGridBookMarks(TKxDbGrid* grid) : m_grid(grid) {}

    // Replaces the list by the field's value (as text) of every ticked row, in
    // bookmark order; the data set is left on the last ticked row.
    void Salva(TKxClientDataSet* dataSet, const QString& fieldName);

    TKxDbGrid* Grid() const { return m_grid; }
    TKxClientDataSet* DataSet() const { return m_dataSet; }
    QString FieldName() const { return m_fieldName; }
    QStringList Values;

private:
    TKxDbGrid* m_grid;
    TKxClientDataSet* m_dataSet = nullptr;
    QString m_fieldName;
};

// The data grid of every screen: alternating row colours, a coloured title
// row, an optional tick column, and cell texts formatted by the dictionary's
// display masks. Rows are ticked by bookmark, so the ticks follow the rows
// through sorting and filtering.
class TKxDbGrid : public QTableView, public TKxDataSetObserver {
    Q_OBJECT
public:
    explicit TKxDbGrid(QWidget* parent = nullptr);
    ~TKxDbGrid() override;

    TKxDataSource* DataSource() const { return m_dataSource; }
    // Binds the grid to the source's data set, and re-applies ColorTitle. The
    // grid follows the source: a data set given to it later (a screen that
    // builds its grids before its data) is bound when the source takes it.
    void SetDataSource(TKxDataSource* value);
    // Binds the grid again to the source's data set as it is now.
    void Rebind();
    TKxClientDataSet* DataSet() const { return m_dataSet; }

    QColor ColorTitle() const { return m_colorTitle; }
    void SetColorTitle(const QColor& value);
    QColor ColorOdd() const { return m_colorOdd; }
    void SetColorOdd(const QColor& value);
    QColor ColorPair() const { return m_colorPair; }
    void SetColorPair(const QColor& value);

    bool CheckField() const { return m_checkField; }
    // Outside loading, true adds the tick column (first) when missing; false removes it.
    void SetCheckField(bool value);
    // While loading, SetCheckField only records the value.
    void SetLoading(bool value) { m_loading = value; }
    int CheckColumnIndex() const;

    // --- columns (grid order); call ColumnsChanged after editing them directly
    QVector<TKxDbGridColumn>& Columns() { return m_columns; }
    const QVector<TKxDbGridColumn>& Columns() const { return m_columns; }
    void ColumnsChanged();
    // One column per field of the data set (the tick column kept first when on),
    // each wide enough for its title and the rows loaded (up to a limit).
    void RebuildColumns();
    // The grid column showing a field (case-insensitive), or -1.
    int ColumnOfField(const QString& fieldName) const;
    void SetColumnVisible(int column, bool visible);
    // Column widths as the view shows them, back into Columns().
    void StoreWidths();

    // --- ticks
    bool GetRowSelected() const;
    void SetRowSelected(bool value);
    bool RowTicked(int row) const;
    // Ticks or unticks every row.
    void SelectAllRows(bool value);
    // The ticked rows, in bookmark order.
    QVector<TKxBookmark> SelectedBookmarks() const { return m_selected; }
    int SelectedCount() const { return m_selected.size(); }
    TSaveGridBookMarks* SaveBookMarks() const { return m_saveBookMarks.get(); }

    // --- masks
    // The dictionary used by every grid for display masks; none: no masks.
    static void SetDictionaryManager(TDCMetaManager* manager);
    static TDCMetaManager* DictionaryManager();
    // The text a cell shows for a row (display text through the column's mask).
    QString CellText(int row, TKxField* field) const;
    // The mask found for a field name (cached).
    QString MaskOf(TKxField* field) const;

    // The background and text of a cell may be changed before it is shown.
    // The field stands on the data set's current record, not on the cell's:
    // the cell's own value is DataSet()->ValueAt(MaskRow(), field->Index()).
    std::function<void(TKxField* field, QColor& color, QString& text, bool selected, const TKxDbGridColumn& column)>
        OnBeforeMask;
    // The data set row of the cell OnBeforeMask is formatting; -1 outside it.
    int MaskRow() const { return m_maskRow; }
    std::function<void(QPainter* painter, const QRect& rect, int dataCol, const TKxDbGridColumn& column, bool selected)>
        OnDrawColumnCell;
    // The colour of a whole row's text; the selected row is drawn with it as
    // background and a bold font in the window colour. Invalid: the default.
    std::function<QColor(int row)> OnRowTextColor;
    // The colour of one cell's text, before the row's; invalid: not changed.
    std::function<QColor(int row, const TKxDbGridColumn& column)> OnCellTextColor;
    std::function<void(const TKxDbGridColumn& column)> OnCellClick;
    std::function<void(bool state)> OnAfterState;
    std::function<void(TKxDbGrid*)> OnAfterSelect;
    std::function<void(const TKxDbGridColumn& column)> OnTitleClick;
    std::function<void(TKxDbGrid*)> OnDblClick;

    void DataSetEvent(TKxClientDataSet* dataSet, TKxDataEvent event, TKxField* field) override;
    void DataSetDestroyed(TKxClientDataSet* dataSet) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class TKxDbGridModel;
    void Bind(TKxClientDataSet* dataSet);
    void Unbind();
    void ApplyColumnsToView();
    void FitColumnsToContent();
    void SyncCurrentRow();
    void ToggleCurrent();
    TKxBookmark BookmarkOfRow(int row) const;

    QPointer<TKxDataSource> m_dataSource;
    TKxClientDataSet* m_dataSet = nullptr;
    std::unique_ptr<TKxDataSetModel> m_sourceModel;
    std::unique_ptr<TKxDbGridModel> m_model;
    std::unique_ptr<TKxDbGridSourceLink> m_sourceLink;
    QVector<TKxDbGridColumn> m_columns;
    QColor m_colorTitle;
    QColor m_colorOdd;
    int m_maskRow = -1;
    QColor m_colorPair;
    bool m_checkField = false;
    bool m_loading = false;
    bool m_syncing = false;
    QVector<TKxBookmark> m_selected;  // sorted
    mutable QHash<QString, QString> m_maskCache;
    std::unique_ptr<TSaveGridBookMarks> m_saveBookMarks;
};
