/*
 * Forwards each file operation unchanged to the tax situations' handle, so the CFOP list file
 * shares that format and its loading rules.
 */
#include "naturezaoperacaohandle.h"

#include "fatsittributariahandle.h"

void TNaturezaOperacaoHandle::AbreArquivo(TKxClientDataSet* dataSet, const QString& fileName)
{
    TFatSitTributariaHandle::AbreArquivo(dataSet, fileName);
}

void TNaturezaOperacaoHandle::CarregaArquivo(TKxDataSet* target, const QString& fileName)
{
    TFatSitTributariaHandle::CarregaArquivo(target, fileName);
}

void TNaturezaOperacaoHandle::SalvaArquivo(TKxClientDataSet* dataSet, const QString& fileName)
{
    TFatSitTributariaHandle::SalvaArquivo(dataSet, fileName);
}
