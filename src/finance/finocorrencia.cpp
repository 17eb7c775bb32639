/*
 * Inserts one history row for a payable or receivable title, choosing the table and its key column
 * by the title kind. The key comes from the connection's NextID on that table and the operator
 * from fincampos::UsuarioLogado. The day is the server's CURRENT_DATE and the hour is the local
 * clock in the caller's pattern.
 */
#include "finocorrencia.h"

#include "fincampos.h"

#include "kxconnection.h"
#include "kxsql.h"

#include <QTime>

namespace finocorrencia {

void Grava(TKxConnection* c, TTitulo tipo, qint64 titulo, int situacao, const QString& texto,
           const QString& formatoHora, bool distribuida)
{
    // Both statements are fixed texts: nothing from outside reaches them.
    const bool pagar = tipo == TTitulo::Pagar;
    // The table name is also what NextID reserves the key against, so it must stay the same table
    // the INSERT below writes to.
    const QString tabela = pagar ? QStringLiteral("FINCPAGOCORRENCIA") : QStringLiteral("FINCRECOCORRENCIA");
    const QString sql =
        pagar ? QStringLiteral("INSERT INTO FINCPAGOCORRENCIA (PK_CPAGOCORRENCIA, FK_CPAG, FK_SITUACAO, FK_USUARIOS, "
                               "DTOCORRENCIA, HROCORRENCIA, DESCRICAO) "
                               "VALUES (:K, :TITULO, :SIT, :USUARIO, CURRENT_DATE, :HORA, :TEXTO)")
              : QStringLiteral("INSERT INTO FINCRECOCORRENCIA (PK_CRECOCORRENCIA, FK_CREC, FK_SITUACAO, FK_USUARIOS, "
                               "DTOCORRENCIA, HROCORRENCIA, DESCRICAO) "
                               "VALUES (:K, :TITULO, :SIT, :USUARIO, CURRENT_DATE, :HORA, :TEXTO)");
    kxsql::Exec(c, sql,
                {{QStringLiteral("K"), c->NextID(tabela, distribuida)},
                 {QStringLiteral("TITULO"), titulo},
                 {QStringLiteral("SIT"), situacao},
                 {QStringLiteral("USUARIO"), fincampos::UsuarioLogado()},
                 {QStringLiteral("HORA"), QTime::currentTime().toString(formatoHora)},
                 {QStringLiteral("TEXTO"), texto}});
}

} // namespace finocorrencia
