#include "calcimpostosretservicoshandle.h"

#include "kxconnection.h"
#include "wfsql.h"

bool TCalcImpostosRetServicosHandle::ReterPccProduto(int cliente)
{
    const QVector<wfsql::TRow> linhas =
        wfsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT RETERPCCPROD FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = :CLIENTE"),
                      {{QStringLiteral("CLIENTE"), cliente}});
    return !linhas.isEmpty() && !linhas[0][0].isNull() && linhas[0][0].toString().trimmed() == QLatin1String("1");
}
