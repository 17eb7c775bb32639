// The interest dialog, offscreen: the prefilled dialog computes the exact
// amount, OK hands it back rounded once, any change clears it, Cancel gives 0.
#include "mancalcjuros.h"

#include "financescreens.h"
#include "formlauncher.h"
#include "kxedit.h"
#include "kxeditnum.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxrounding.h"
#include "screenregistry.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const TKxDecimal& value, std::ostream* os) { *os << value.ToString().toStdString(); }

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    EXPECT_TRUE(TKxDecimal::TryParse(QString::fromUtf8(texto), &valor)) << texto;
    return valor;
}

// Puts a scripted runner in place of the modal loop while it lives.
class Roteiro final {
public:
    explicit Roteiro(std::function<void(TmanCalcJuros*)> script)
    {
        m_anterior = KxSetModalRunner([script](QDialog* dialog) {
            auto* form = qobject_cast<TmanCalcJuros*>(dialog);
            EXPECT_NE(form, nullptr);
            dialog->show();
            if (form)
                script(form);
            return dialog->result();
        });
    }
    ~Roteiro() { KxSetModalRunner(m_anterior); }

private:
    TKxModalRunner m_anterior;
};

const QDate Vencimento(2025, 3, 10);
const QDate Pagamento(2025, 3, 19);

TEST(ManCalcJurosTest, CalculaEDevolveOMontanteArredondado)
{
    QString montante, dias, titulo;
    bool mensal = false;
    Roteiro roteiro([&](TmanCalcJuros* form) {
        titulo = form->windowTitle();
        mensal = form->rbMensal->isChecked();
        form->btCalc->click();
        montante = form->MontanteJuros->text();
        dias = form->qtdDias->text();
        form->BitBtn2->click();
    });
    const TKxDecimal juros = CalculaJurosDlg(QStringLiteral("M"), Dec("3"), Pagamento, Vencimento, Dec("1000,00"));
    EXPECT_EQ(titulo, QStringLiteral("Cálculo de Juros"));
    EXPECT_TRUE(mensal);
    EXPECT_TRUE(montante.startsWith(QStringLiteral("10,0451202"))) << montante.toStdString();
    EXPECT_EQ(dias, QStringLiteral("10 dia(s) "));
    EXPECT_EQ(juros, Dec("10,05"));
}

TEST(ManCalcJurosTest, TaxaDiariaMarcaDiaria)
{
    Roteiro roteiro([&](TmanCalcJuros* form) {
        EXPECT_TRUE(form->rbDiario->isChecked());
        form->btCalc->click();
        form->BitBtn2->click();
    });
    // 0,1 % a day for 10 days on 1.000,00 is 10,0451...: the same as 3 % a month.
    EXPECT_EQ(CalculaJurosDlg(QStringLiteral("D"), Dec("0,1"), Pagamento, Vencimento, Dec("1000")), Dec("10,05"));
}

// Any input changed after Calcular clears the amount, so OK returns 0.
TEST(ManCalcJurosTest, MudancaDepoisDoCalculoLimpaOMontante)
{
    const std::function<void(TmanCalcJuros*)> mudancas[] = {
        [](TmanCalcJuros* f) { f->rbDiario->click(); },
        [](TmanCalcJuros* f) { f->dtpp->setDate(QDate(2025, 4, 1)); },
        [](TmanCalcJuros* f) {
            f->ValorPrincipal->setFocus();
            f->ValorPrincipal->setText(QStringLiteral("2000"));
            f->ValorPrincipal->KxCheckExit();
        },
        [](TmanCalcJuros* f) {
            f->dtV->setFocus();
            f->dtV->setText(QStringLiteral("01/03/2025"));
            f->dtV->KxCheckExit();
        },
    };
    int caso = 0;
    for (const auto& mudanca : mudancas) {
        SCOPED_TRACE(caso++);
        bool calculado = false;
        Roteiro roteiro([&](TmanCalcJuros* form) {
            form->btCalc->click();
            calculado = !form->MontanteJuros->text().isEmpty();
            mudanca(form);
            form->BitBtn2->click();
        });
        EXPECT_TRUE(CalculaJurosDlg(QStringLiteral("M"), Dec("3"), Pagamento, Vencimento, Dec("1000")).IsZero());
        EXPECT_TRUE(calculado);
    }
}

TEST(ManCalcJurosTest, CancelarDevolveZero)
{
    Roteiro roteiro([&](TmanCalcJuros* form) {
        form->btCalc->click();
        form->BitBtn3->click();
    });
    EXPECT_TRUE(CalculaJurosDlg(QStringLiteral("M"), Dec("3"), Pagamento, Vencimento, Dec("1000")).IsZero());
}

TEST(ManCalcJurosTest, SemUmDosQuatroValoresNadaECalculado)
{
    TmanCalcJuros form;
    form.CreateForm();
    form.ValorPrincipal->setText(QStringLiteral("1000"));
    form.TaxaJuros->setText(QStringLiteral("3"));
    form.dtV->setText(QStringLiteral("10/03/2025"));
    form.Calcular();  // no payment date
    EXPECT_TRUE(form.MontanteJuros->text().isEmpty());
    form.dtP->setText(QStringLiteral("19/03/2025"));
    form.TaxaJuros->setText(QStringLiteral("abc"));  // unreadable: 0
    form.Calcular();
    EXPECT_TRUE(form.MontanteJuros->text().isEmpty());
}

TEST(ManCalcJurosTest, DataIlegivelERecusada)
{
    TmanCalcJuros form;
    form.CreateForm();
    form.ValorPrincipal->setText(QStringLiteral("1000"));
    form.TaxaJuros->setText(QStringLiteral("3"));
    form.dtV->setText(QStringLiteral("31/02/2025"));
    form.dtP->setText(QStringLiteral("19/03/2025"));
    EXPECT_THROW(form.Calcular(), EKxError);
    EXPECT_TRUE(form.MontanteJuros->text().isEmpty());
}

// Entering a picker shows the date typed beside it; only choosing a date there
// is a change that clears the amount.
TEST(ManCalcJurosTest, CalendarioAbreNaDataDigitada)
{
    TmanCalcJuros form;
    form.CreateForm();
    form.ValorPrincipal->setText(QStringLiteral("1000"));
    form.TaxaJuros->setText(QStringLiteral("3"));
    form.dtV->setText(QStringLiteral("10/03/2025"));
    form.dtP->setText(QStringLiteral("19/03/2025"));
    form.Calcular();
    ASSERT_FALSE(form.MontanteJuros->text().isEmpty());

    struct Caso {
        QDateEdit* picker;
        QDate esperada;
    } const casos[] = {{form.dtpv, Vencimento}, {form.dtpp, Pagamento}};
    for (const Caso& caso : casos) {
        QFocusEvent entrada(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(caso.picker, &entrada);
        EXPECT_EQ(caso.picker->date(), caso.esperada);
    }
    EXPECT_FALSE(form.MontanteJuros->text().isEmpty());

    // A blank field leaves the picker where it was.
    form.dtV->setText(QString());
    QFocusEvent entrada(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(form.dtpv, &entrada);
    EXPECT_EQ(form.dtpv->date(), Vencimento);

    form.dtpp->setDate(QDate(2025, 3, 20));
    EXPECT_TRUE(form.MontanteJuros->text().isEmpty());
    EXPECT_EQ(form.dtP->text(), QStringLiteral("20/03/2025"));
}

TEST(ManCalcJurosTest, RegistradaNaTelaDeFinancas)
{
    RegisterFinanceScreens();
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TmanCalcJuros")));
}

}  // namespace
