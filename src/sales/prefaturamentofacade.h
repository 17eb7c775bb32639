#pragma once

#include "sqlcomando.h"

#include <QDate>

// The door the pre-billing screens use to the pre-billing statements; each
// call only forwards to TPreFaturamentoDAO.
class TPreFaturamentoFacade final {
public:
    TPreFaturamentoFacade() = delete;

    static TSqlComando SqlEnderecosContrato(int contrato);
    static TSqlComando SqlPreFaturamentoPeriodo(const QDate& inicio, const QDate& fim);
    static TSqlComando SqlEmpresa(int empresa);
    static TSqlComando SqlNumerosNota(int preFaturamento);
};
