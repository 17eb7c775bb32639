#pragma once

#include <QStyledItemDelegate>

#include <functional>

class TKxClientDataSet;
class TKxDbGrid;

// A grid column whose text is worked out from other columns of the same row
// (a balance, a value from a percentage): the grid's own text hook sees one
// field only, not the row it draws.
class TColunaCalculadaDelegate final : public QStyledItemDelegate {
public:
    using TCalculo = std::function<QString(TKxClientDataSet* dados, int linha)>;

    TColunaCalculadaDelegate(TKxDbGrid* grade, TCalculo calculo);

    // The text of a cell of the column.
    QString Texto(const QModelIndex& index) const;
    // The value of a field at a row of the grid's data set, as text ("" when none).
    static QString Valor(TKxClientDataSet* dados, int linha, const QString& campo);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TKxDbGrid* m_grade;
    TCalculo m_calculo;
};
