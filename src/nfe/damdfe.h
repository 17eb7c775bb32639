#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

// The DAMDFE of a signed (or authorised) MDF-e, drawn on an A4 page: the
// issuer, the key with its bar code, the QR code, the route, vehicle, driver,
// the NF-e carried and the authorisation, and the marks of a cancelled or
// closed manifest.
class TDamdfe final {
public:
    TDamdfe(const QByteArray& xml, bool cancelado, bool encerrado);

    void Imprime(QPagedPaintDevice* dispositivo) const;
    // Written under a temporary name and renamed when complete.
    void ExportaPdf(const QString& arquivo) const;

    QString Chave() const { return m_chave; }

private:
    void Desenha(QPainter& p, int largura, int altura, int dpi) const;

    bool m_cancelado;
    bool m_encerrado;
    QString m_chave;
    QString m_qrCode;
    QString m_emitente, m_cnpj, m_ie, m_endereco;
    QString m_numero, m_serie, m_emissao, m_ufIni, m_ufFim;
    QString m_placa, m_rntrc, m_condutor, m_cpf;
    QString m_qNFe, m_qCarga, m_vCarga, m_protocolo, m_ambiente, m_obs;
    QStringList m_chavesNFe;
};
