#pragma once

#include "cofresegredos.h"

#include <QString>
#include <QVector>

class TKxConnection;

// The secrets the database keeps, brought from the forms they had before the
// secret store (as typed, or the reversible encoding) into the encrypted one
// at the program's start, all in one transaction: a failure leaves every value
// as it was, still readable in its older form, for the next start to try.
class TMigracaoSegredos final {
public:
    struct TColuna {
        QString Tabela;
        QString Coluna;
        TCofreSegredos::TFormaAntiga Antiga;
    };
    // Every column that keeps a secret, with the form it had before.
    static const QVector<TColuna>& Colunas();

    // Rewrites every value kept in an older form; answers how many rows were
    // rewritten. A column the database lacks is passed over, and so is a value
    // that cannot be read (it is typed again) or whose new form does not fit.
    static int Executa(TKxConnection* connection);
};
