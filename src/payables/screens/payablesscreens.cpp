#include "payablesscreens.h"

#include "mancpagdocbaixa.h"
#include "screenregistry.h"

void RegisterPayablesScreens()
{
    TScreenRegistry::Register<TmanCPagDocBaixa>();
}
