#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// The messages of Campinas' web service (the DSF model, "WebServices –
// Versão Schema XML 1", DSF's manual for Campinas, with the schemas of
// src/nfse/esquemas/campinas): the lote ReqEnvioLoteRPS built from the values
// of an RPS batch, the RPS's Assinatura of the manual's item 4.1 (the SHA-1 of
// a 94-character string, in hexadecimal) and the lote query ReqConsultaLote.
// The lote's XML signature is the signer's (TNfeAssinatura::Assinar on
// "Lote", whose Id the signature references).
class TNFSeCampinasLote final {
public:
    TNFSeCampinasLote() = delete;

    static const char* const Namespace;   // "http://localhost:8080/WsNFe2/lote"
    static const char* const CodCidade;   // Campinas in the SIAFI table: "6291"

    // The lote of one RPS from the batch's lote, RPS and service groups (keys
    // in upper case), in the schema's order, its RPS Assinatura filled.
    // Refuses a key the model does not map and a value the city cannot take
    // (a CPF/CNPJ of neither 11 nor 14 digits, an amount that is not one),
    // naming it and the city.
    static QByteArray Lote(const QHash<QString, QString>& lote, const QHash<QString, QString>& rps,
                           const QList<QHash<QString, QString>>& servicos, const QString& cidade);

    // The string the manual's item 4.1 hashes, read from one RPS element of a
    // lote. Raises a refusal when a part it needs is missing.
    static QByteArray CadeiaAssinatura(const QByteArray& rps);
    // The Assinatura of that string: its SHA-1 in lower-case hexadecimal.
    static QByteArray HashAssinatura(const QByteArray& cadeia);

    // The query of a lote by its number, from the sender's CPF or CNPJ.
    static QByteArray PedidoConsultaLote(const QString& cpfCnpjRemetente, const QString& numeroLote);
};
