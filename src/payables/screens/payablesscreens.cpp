#include "payablesscreens.h"

#include "screenregistry.h"

void RegisterPayablesScreens()
{
}
