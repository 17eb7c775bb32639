#pragma once

#include "kxvalues.h"
#include "sqlcomando.h"

#include <QDate>
#include <QString>

// Where the rented machines are: the statements of the equipment location
// report and the basic value of a machine.
class TLocalizacaoEquipamentoDAO final {
public:
    TLocalizacaoEquipamentoDAO() = delete;

    // The machines out under active contracts of the session company, filtered
    // by delivery postal code, machine number, client, product groups (keys
    // separated by commas) and a visit between two dates. Empty texts, a zero
    // client and a null end date leave their filter out.
    static TSqlComando SQLLocalizacao(const QString& cepDe, const QString& cepAte, const QString& equipamentoDe,
                                      const QString& equipamentoAte, qint64 cliente, const QString& gruposProduto,
                                      const QDate& visitaDe, const QDate& visitaAte);
    static QString SQLGruposProduto();
    // VALORBASICO of the machine, 0 when there is no such machine.
    static TKxDecimal ValorBasico(const QString& equipamento);
};
