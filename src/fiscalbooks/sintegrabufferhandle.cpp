#include "sintegrabufferhandle.h"

void TSintegraBufferHandle::Limpa()
{
    Registro10.reset();
    Registro11.reset();
    Registros50.clear();
    Canceladas.clear();
    Registros51.clear();
    Registros53.clear();
    Registros54.clear();
    Registros74.clear();
    Registros75.clear();
    Registros90.clear();
}
