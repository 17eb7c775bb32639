#pragma once

#include "grfrmpadraowizard.h"

class QDateEdit;
class TEnvironmentPesist;
class TKxEdit;
class TKxMemo;

// "Dados Adicionais" of the slip sending: the processing date, place of
// payment, document species, instruction and message lines printed on the
// slips. What the user types (all but the date) is kept per user and comes
// back the next time. The sending wizards read the controls.
class TFrmEnviarBoletoDados final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmEnviarBoletoDados(QWidget* parent = nullptr);
    ~TFrmEnviarBoletoDados() override;

    TKxEdit* dtprocessamento;
    QDateEdit* dtpdtprocessamento;
    TKxEdit* localPagamento;
    TKxEdit* especie;
    TKxMemo* instrucoes;
    TKxMemo* MmMsg;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void Carrega();
    void Grava();
    // Leaving the date sets the picker; an unreadable date is refused.
    void SaidaData();
    void PickerMudou();

    TEnvironmentPesist* m_ambiente;
    bool m_sincronizando = false;
};
