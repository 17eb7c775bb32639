#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;

// "Gera Cópia de Nota Fiscal Cancelada": the cancelled outgoing notes of the
// company in a period, and a new note copied from the chosen one.
class TFrmGeraNFApartirNFCanceladaNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmGeraNFApartirNFCanceladaNNF(QWidget* parent = nullptr);
    ~TFrmGeraNFApartirNFCanceladaNNF() override;

    // Handlers, also for tests.
    void CarregaNotas();
    void btImprimirClick();

    TKxDataSet* Notas() const { return m_notas.get(); }

    TKxEdit* kxleDataInicial;
    TKxEdit* kxleDataFinal;
    QWidget* tsDados;
    TKxDbGrid* KxDbGrid1;
    QPushButton* btImprimir;

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TKxDataSet> m_notas;
    TKxDataSource* m_ds;
};
