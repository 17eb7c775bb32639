#include "registersscreens.h"

#include "screenregistry.h"

void RegisterRegistersScreens()
{
}
