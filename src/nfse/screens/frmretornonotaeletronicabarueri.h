#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QLabel;
class QLineEdit;
class TKxDataSource;
class TKxDbGrid;
class TNotaEletronicaBarueriHandle;

// "Retorno da Nota Eletronica - Barueri": the city's return read and shown,
// then stored on the notes' records in one transaction.
class TFrmRetornoNotaEletronicaBarueri final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRetornoNotaEletronicaBarueri(QWidget* parent = nullptr);
    ~TFrmRetornoNotaEletronicaBarueri() override;

    QLineEdit* EdtFileName;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    TKxDbGrid* KxDbGrid1;
    QLabel* LblFinal;

    TNotaEletronicaBarueriHandle* Handle() const { return m_handle.get(); }

protected:
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TNotaEletronicaBarueriHandle> m_handle;
    TKxDataSource* m_dsRetorno;
};
