#pragma once

#include <QString>

#include <functional>
#include <memory>

class TPedidoNotaComplemento;

// Finds the complement a document created by the program should take.
class TPedidoNotaComplementoHandle final {
public:
    TPedidoNotaComplementoHandle() = delete;

    // The best complement for the company, client and document kind
    // ("SAIDA", "ENTRADA", "SERVICO", "REMESSA", any case): first by product
    // (the client's links, then the company's), then the client's own link,
    // the company's for the contract type, for the municipality, and last
    // the company's link for the kind. Loaded, or opened empty when none.
    static std::unique_ptr<TPedidoNotaComplemento> GetPedidoNotaComplemento(int empresa, qint64 cliente,
                                                                            const QString& tipoDocumento,
                                                                            const QString& produto = {},
                                                                            int contratoTipo = 0, int municipio = 0);
};
