#include "taxscreens.h"

#include "screenregistry.h"

void RegisterTaxScreens()
{
}
