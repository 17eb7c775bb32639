#include "reportsscreens.h"

void RegisterReportsScreens()
{
}
