#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QTableWidget;
class TAnaliseCreditoBufferHandle;
class TKxDataSource;
class TKxLocateCode;

// "Análise de Crédito": for one client of the session company, the figures
// weighed before an order is released (limit, credit used and available,
// open titles, cheques held, orders in portfolio, purchases, average delay).
class TfrmAnaliseCreditoNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmAnaliseCreditoNNF(QWidget* parent = nullptr);
    ~TfrmAnaliseCreditoNNF() override;

    // The analysis of that client, shown modally to a user with the right to it.
    static void Executa(qint64 cliente);
    // How Executa shows the form; tests put their own.
    static std::function<void(TfrmAnaliseCreditoNNF& form)> ExibeModal;

    TAnaliseCreditoBufferHandle* Buffer() const { return m_buffer.get(); }
    // Fills the grid for the chosen client.
    void MostraDados();

    TKxLocateCode* edtCliente;
    QWidget* tsDados;
    QTableWidget* grdDados;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TAnaliseCreditoBufferHandle> m_buffer;
    TKxDataSource* m_dsBuffer;
};
