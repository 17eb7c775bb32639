#pragma once

#include "procpagar.h"

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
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
    QLineEdit* breNumCheque;
    QToolButton* btnLocalizar;
    QLabel* StatusPainel1;
    QLabel* StatusPainel2;

    // The recorded cheques of the filter: type 20, not cancelled, each once.
    void CarregaChequesEmitidos();
    void CarregaTitulos() override;
    void AtualizaStatus();
    // Goes to the cheque of the typed number and ticks it.
    void btnLocalizarClick();
    // Prints again the ticked cheques on the account's cheque layout, in
    // copy mode; nothing is recorded.
    void ImprimeCopias();
    // Called with the printing process before it runs (tests route its output).
    std::function<void(TPrintCheque&)> AntesDeImprimir;

protected:
    void FK_CONTACORRENTEBAIXAExit() override;
};
