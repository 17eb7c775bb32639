#include "notadao.h"

#include "kxconnection.h"
#include "wfsql.h"

QString TNotaDAO::GetModeloSerie(const QString& serie)
{
    const QVector<wfsql::TRow> linhas =
        wfsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT MODELODOCTO FROM FATSERIENOTA WHERE PK_SERIENOTA = :SERIE"),
                      {{QStringLiteral("SERIE"), serie.trimmed()}});
    return linhas.isEmpty() ? QString() : linhas[0][0].toString().trimmed();
}
