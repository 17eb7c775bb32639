#include "payablesscreens.h"

#include "mancpag.h"
#include "screenregistry.h"

void RegisterPayablesScreens()
{
    TScreenRegistry::Register<TmanCPag>();
}
