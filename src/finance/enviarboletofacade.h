#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The door of the slip sending to the titles it sends.
class TEnviarBoletoFacade final {
public:
    TEnviarBoletoFacade() = delete;

    static TSqlComando SelecionaTitulos(const QString& tipoData, qint64 contaCorrente, const QDate& dataInicial,
                                        const QDate& dataFinal, const QString& condicao,
                                        bool incluirComNossoNumero);
};
