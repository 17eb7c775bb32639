/*
 * Passes each group-file operation unchanged to TApropFinanHandle, so group files share the
 * appropriations' packet format, progress display and import rollback.
 */
#include "apropfinangrupohandle.h"

#include "apropfinanhandle.h"

void TApropFinanGrupoHandle::SalvaArquivo(TKxClientDataSet* dataSet, const QString& fileName)
{
    TApropFinanHandle::SalvaArquivo(dataSet, fileName);
}

void TApropFinanGrupoHandle::CarregaArquivo(TKxClientDataSet* dataSet, const QString& fileName)
{
    TApropFinanHandle::CarregaArquivo(dataSet, fileName);
}

void TApropFinanGrupoHandle::ImportaArquivo(TKxClientDataSet* dataSet, const QString& fileName)
{
    TApropFinanHandle::ImportaArquivo(dataSet, fileName);
}
