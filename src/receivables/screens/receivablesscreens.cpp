#include "receivablesscreens.h"

#include "screenregistry.h"

void RegisterReceivablesScreens()
{
}
