#include "stockscreens.h"

#include "screenregistry.h"

void RegisterStockScreens()
{
}
