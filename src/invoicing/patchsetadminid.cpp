/*
 * Runs the base correction's steps, then moves the administrator row from key 0 to key -1.
 */
#include "patchsetadminid.h"

#include "kxconnection.h"
#include "kxsql.h"

TPatchSetAdminID::TPatchSetAdminID() : TCustomPatch(5, QStringLiteral("Alterar o ID do usuário ADMIN")) {}

void TPatchSetAdminID::Executa()
{
    TCustomPatch::Executa();
    // Only a row with key 0 is touched, so once no such row remains, running this again changes
    // nothing.
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("update wfcooperador set pk_cooperador = -1 where pk_cooperador = 0"));
}
