#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The consultation of the imported fiscal-printer days, by company, period
// and optionally one machine's serial (a bound value).
class TPDVConsultaDAO final {
public:
    TPDVConsultaDAO() = delete;

    static TSqlComando GetSQLConsulta(int empresa, const QString& mfd, const QDate& ini, const QDate& fim);
    // The machines of the company's configurations.
    static TSqlComando GetSQLMaquinasEmpresa(int empresa);
};
