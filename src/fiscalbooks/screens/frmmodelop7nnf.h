#pragma once

#include "grfrmpadraowizard.h"
#include "relatoriodocumento.h"

#include <functional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class TInventarioHandle;
class TKxDataSource;
class TKxDbGrid;

// "Livro de Registro de Inventário Modelo P7": the inventory book of the
// session company on a date, recomputed each time its page is shown, and
// previewed for printing or PDF.
class TFrmModeloP7NNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmModeloP7NNF(QWidget* parent = nullptr);
    ~TFrmModeloP7NNF() override;

    QPushButton* btnTerceiros;
    QLineEdit* edtEmpresa;
    QDateEdit* edtData;
    QWidget* tsInventario;
    TKxDbGrid* grdInventario;
    QPushButton* btnImprimir;
    TInventarioHandle* Handle() const { return m_handle.get(); }

    void ImprimirMovimentacao();

    // Shows the laid-out book; tests put their own in its place.
    static std::function<void(const TRelatorioDocumento& documento)> Visualiza;

protected:
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TInventarioHandle> m_handle;
    TKxDataSource* m_ds;
};
