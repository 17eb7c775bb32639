#pragma once

#include "kxclientdataset.h"

#include <QAbstractTableModel>
#include <QPointer>

// Shows a data set in a Qt view: rows are the data set's visible rows, columns
// its visible fields. Reading never moves the data set's cursor; an edit moves
// to the row, edits, and posts. The data set must outlive the model unless it
// is a QObject (a TKxDataSet), whose destruction the model follows.
class TKxDataSetModel final : public QAbstractTableModel, public TKxDataSetObserver {
    Q_OBJECT
public:
    explicit TKxDataSetModel(TKxClientDataSet* dataSet, QObject* parent = nullptr);
    ~TKxDataSetModel() override;

    TKxClientDataSet* DataSet() const { return m_dataSet; }
    // The field shown in a column, or nullptr.
    TKxField* FieldAt(int column) const;
    // The text of any field of the data set at a row, shown in a column or not:
    // the program's one format (comma decimals, dd/mm/yyyy), never the value's
    // machine text.
    QString DisplayTextAt(int row, TKxField* field) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void DataSetEvent(TKxClientDataSet* dataSet, TKxDataEvent event, TKxField* field) override;
    void DataSetDestroyed(TKxClientDataSet* dataSet) override;

private:
    void Rebuild();

    TKxClientDataSet* m_dataSet;
    QVector<TKxField*> m_fields;  // visible fields, in field order
    int m_rows = 0;
};
