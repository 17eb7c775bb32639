#pragma once

#include <QString>

// Fetches the public registration data of a legal person by its CNPJ from the
// company-registry web service (its address is a "kova.ini" setting), so that
// a new party can be filled with one click. Writes nothing.
class TConsultaCnpjWsHandle final {
public:
    TConsultaCnpjWsHandle() = default;

    // Asks the service and fills the results. The CNPJ is taken as stored:
    // digits, or letters and digits for the alphanumeric ones; a mask is
    // ignored. A failed request, an HTTP error (the service's refusal of too
    // many queries included), an answer that is not a JSON object or one
    // without a name fill nothing, and the user is told.
    void Consulta(const QString& cnpj);

    QString Nome() const { return m_nome; }
    QString Fantasia() const { return m_fantasia; }
    QString Numero() const { return m_numero; }
    // Digits only.
    QString Cep() const { return m_cep; }
    QString Email() const { return m_email; }
    // Digits only.
    QString Telefone() const { return m_telefone; }

    // Tests only: the one certificate authority to trust instead of the
    // system's, and shorter time-outs.
    void SetCaFile(const QString& fileName) { m_caFile = fileName; }
    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }

    static const QString MensagemEspera;   // "Aguarde, consultando cnpj..."
    static const QString MensagemFalha;    // the service refused or did not answer
    static const QString MensagemSemDados; // the answer names no company

private:
    void Limpa();

    QString m_caFile;
    int m_timeoutMs = 20000;
    QString m_nome, m_fantasia, m_numero, m_cep, m_email, m_telefone;
};
