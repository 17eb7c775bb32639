#pragma once

#include "sqlcomando.h"

// The door screens use for client data.
class TClienteFacade final {
public:
    TClienteFacade() = delete;

    static TSqlComando SqlDadosCredito(qint64 cliFor);
};
