#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QPlainTextEdit;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Importar Pedidos  do KovaWEB": the web store's waiting orders from a date
// on; the selected ones become sales orders, each logged.
class TFrmImportarPedidosKovaWeb final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmImportarPedidosKovaWeb(QWidget* parent = nullptr);
    ~TFrmImportarPedidosKovaWeb() override;

    // Handlers, also for tests.
    void CarregaPedidos();
    void MarcaTodos(bool marcar);
    void ImportaSelecionados();
    TKxDataSet* Pedidos() const { return m_pedidos.get(); }

    QWidget* tsFiltros;
    QWidget* tsPedidos;
    QWidget* tsImportando;
    QDateEdit* edtDataGeracao;
    TKxDbGrid* dbgPedidos;
    QCheckBox* chkMarcarTodos;
    QPlainTextEdit* memLog;

protected:
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TKxDataSet> m_pedidos;
    TKxDataSource* m_ds;
};
