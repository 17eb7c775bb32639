#include "fiscalfacade.h"

#include "fiscalhandle.h"

bool TFiscalFacade::GeraArquivo(TFiscalHandle& handle, const QString& arquivo, const QString& notas,
                                const QString& serie, bool todas, bool saida, bool entrada)
{
    return handle.GeraArquivo(arquivo, entrada, notas, serie, todas, saida);
}
