#include "cotacaodao.h"

#include "kxconnection.h"
#include "kxsql.h"

int TCotacaoDAO::CompradorPadrao()
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 PK_COMPRADOR FROM FATCOMPRADOR WHERE ATIVO = '1' AND PADRAO = '1' "
                       "ORDER BY PK_COMPRADOR"));
    return linhas.isEmpty() ? 0 : int(kxsql::Key(linhas[0][0]));
}
