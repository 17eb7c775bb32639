#include "nfescreens.h"

#include "screenregistry.h"

void RegisterNfeScreens()
{
}
