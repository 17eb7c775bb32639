#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements of Cubatão's RPS text file: the period's issued notes of a
// series, their items (one by one or summed by product), titles and the taxes
// withheld on the titles. Every value from outside travels bound.
class TNFSeCubataoDAO final {
public:
    TNFSeCubataoDAO() = delete;

    static TSqlComando SqlNotas(const QString& serie, const QDate& de, const QDate& ate);
    static TSqlComando SqlItens(int pedidoNota);
    static TSqlComando SqlItensResumo(int pedidoNota);
    static TSqlComando SqlTitulos(int pedidoNota);
    static TSqlComando SqlImpostosTitulos(int pedidoNota);
    // The income tax of earlier notes withheld on this one; 0 when none.
    static qint64 GetIRAcumulado(int pedidoNota);  // ten-thousandths
};
