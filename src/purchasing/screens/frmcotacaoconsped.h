#pragma once

#include "grfrmpadraowizard.h"

class QTableWidget;

// "Consulta Pedido / Cotação": the purchase orders generated from a
// quotation; a double-click opens the order of the row on its screen.
class TfrmCotacaoConsPed : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TfrmCotacaoConsPed(qint64 cotacao, QWidget* parent = nullptr);
    ~TfrmCotacaoConsPed() override;

    // Shows the form of the quotation, modally.
    static void Executa(qint64 cotacao);

    void CarregaLinhas();
    void KxDbGrid1DblClick(int linha);

    QTableWidget* KxDbGrid1 = nullptr;

protected:
    void FormActivate() override;

private:
    qint64 m_cotacao;
};
