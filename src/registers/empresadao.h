#pragma once

#include "sqlcomando.h"

#include <QString>

// Statements over the companies (ALLEMPRESAS). Every value travels as a
// bound parameter.
class TEmpresaDAO final {
public:
    TEmpresaDAO() = delete;

    // The company's logo file (one column, logotipo); the company key goes
    // in the parameter :PK_EMPRESAS.
    static QString SqlLogotipo();
    // The commercial-preference key of a company (fk_preferencia).
    static TSqlComando SqlPreferencia(qint64 empresa);
    // Every company as "Codigo" and "Nome", or only the one of the key when
    // it is above 0.
    static TSqlComando SqlEmpresas(qint64 empresa);
    // The other companies (pk_empresas, nomeempresa) holding the CNPJ,
    // compared as text once trimmed: a CNPJ with leading zeros finds its own.
    static TSqlComando SqlEmpresaMesmoCnpj(const QString& cnpj, qint64 empresa);
};
