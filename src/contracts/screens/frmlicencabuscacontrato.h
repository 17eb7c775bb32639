#pragma once

#include "grfrmpadraowizard.h"

#include <functional>

class QLineEdit;
class QWidget;

// "Buscar Contrato pela Licença": asks the number of a licence (a lot
// register sold in a contract item) and hands it, as typed, to the contract
// screen, which restricts its next search to the contracts holding it.
class TFrmLicencaBuscaContrato : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmLicencaBuscaContrato(QWidget* parent = nullptr);
    ~TFrmLicencaBuscaContrato() override;

    // Set by whoever shows the search: the contract screen's restriction.
    std::function<void(const QString& registro)> SetRegistro;

    QWidget* tsPesquisa;
    QLineEdit* edtLicenca;

    // What "&Finalizar" hands over after the wizard's own finish.
    void Finaliza();
};
