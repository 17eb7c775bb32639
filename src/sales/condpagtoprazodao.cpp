/*
 * Reads instalment lengths from FATPARCCONDPAGTO in two ways: a query for one condition's longest
 * instalment, and a filter text that picks every condition whose longest instalment fits a day
 * limit.
 */
#include "condpagtoprazodao.h"

#include "kxconnection.h"
#include "kxsql.h"

int TCondPagtoPrazoDAO::PrazoMaximo(int condicao)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT COALESCE(MAX(DIAS), 0) FROM FATPARCCONDPAGTO WHERE FK_CONDPAGTO = :COND"),
                      {{QStringLiteral("COND"), condicao}});
    // COALESCE already turns "no instalments" into a single row holding 0; the empty check only
    // covers a result with no row at all.
    return linhas.isEmpty() ? 0 : linhas[0].value(0).toInt();
}

QString TCondPagtoPrazoDAO::CondicoesAtePrazo(int dias)
{
    // `dias` is an integer: the text holds no outside value.
    return QStringLiteral("PK_CONDPAGTO IN (SELECT c.PK_CONDPAGTO FROM FATCONDPAGTO c "
                          "LEFT JOIN FATPARCCONDPAGTO p ON p.FK_CONDPAGTO = c.PK_CONDPAGTO "
                          "GROUP BY c.PK_CONDPAGTO HAVING COALESCE(MAX(p.DIAS), 0) <= %1)")
        .arg(dias);
}
