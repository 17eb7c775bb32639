#include "payablesscreens.h"

#include "kovastartup.h"
#include "screenregistry.h"

void RegisterPayablesScreens()
{
}
