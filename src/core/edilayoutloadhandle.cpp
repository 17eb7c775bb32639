/*
 * Reads one stored layout row through the default connection and loads its definition into a
 * fixed-width layout object.
 */
#include "edilayoutloadhandle.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxformattext.h"
#include "kxsql.h"

void TEdiLayoutLoadHandle::Carrega(TKxFormatText& layout, const QString& sql, const QVariantMap& params)
{
    TKxConnection* conexao = GetDefaultConnection();
    // The caller's SQL becomes a subquery aliased L, so it must return a column named EDILAYOUT;
    // when there are several rows, only the first is used.
    const QVector<kxsql::TRow> linhas = kxsql::Select(conexao, QStringLiteral("SELECT L.EDILAYOUT FROM (") + sql +
                                                                   QStringLiteral(") L"),
                                                      params);
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-O Layout não foi encontrado."));
    layout.SetDefinicao(kxsql::Text(linhas.first().value(0)));
    layout.AplicaDefinicao();
}
