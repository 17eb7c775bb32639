#pragma once

#include "procpagar.h"

// "Cópia/Reemissão de Cheques": lists the cheques already recorded for
// payable titles, to print them again. Nothing is recorded here.
class TprocEmissaoChequeCopia : public TprocPagar {
    Q_OBJECT
public:
    explicit TprocEmissaoChequeCopia(QWidget* parent = nullptr);
    ~TprocEmissaoChequeCopia() override;

    TKxDataSet* qTitulosEmissaoCheques;

    // The recorded cheques of the filter: type 20, not cancelled, each once.
    void CarregaChequesEmitidos();
    void CarregaTitulos() override { CarregaChequesEmitidos(); }

protected:
    void FK_CONTACORRENTEBAIXAExit() override;
};
