#pragma once

#include <QString>

class TKxConnection;

// Turns a postal code (CEP) into an address through the postal-code web
// service (its address is a "kova.ini" setting), and finds the answer's
// municipality in the municipality register. Writes nothing.
class TGetCepWsHandle final {
public:
    explicit TGetCepWsHandle(TKxConnection* connection = nullptr);

    // The street as both CEP answers give it: its type, a blank and its name
    // (no blank when either is missing).
    static QString JuntaLogradouro(const QString& tipo, const QString& nome);

    // Asks the service and fills the results. Fails with a message to the user
    // (service not configured, not https, unreachable, slow, an HTTP error or an
    // answer that is not XML) and then leaves every result blank with
    // Encontrado() true.
    void Consulta(const QString& cep);

    // Street type, a blank and the street name.
    QString Logradouro() const { return m_logradouro; }
    QString Bairro() const { return m_bairro; }
    // Upper case, accents taken off.
    QString Cidade() const { return m_cidade; }
    QString Uf() const { return m_uf; }
    // Key of the matching ALLMUNICIPIO row, 0 when none.
    qint64 Municipio() const { return m_municipio; }
    // False only when the service answered that the CEP does not exist.
    bool Encontrado() const { return m_encontrado; }

    // Tests only: the one certificate authority to trust instead of the
    // system's, and shorter time-outs.
    void SetCaFile(const QString& fileName) { m_caFile = fileName; }
    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }

    static const QString MensagemFalha; // "Cep Inválido ou tempo limite atingido."

private:
    void Limpa();

    TKxConnection* m_connection;
    QString m_caFile;
    int m_timeoutMs = 20000;
    QString m_logradouro, m_bairro, m_cidade, m_uf;
    qint64 m_municipio = 0;
    bool m_encontrado = true;
};
