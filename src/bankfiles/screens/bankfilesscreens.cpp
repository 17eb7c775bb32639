#include "bankfilesscreens.h"

#include "mancnabdef.h"
#include "manlayoutedi.h"
#include "manpagfordef.h"
#include "proccnabenvio.h"
#include "proccnabretorno.h"
#include "procboletos.h"
#include "procpagforenvio.h"
#include "procpagforretorno.h"
#include "screenregistry.h"

void RegisterBankfilesScreens()
{
    TScreenRegistry::Register<TmanLayOutEDI>();
    TScreenRegistry::Register<TmanCNABDef>();
    TScreenRegistry::Register<TmanPagForDef>();
    TScreenRegistry::Register<TprocCNABEnvio>();
    TScreenRegistry::Register<TprocCNABRetorno>();
    TScreenRegistry::Register<TprocBoletos>();
    TScreenRegistry::Register<TprocPagForEnvio>();
    TScreenRegistry::Register<TprocPagForRetorno>();
}
