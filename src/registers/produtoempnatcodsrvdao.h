#pragma once

#include "sqlcomando.h"

#include <QString>

// The statements of the service codes per company, product and CFOP.
class TProdutoEmpNatCodSrvDAO final {
public:
    TProdutoEmpNatCodSrvDAO() = delete;

    // The rows of one company and product: "Código" (the key), "Empresa",
    // "Produto", "Cfop" and "Código Serviço".
    static TSqlComando SqlCodigosServico(int empresa, const QString& produto);
};
