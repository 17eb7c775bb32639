#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The door of the summary-map screen: numbers the days of a period and
// gives the rows to print.
class TMapaResumoECFFacade final {
public:
    TMapaResumoECFFacade() = delete;

    static void AtualizaNumeroMapa(int empresa, const QString& serie, int numero, const QDate& data);
    // Numbers every day of the period in day order, in one transaction: a day
    // right after a numbered day continues it, any other starts from the
    // series "ECF" (or 1). The selection plays no part here.
    static void NumeraPeriodo(int empresa, const QDate& ini, const QDate& fim);
};
