#pragma once

#include <QString>

class TKxConnection;

// Turns a postal code (CEP) into an address from the local postal-code base
// (tables CEP and CIDADE, loaded from "KovaCep.mdb"), and finds its
// municipality in the municipality register. The look-up runs in the
// constructor; the results are ready when it returns. Writes nothing but the
// load of a newer "KovaCep.mdb".
class TCepHandle final {
public:
    // Raises EKxError when there is no local base at all (no file and no rows)
    // or the file cannot be read.
    explicit TCepHandle(const QString& cep, TKxConnection* connection = nullptr);

    // Street type, a blank and the street name.
    QString Logradouro() const { return m_logradouro; }
    QString Bairro() const { return m_bairro; }
    // Key of the matching ALLMUNICIPIO row, 0 when none.
    qint64 Municipio() const { return m_municipio; }
    // Brazil's key (1058) when a municipality was found, otherwise 0.
    qint64 Pais() const { return m_pais; }
    bool NaoLocalizado() const { return m_naoLocalizado; }

    static const QString MensagemNaoLocalizado; // "Atenção, CEP digitado não localizado."
    static const QString MensagemSemBase;       // no file and no rows

private:
    QString m_logradouro, m_bairro;
    qint64 m_municipio = 0;
    qint64 m_pais = 0;
    bool m_naoLocalizado = true;
};
