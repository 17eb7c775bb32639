#pragma once

#include "grfrmpadrao.h"

class QLineEdit;
class QPushButton;

// "Cancelar NFS-e": the service e-invoice number of an outgoing note, read
// from the city's answer kept with the note. Cancelling at the city hall is
// not available here: the button says so and nothing is changed.
class TFrmCancelarNFSeAbrasf final : public TGRFrmPadrao {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmCancelarNFSeAbrasf(QWidget* parent = nullptr);
    ~TFrmCancelarNFSeAbrasf() override;

    void SetNota(qint64 pkNota) { m_pkNota = pkNota; }
    void Carrega();
    void CancelarClick();

    QLineEdit* edNumero;
    QPushButton* SpeedButton2;  // "Cancelar NFS-e"
    QPushButton* btnFechar;

protected:
    void FormShow() override;

private:
    qint64 m_pkNota = 0;
};
