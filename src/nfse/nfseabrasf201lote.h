#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The messages of the ABRASF model, version 2.01, as Maringá's web service
// takes them (the schema in src/nfse/esquemas/abrasf201): the synchronous
// lote EnviarLoteRpsSincronoEnvio built from the values of the city's RPS
// batch, and the lote query ConsultarLoteRpsEnvio. The lote carries the Ids
// its two signatures refer to (the RPS declaration and the lote).
class TNFSeAbrasf201Lote final {
public:
    TNFSeAbrasf201Lote() = delete;

    static const char* const Versao;  // "2.01"

    // The lote of one RPS from the batch's values (keys in upper case), in
    // the schema's order, unsigned. The batch's keys that the model has no
    // element for (the provider's address and phone, the federal rates, the
    // lote's totals, the net value) stay out. Refuses a key it does not know
    // and a value the city cannot take (a CPF/CNPJ of neither 11 nor 14
    // digits, an RPS or lote number that is not a number, an emission date
    // that is not a date), naming it and the city.
    static QByteArray Lote(const QHash<QString, QString>& lote, const QHash<QString, QString>& rps, const QString& cidade);

    // The query of a lote by its protocol, for the provider's CPF/CNPJ and
    // municipal registration; unsigned.
    static QByteArray PedidoConsultaLote(const QString& cpfCnpj, const QString& inscricaoMunicipal,
                                         const QString& protocolo);
};
