#pragma once

#include "sqlcomando.h"

// The query of the financial document kinds (FINTIPODOC) that the title
// rules, the card-operator fee, the cheque classes and the document-kind
// register of the finance areas read.
class TTipoDocDAO final {
public:
    TTipoDocDAO() = delete;

    // "Código", "Tipo", "Descrição", "Ativo", "Forma Pagamento",
    // "TaxaOperadora", "DiaPagtoOperadora", "DiasParaCredito",
    // "GeraMovCtaCorrente" and "CartaoCredito" of the kind `chave`; of every
    // kind, active or not, when `chave` is 0.
    static TSqlComando SqlTipoDoc(int chave);
};
