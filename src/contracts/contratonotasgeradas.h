#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

// One note of a contract billing run, as the check list shows it: whose it
// is, which contract opened it, what it bills and when it is due. `nota` is
// the saved note's key (0 in a simulation).
struct TNotaGerada {
    QString nome;
    qint64 contrato = 0;
    qint64 fk_clifor = 0;
    TKxDecimal valor;
    QDate vencimento;
    qint64 nota = 0;
};

using TNotasGeradas = QVector<TNotaGerada>;
