#pragma once

#include "kxvalues.h"

#include <QDialog>

class QLabel;
class TContratoItem;
class TContratoItemCondPgto;
class TKxDataSet;
class TKxDataSource;
class TKxDBEdit;
class TKxDbGrid;
class TKxToolNavigator;

// "Pagamentos ": the net value of one contract item split into dated
// payments, each a percentage or a value of it. The rows stay in the item
// and are saved with the contract; the dialog closes only with the
// percentages summing 100 % or no row.
class TfrmContratoItemCondPagto final : public QDialog {
    Q_OBJECT
public:
    TfrmContratoItemCondPagto(TKxDataSet* itemDataSet, TContratoItem* item, QWidget* parent = nullptr);
    ~TfrmContratoItemCondPagto() override;

    static void Executa(TKxDataSet* itemDataSet, TContratoItem* item);

    // The totals of the rows, shown under the grid.
    void Totaliza();
    TKxDecimal ValorTotal() const { return m_valorTotal; }
    TKxDecimal ValorLancado() const { return m_valorLancado; }
    TKxDecimal PercentualLancado() const { return m_percentualLancado; }

    // Handlers, also for tests.
    void PercentualExit();
    void ValorExit();
    void NavegadorAntes(int operation, bool& trap);
    void NavegadorDepois(int operation, bool erroTrans);
    // Whether the dialog may close now; tells the user why not.
    bool PodeFechar();

    void done(int result) override;

    TKxToolNavigator* ToolNavigator;
    TKxDbGrid* grid;
    QWidget* pnlEdicao;
    TKxDBEdit* DATAPAGTO;
    TKxDBEdit* PERCENTUAL;
    TKxDBEdit* VALOR;
    QLabel* lblTotal;
    QLabel* lblLancado;
    QLabel* lblPercentual;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AtualizaPainel();

    TContratoItem* m_item;
    TContratoItemCondPgto* m_parcelas;
    TKxDataSource* m_ds;
    TKxDecimal m_valorTotal, m_valorLancado, m_percentualLancado;
};
