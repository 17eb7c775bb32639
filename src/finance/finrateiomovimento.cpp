/*
 * Splits a payment's value across the cost-centre apportionment rows of its title and writes each
 * share as an apportionment row of a bank movement. Grava reads the value of each title row,
 * passes those values to Reparte, reserves one key per row in a single call, and inserts one row
 * per share. The inserts use the connection as it stands, so they join whatever transaction the
 * caller has open.
 */
#include "finrateiomovimento.h"

#include "fincampos.h"

#include "kxconnection.h"

namespace finrateiomovimento {

QVector<TKxDecimal> Reparte(const TKxDecimal& valor, const TKxDecimal& parcela, const QVector<TKxDecimal>& rateios)
{
    TKxDecimal soma(0, 4);
    for (const TKxDecimal& rateio : rateios)
        soma += rateio;
    // The total share is computed once from the summed rates, so per-row rounding cannot change
    // it. For example, valor 100, parcela 300 and rates 100, 100, 100 give soma 300 and rateado
    // 100.00.
    const TKxDecimal rateado = (valor * soma).Dividido(parcela, 2);
    QVector<TKxDecimal> partes;
    TKxDecimal distribuido(0, 4);
    for (int i = 0; i < rateios.size(); ++i) {
        // Every part but the last is rounded on its own; the last takes what is left, so the parts
        // always add up to rateado. In the example the parts are 33.33, 33.33 and 100 − 66.66 =
        // 33.34. Empty rates give an empty result.
        const TKxDecimal parte = i + 1 < rateios.size() ? (valor * rateios[i]).Dividido(parcela, 2) : rateado - distribuido;
        distribuido += parte;
        partes << parte;
    }
    return partes;
}

void Grava(TKxConnection* c, qint64 movimento, const TKxDecimal& valor, const TKxDecimal& parcela,
           const QVector<kxsql::TRow>& rateios)
{
    // A zero or negative parcela would make Reparte divide by it, so such a title writes nothing.
    if (rateios.isEmpty() || parcela.Sign() <= 0)
        return;
    QVector<TKxDecimal> valores;
    for (const kxsql::TRow& rateio : rateios)
        valores << fincampos::Decimal(rateio[2], TKxDecimal(0, 4));
    const QVector<TKxDecimal> partes = Reparte(valor, parcela, valores);
    // One generator call for all the rows of the movement.
    const QVector<qint64> chaves = c->NextIDs(QStringLiteral("FINMOVCTACORRAPROPRATEIO"), int(rateios.size()), false);
    for (int i = 0; i < rateios.size(); ++i) {
        kxsql::Exec(c,
                    QStringLiteral("INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, "
                                   "FK_MOVCTACORR, FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) "
                                   "VALUES (:K, :M, :A, :C, :V)"),
                    {{"K", chaves[i]},
                     {"M", movimento},
                     {"A", rateios[i][1]},
                     {"C", rateios[i][0]},
                     {"V", QVariant::fromValue(partes[i])}});
    }
}

} // namespace finrateiomovimento
