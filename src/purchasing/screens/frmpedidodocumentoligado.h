#pragma once

#include "grfrmpadraowizard.h"

#include "sqlcomando.h"

#include <memory>

class TBusiness;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// The documents linked to a purchase order, listed in a grid; a double click
// opens the document of the row on its own screen, modally, when that screen
// is part of the program.
class TFrmPedidoDocumentoLigado : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    TFrmPedidoDocumentoLigado(const QString& titulo, const TSqlComando& comando, QWidget* parent = nullptr);
    ~TFrmPedidoDocumentoLigado() override;

    TKxDataSet* Dados() const { return m_dados.get(); }
    // Opens the document of the current row.
    void KxDbGrid1DblClick();

    TKxDbGrid* KxDbGrid1 = nullptr;

protected:
    // The document of the current row, loaded, and the action of its screen;
    // nothing when the row opens nothing.
    virtual std::unique_ptr<TBusiness> Documento(QString& acao) = 0;
    void FormShow() override;

private:
    std::unique_ptr<TKxDataSet> m_dados;
    TKxDataSource* m_ds;
};
