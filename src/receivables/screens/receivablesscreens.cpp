#include "receivablesscreens.h"

#include "dmfincrec.h"
#include "kovastartup.h"
#include "mancrec.h"
#include "screenregistry.h"

void RegisterReceivablesScreens()
{
    KovaRegistraModuloDados(QStringLiteral("dmFinCRec"), [] { DmFinCRec(); });
    TScreenRegistry::Register<TmanCRec>();
}
