#pragma once

#include "formpadraogeral.h"
#include "inutilizacaonfehandle.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TLookUpForm;

// "Inutilzar Números NF-e.": asks the authority to void a range of NF-e
// numbers that will never be used, and keeps each range it accepted.
class TFrmInutilizarNFeSefaz final : public TFormPadraoGeral {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmInutilizarNFeSefaz(QWidget* parent = nullptr);
    ~TFrmInutilizarNFeSefaz() override;

    // The request as the authority is reached; tests put one of their own
    // (the loopback authority). Answers the authority's answer.
    static std::function<TNfeResposta(const TInutilizacaoCampos& campos)> Envia;

    TInutilizacaoCampos Campos() const;

    // Handlers, also for tests.
    void NumIniExit();
    void BtnInultClick();

    QLabel* LblAmbiente;
    QLineEdit* Ano;
    QLineEdit* Modelo;
    QLineEdit* Serie;
    QLineEdit* NumIni;
    QLineEdit* NumFim;
    QLineEdit* justificativa;
    QPushButton* BtnInult;
    QPushButton* BtnFechar;
    TLookUpForm* BtnHistorico;

protected:
    void FormCreate() override;
};
