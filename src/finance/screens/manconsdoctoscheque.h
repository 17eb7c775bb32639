#pragma once

#include "formpadraogeral.h"
#include "kxvalues.h"

class QLabel;
class QPushButton;
class QTableWidget;

// "Lote de Documentos": the titles paid by the issued cheque (or batch) of
// one payable write-off, with their write-offs not cancelled. Accepted, the
// caller cancels every write-off of that cheque.
class TmanConsDoctosCheque final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanConsDoctosCheque(qint64 baixa, QWidget* parent = nullptr);
    ~TmanConsDoctosCheque() override;

    // Runs the query; a failure is shown and leaves the list empty.
    void Carrega();
    TKxDecimal ValorCheque() const { return m_valor; }

    QLabel* lblDocumento;
    QLabel* lblValor;
    QTableWidget* grdDocumentos;
    QPushButton* btnFechar;
    QPushButton* btnCancelarTodas;

protected:
    void FormShow() override;

private:
    qint64 m_baixa;
    TKxDecimal m_valor;
};
