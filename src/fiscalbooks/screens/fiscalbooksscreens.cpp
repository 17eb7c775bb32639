#include "fiscalbooksscreens.h"

#include "frmliberacaocontabil.h"
#include "manmalhacontabil.h"
#include "screenregistry.h"

void RegisterFiscalbooksScreens()
{
    TScreenRegistry::Register<TManMalhaContabil>();
    TScreenRegistry::Register<TManMalhaEstoque>();
    TScreenRegistry::Register<TfrmLibCtbe>();
}
