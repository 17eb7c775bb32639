/*
 * Sets up the attendance entity on manOSAtend, keyed by PK_OSATEND.
 */
#include "classmanosatend.h"

void TClassManOSAtend::DefineEntity()
{
    SetTableName(QStringLiteral("manOSAtend"));
    SetKeyField(QStringLiteral("PK_OSATEND"));
    SetRefreshCache(true);
}
