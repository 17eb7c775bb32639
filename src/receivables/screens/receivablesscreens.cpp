#include "receivablesscreens.h"

#include "mancrec.h"
#include "screenregistry.h"

void RegisterReceivablesScreens()
{
    TScreenRegistry::Register<TmanCRec>();
}
