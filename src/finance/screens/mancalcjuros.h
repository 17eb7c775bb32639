#pragma once

#include "formpadraogeral.h"

#include "kxvalues.h"

#include <QDate>
#include <QString>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class TKxEdit;
class TKxEditNum;

// The dialog in which a user checks or recalculates the interest of a
// write-off. Any change of an input clears the amount, so OK hands back only
// what was calculated from the inputs on display.
class TmanCalcJuros final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanCalcJuros(QWidget* parent = nullptr);
    ~TmanCalcJuros() override;

    // Computes when principal, rate and both dates are all given; otherwise
    // does nothing. An unreadable date is refused with its message.
    void Calcular();
    // The amount on display rounded as money (from the exact interest); 0
    // when nothing was calculated since the last change.
    TKxDecimal ValorJuros() const;

    TKxEdit* dtV;
    QDateEdit* dtpv;
    TKxEdit* dtP;
    QDateEdit* dtpp;
    TKxEditNum* ValorPrincipal;
    TKxEditNum* TaxaJuros;
    QRadioButton* rbMensal;
    QRadioButton* rbDiario;
    QPushButton* btCalc;
    TKxEdit* MontanteJuros;
    QLabel* qtdDias;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;

private:
    void LimpaMontante();
    void SaidaData(TKxEdit* edit, QDateEdit* picker);
    void SaidaValor(TKxEditNum* edit);
    void PickerMudou(TKxEdit* edit, QDateEdit* picker);
    void EntradaPicker(TKxEdit* edit, QDateEdit* picker);

    bool m_sincronizando = false;
    TKxDecimal m_valorJuros;
};

// Opens the dialog prefilled (rate kind "M" monthly or "D" daily, rate in
// percent) and returns the interest confirmed with OK, rounded as money; 0
// when the user cancels or confirms without an amount.
TKxDecimal CalculaJurosDlg(const QString& tipoTaxa, const TKxDecimal& taxaPercentual, const QDate& dtPagamento,
                           const QDate& dtVencimento, const TKxDecimal& valorPrincipal);
