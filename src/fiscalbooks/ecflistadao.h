#pragma once

#include "sqlcomando.h"

#include <QString>

// Statements of the fiscal-printer machine register. The serial always
// travels as a bound value.
class TECFListaDAO final {
public:
    TECFListaDAO() = delete;

    // The search of import configurations of the register screen.
    static QString GetSQLConfiguracoes();
    static TSqlComando GetSQLNumeroMaquina(const QString& mfd);
    // Company and CFOPs of the configuration the machine of `mfd` belongs to.
    static TSqlComando GetSQLConfiguracaoMaquina(const QString& mfd);
    // Machines with the serial, in every configuration of every company,
    // other than the machine `pkProprio` (0 for a new one).
    static TSqlComando GetSQLMaquinasComSerie(const QString& mfd, int pkProprio);

    // The count of machines with the serial apart from `pkProprio`.
    static int PesqEmpresaMaq(const QString& mfd, int pkProprio = 0);
    // The first refusal of a machine line about to be saved, empty when none:
    // a first map of "0", a serial already used by another machine, a blank serial.
    static QString ValidaMaquina(const QString& primeiroMapa, const QString& mfd, int pkProprio);
    // The first refusal of a configuration about to be saved, empty when none.
    static QString ValidaConfiguracao(const QString& cfop, const QString& cfopSubst, int empresa,
                                      const QString& mfd);
};
