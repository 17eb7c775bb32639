#pragma once

#include "grfrmpadrao.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Consulta": the service e-invoice of one outgoing note (the RPS sent and
// what the city returned), the link to the city's printable invoice, and the
// number, code and date corrected by hand by the administrator login.
class TFrmNotaSaidaConsultaNFE final : public TGRFrmPadrao {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmNotaSaidaConsultaNFE(QWidget* parent = nullptr);
    ~TFrmNotaSaidaConsultaNFE() override;

    void SetNota(const QString& numero, const QString& serie, qint64 pkNota);

    // Handlers, also for tests.
    void Consulta();
    void AbrirClick();
    void GravarClick();
    QString Link() const { return m_link; }

    QLineEdit* edNumeroNfe;
    QLineEdit* edCodVerificacao;
    QLineEdit* edEmissao;
    QLineEdit* edLeitura;
    QLineEdit* edVlrCredito;
    QLineEdit* edVlrIss;
    QLineEdit* edNumeroRps;
    QLineEdit* edSerie;
    QLineEdit* edTransmissao;
    QGroupBox* pnlLink;
    QLabel* lblLink;
    QPushButton* btnAbrir;
    QPushButton* btnGravar;
    QPushButton* btnFechar;

protected:
    void FormActivate() override;

private:
    QString m_numero;
    QString m_serie;
    qint64 m_pkNota = 0;
    qint64 m_pkNotaEletronica = 0;
    QString m_link;
};
