#include "compras.h"

void InstalaCompras()
{
}
