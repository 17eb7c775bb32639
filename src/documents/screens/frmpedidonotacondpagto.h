#pragma once

#include "kxvalues.h"

#include <QDialog>

class QCloseEvent;
class QKeyEvent;
class QLineEdit;
class TKxDataSet;
class TKxDataSource;
class TKxDBEdit;
class TKxDbGrid;
class TKxToolNavigator;
class TPedidoNota;
class TPedidoNotaCondPagto;

// "Pagamentos ": the custom instalments of an order or note typed by hand,
// each a due date with a percentage of the financial total or a value, with
// the running totals. The rows stay in the document's own data set: the host
// screen saves them with the document.
class TfrmPedidoNotaCondPagto final : public QDialog {
    Q_OBJECT
public:
    TfrmPedidoNotaCondPagto(TPedidoNota* documento, TKxDataSet* cabecalho, QWidget* parent = nullptr);
    ~TfrmPedidoNotaCondPagto() override;

    // Opens the dialog modally over the document's custom instalments.
    static void EditaPagamentoCustomizado(TKxDataSet* cabecalho, TPedidoNota* documento);

    // The summary: financial total, programmed total and programmed percentage.
    void AtualizaTotais();
    TKxDecimal ValorTotal() const { return m_valorTotal; }
    TKxDecimal ValorTotalLancado() const { return m_valorTotalLancado; }
    TKxDecimal PercentualLancado() const { return m_percentualLancado; }

    // Whether the dialog may close (the programmed total matches or is under
    // the financial total plus the tolerance); says why when it may not.
    bool PodeFechar();

    // --- handlers
    void PERCENTUALExit();
    void valorExit();
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap);
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans);
    void dsStateChange();

    TKxToolNavigator* ToolNavigator = nullptr;
    TKxDbGrid* kxdbgItens = nullptr;
    QWidget* pnlEdit = nullptr;
    TKxDBEdit* DATAPAGTO = nullptr;
    TKxDBEdit* PERCENTUAL = nullptr;
    TKxDBEdit* valor = nullptr;
    QLineEdit* pagamentoTotal = nullptr;
    QLineEdit* pagtoTotal = nullptr;
    QLineEdit* percTotal = nullptr;
    TKxDataSource* ds = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    TPedidoNotaCondPagto* Parcelas() const;
    void EscreveResumo();

    TPedidoNota* m_documento = nullptr;
    TKxDecimal m_valorTotal;
    TKxDecimal m_valorTotalLancado;
    TKxDecimal m_percentualLancado;
};
