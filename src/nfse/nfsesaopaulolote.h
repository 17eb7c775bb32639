#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class TCertificadoA1;

// The messages of the São Paulo model (the city of São Paulo's web service
// LoteNFe, schema version 1), as its "Manual de Utilização – Web Service"
// version 3.3.5 and its schemas give them (src/nfse/esquemas/saopaulo):
// the lote PedidoEnvioLoteRPS built from the values of an RPS batch, the
// signature of each RPS (item 4.3.2: an 86-character ASCII string signed
// with RSA-SHA1) and the lote query PedidoConsultaLote. The message's own
// XML signature is the signer's (TNfeAssinatura::AssinarDocumento).
class TNFSeSaoPauloLote final {
public:
    TNFSeSaoPauloLote() = delete;

    static const char* const Namespace;  // "http://www.prefeitura.sp.gov.br/nfe"

    // The lote of one RPS from the batch's values (keys in upper case), in
    // the schema's order, with an empty RPS signature that AssinaRps fills.
    // Refuses a key the model does not map and a value the city cannot take
    // (a CPF/CNPJ of neither 11 nor 14 digits, a code that is not a number),
    // naming it and the city.
    static QByteArray Lote(const QHash<QString, QString>& lote, const QHash<QString, QString>& rps, const QString& cidade);
    // Whether the model maps a key of the lote (`rps` false) or of the RPS.
    static bool Chave(const QString& chave, bool rps);

    // The string the manual's item 4.3.2 (version 1) signs, read from one
    // RPS element of a lote (the element's own children). Raises a refusal
    // when a part it needs is missing.
    static QByteArray CadeiaAssinatura(const QByteArray& rps);
    // Every RPS of the lote with its Assinatura filled: the string above
    // signed with the certificate's key (RSA-SHA1), in base64.
    static QByteArray AssinaRps(const QByteArray& lote, const TCertificadoA1& certificado);

    // The query of a lote by its number, from the sender's CPF or CNPJ;
    // unsigned.
    static QByteArray PedidoConsultaLote(const QString& cpfCnpjRemetente, const QString& numeroLote);
};
