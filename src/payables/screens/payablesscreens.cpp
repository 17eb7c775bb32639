#include "payablesscreens.h"

#include "dmfincpag.h"
#include "kovastartup.h"
#include "screenregistry.h"

void RegisterPayablesScreens()
{
    KovaRegistraModuloDados(QStringLiteral("dmFinCPag"), [] { DmFinCPag(); });
}
