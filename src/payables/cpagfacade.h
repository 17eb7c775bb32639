#pragma once

#include <QString>

// The door the payables screen uses for the payable situations.
class TCPagFacade final {
public:
    TCPagFacade() = delete;

    static QString ListaSituacoes();
};
