/*
 * Configures the cheque apportionment adjustment to run from a fixed start day up to the server's
 * current day, both at midnight, and advances this correction's progress on each movement the
 * adjustment reports.
 */
#include "patchrecalcrateioapropriacao.h"

#include "ajusterateiocontacorrentehandle.h"
#include "kxconnection.h"

TPatchRecalcRateioApropriacao::TPatchRecalcRateioApropriacao()
    : TCustomPatch(24, QStringLiteral("Refazer o rateio da tabela de preço, a partir de 01/11/2005"))
{
}

void TPatchRecalcRateioApropriacao::Executa()
{
    TAjusteRateioContaCorrenteHandle ajuste;
    ajuste.DataInicio = QDateTime(QDate(2005, 11, 1), QTime(0, 0));
    ajuste.DataFim = QDateTime(GetDefaultConnection()->DATE(), QTime(0, 0));
    ajuste.OnMovimento = [this] { Avanca(); };
    ajuste.Executa();
}
