#pragma once

#include "grfrmpadraowizard.h"

class QTableWidget;

// "Consulta Pedido / Cotação": the quotations and purchase orders behind a
// purchase request; a double-click opens the one of the row on its screen.
class TFrmScConsultaPedCotac : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmScConsultaPedCotac(qint64 sc, QWidget* parent = nullptr);
    ~TFrmScConsultaPedCotac() override;

    // Shows the form of the request, modally.
    static void Consulta(qint64 sc);

    // Fills the grid from the request's quotations and orders.
    void CarregaLinhas();
    // Opens the quotation or order of the row.
    void KxDbGrid1DblClick(int linha);

    QTableWidget* KxDbGrid1 = nullptr;

protected:
    void FormActivate() override;

private:
    qint64 m_sc;
};
