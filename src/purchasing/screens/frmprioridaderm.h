#pragma once

#include <QDialog>

#include <memory>

class QToolButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Prioridade de RM": the open requisitions in the order they are to be
// served; the storekeeper moves one up or down a place at a time, swapping its
// priority with its neighbour's. Each move is written at once.
class TFrmPrioridadeRM final : public QDialog {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmPrioridadeRM(QWidget* parent = nullptr);
    ~TFrmPrioridadeRM() override;

    // "UP" or "Down"; on the first (or last) row the row swaps with itself.
    void MovePrioridade(const QString& direcao);
    TKxDataSet* Lista() const { return m_lista.get(); }

    TKxDbGrid* grid;
    QToolButton* BtnUp;
    QToolButton* BtnDow;

private:
    void Abre();

    std::unique_ptr<TKxDataSet> m_lista;
    TKxDataSource* m_ds;
};
