#pragma once

#include <QString>

// Statements the creation of payable titles from documents reads.
class TContasPagarDAO final {
public:
    TContasPagarDAO() = delete;

    // The tax's description; "" when there is no such tax.
    static QString GetDescricaoImposto(int imposto);
};
