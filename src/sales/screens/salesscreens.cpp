#include "salesscreens.h"

#include "kovastartup.h"
#include "screenregistry.h"

void RegisterSalesScreens()
{
}
