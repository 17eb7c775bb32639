#include "printingscreens.h"

#include "screenregistry.h"

void RegisterPrintingScreens()
{
}
