#pragma once

#include "sqlcomando.h"

#include <QString>

// The door the credit analysis and the title screen use for client figures.
class TCRecFacade final {
public:
    TCRecFacade() = delete;

    static TSqlComando SqlDuplicataAVencer(int empresa, qint64 cliente);
    static TSqlComando SqlDuplicataEmAberto(int empresa, qint64 cliente);
    static TSqlComando SqlMediaAtraso(int empresa, qint64 cliente);
    static TSqlComando SqlCreditoCliente(int empresa, qint64 cliente);
    static void ListaSituacoes(QString& lista);
};
