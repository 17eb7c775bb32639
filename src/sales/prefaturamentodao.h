#pragma once

#include "sqlcomando.h"

#include <QDate>

// The statements the pre-billing summary of service and rental contracts
// reads: the contract's addresses, the rows billed in a period, the company
// and the notes a row produced. Class functions without state; every value
// is bound.
class TPreFaturamentoDAO final {
public:
    TPreFaturamentoDAO() = delete;

    // The contract's number and delivery place, its client's default billing
    // and delivery addresses, its collection address and its contact.
    static TSqlComando SqlEnderecosContrato(int contrato);
    // Every pre-billing row of the session company's contracts with a note
    // issued between the dates, with client, contract number and product.
    static TSqlComando SqlPreFaturamentoPeriodo(const QDate& inicio, const QDate& fim);
    static TSqlComando SqlEmpresa(int empresa);
    // The numbers of the notes whose items the row produced.
    static TSqlComando SqlNumerosNota(int preFaturamento);
};
