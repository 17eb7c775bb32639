#pragma once

#include "procpagar.h"

#include <functional>

class TPrintCheque;

// "Cópia/Reemissão de Cheques": lists the cheques already recorded for
// payable titles, to print them again. Nothing is recorded here.
class TprocEmissaoChequeCopia : public TprocPagar {
    Q_OBJECT
public:
    explicit TprocEmissaoChequeCopia(QWidget* parent = nullptr);
    ~TprocEmissaoChequeCopia() override;

    TKxDataSet* qTitulosEmissaoCheques;
    QPushButton* btnImprimirCopiaCheques;

    // The recorded cheques of the filter: type 20, not cancelled, each once.
    void CarregaChequesEmitidos();
    void CarregaTitulos() override { CarregaChequesEmitidos(); }
    // Prints again the ticked cheques on the account's cheque layout, in
    // copy mode; nothing is recorded.
    void ImprimeCopias();
    // Called with the printing process before it runs (tests route its output).
    std::function<void(TPrintCheque&)> AntesDeImprimir;

protected:
    void FK_CONTACORRENTEBAIXAExit() override;
};
