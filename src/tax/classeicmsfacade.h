#pragma once

class TKxDataSet;

// What the ICMS class screen asks of its list file: the dialogs, the work and
// the closing message. A cancelled dialog changes nothing.
class TClasseICMSFacade final {
public:
    TClasseICMSFacade() = delete;

    static const char* const NomeArquivo;

    static void SalvarArquivo();
    // Loads the chosen file through the screen's three data sets, which are
    // left closed and back on their one-class statements however it ends.
    static void CarregarArquivo(TKxDataSet* classes, TKxDataSet* aliquotas, TKxDataSet* excecoes);
};
