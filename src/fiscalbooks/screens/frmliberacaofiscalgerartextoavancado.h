#pragma once

#include "grfrmpadraowizard.h"

#include <functional>

class TEnvironmentPesist;
class TKxEdit;

// "Configurações avançadas" of the release to the fiscal program: the code
// under which the outside program knows the final consumer, kept per user.
class TFrmLiberacaoFiscalGerarTextoAvancado final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmLiberacaoFiscalGerarTextoAvancado(QWidget* parent = nullptr);
    ~TFrmLiberacaoFiscalGerarTextoAvancado() override;

    // Shows the dialog and answers the code typed; a blank code keeps
    // `anterior`, the one in use.
    static int Executa(int anterior, QWidget* owner = nullptr);
    // How Executa shows the dialog; tests replace it.
    static std::function<void(TFrmLiberacaoFiscalGerarTextoAvancado&)> Mostra;

    // The code of the edit; `anterior` when it is blank.
    int Codigo(int anterior) const;
    // Stores the edit's text as the user's code ("&Finalizar").
    void Grava();

    TKxEdit* edtCodCli;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void Carrega();

    TEnvironmentPesist* m_ambiente;
};
