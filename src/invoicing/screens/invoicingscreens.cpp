#include "invoicingscreens.h"

#include "screenregistry.h"

void RegisterInvoicingScreens()
{
}
