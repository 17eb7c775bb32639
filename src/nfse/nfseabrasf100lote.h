#pragma once

#include "nfsehandle.h"

#include <QByteArray>

// The lote of one RPS that the ABRASF 1.00 cities of the same line order
// (Guarulhos, Mauá) share; each city gives only what differs.
class TNFSeAbrasf100Lote final : public TNFSeHandle {
public:
    struct TCidade {
        const char* codigo;           // the city's IBGE code
        const char* nome;             // the city's name for the converter
        const char* geradorLote;      // the lote number's generator
        const char* colunaSerie;      // the RPS series column
        bool issArredondado;          // "ValorIss=" of an ISS not withheld rounded
        bool aliquotaDaNota;          // the note's ISS rate, else the city's
        const char* inscricaoTomador; // nullptr: no taker's municipal registration
    };

    static QString GerarTx2(int pedidoNota, const TCidade& cidade);
    // The lote XML of the note's RPS; empty when there is no batch.
    static QByteArray GerarXml(int pedidoNota, const TCidade& cidade);
    // "NaturezaOperacao=2" for a taker outside the city with ISS withheld, else 1.
    static QString NaturezaOperacao(const QString& ibgeTomador, double issRetido, const char* codigoCidade);
};
