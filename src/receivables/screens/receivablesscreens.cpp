#include "receivablesscreens.h"

#include "dmfincrec.h"
#include "kovastartup.h"
#include "screenregistry.h"

void RegisterReceivablesScreens()
{
    KovaRegistraModuloDados(QStringLiteral("dmFinCRec"), [] { DmFinCRec(); });
}
