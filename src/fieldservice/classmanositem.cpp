/*
 * Sets up the order-item entity on manOSItem, keyed by PK_OSITEM.
 */
#include "classmanositem.h"

void TClassManOSItem::DefineEntity()
{
    SetTableName(QStringLiteral("manOSItem"));
    SetKeyField(QStringLiteral("PK_OSITEM"));
    SetRefreshCache(true);
}
