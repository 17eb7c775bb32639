#pragma once

#include <QString>

#include <vector>

// The cities whose service e-invoices are sent through their RPS batches:
// IBGE code, the names the sending, return and print screens give the city
// (empty where a screen does not serve it), the handle that builds the RPS,
// how it is sent and the protocol family of its XML. The three screens read
// this one table.
class TNFSeCidades final {
public:
    TNFSeCidades() = delete;

    enum TModoEnvio { meAssincrono, meSincrono, meSincronoComLogin };
    enum TFamilia { fmNenhuma, fmAbrasf100, fmAbrasf20, fmSaoPaulo, fmCampinas, fmCubatao, fmAraucaria, fmFortaleza };

    struct TCidade {
        const char* ibge;
        const char* nome;          // the city as people write it
        const char* nomeEnvio;
        const char* nomeRetorno;
        const char* nomeImpressao;
        const char* handle;        // class that builds the RPS; empty: none
        TModoEnvio modo;
        TFamilia familia;
    };

    static const std::vector<TCidade>& Todas();
    // The city of that IBGE code (digits; "35-50308" too); nullptr when not served.
    static const TCidade* PorIbge(const QString& ibge);
};
