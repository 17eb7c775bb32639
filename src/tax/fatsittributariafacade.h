#pragma once

class TKxDataSet;

// What the tax-situation screen asks of its list file: the dialogs, the work
// and the closing message. A cancelled dialog changes nothing.
class TFatSitTributariaFacade final {
public:
    static const char* const NomeArquivo;

    static void SalvarArquivo();
    // Loads the chosen file into the table through the screen's data set,
    // which is left closed and back on its one-row statement however it ends.
    static void CarregarArquivo(TKxDataSet* dataSet);
};
