#include "financescreens.h"

#include "screenregistry.h"

void RegisterFinanceScreens()
{
}
