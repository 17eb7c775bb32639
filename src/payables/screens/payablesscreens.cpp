#include "payablesscreens.h"

#include "mancpag.h"
#include "mancpagdocbaixa.h"
#include "screenregistry.h"

void RegisterPayablesScreens()
{
    TScreenRegistry::Register<TmanCPag>();
    TScreenRegistry::Register<TmanCPagDocBaixa>();
}
