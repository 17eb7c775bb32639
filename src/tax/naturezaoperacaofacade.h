#pragma once

class TKxDataSet;

// What the CFOP screen asks of its list file, as the tax situations' facade.
class TNaturezaOperacaoFacade final {
public:
    static const char* const NomeArquivo;

    static void SalvarArquivo();
    static void CarregarArquivo(TKxDataSet* dataSet);
};
