#include "fiscalbooksscreens.h"

#include "manmalhacontabil.h"
#include "screenregistry.h"

void RegisterFiscalbooksScreens()
{
    TScreenRegistry::Register<TManMalhaContabil>();
    TScreenRegistry::Register<TManMalhaEstoque>();
}
