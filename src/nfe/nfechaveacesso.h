#pragma once

#include <QString>

// The 44-character access key of an NF-e: state, year and month, issuer's
// CNPJ (letters kept as stored), model, series, number, emission type, the
// random code cNF and the modulo-11 check digit.
class TNfeChaveAcesso final {
public:
    QString cUF;     // 2 digits
    QString AAMM;    // 4 digits
    QString CNPJ;    // 14 characters, digits or capital letters
    QString Modelo;  // 2 digits
    QString Serie;   // up to 3 digits, zero-filled
    QString Numero;  // up to 9 digits, zero-filled
    QString TpEmis;  // 1 digit
    QString cNF;     // 8 digits

    // The 44 characters; raises naming the part that does not fit.
    QString Chave() const;
    // "NFe" followed by the key: the Id of infNFe.
    QString Id() const { return QStringLiteral("NFe") + Chave(); }
    QString DigitoVerificador() const { return Chave().right(1); }

    // Modulo 11 over the first 43 characters, weights 2 to 9 from the right;
    // a letter counts as its code minus 48, as for the check digits of a CNPJ.
    static int CalculaDigito(const QString& chave43);
    // Eight random digits from the cryptographic generator, never equal to the
    // last eight digits of the note's number.
    static QString NovoCNF(qint64 numeroNota);
    // The cNF of a stored key, so a rebuilt note keeps its key; empty when the
    // text is not a well-formed key.
    static QString CNFDaChave(const QString& chave);
    static bool ChaveValida(const QString& chave);
};
