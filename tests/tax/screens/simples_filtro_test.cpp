// The Simples range tables take only digits and the decimal comma in their
// code, ranges and (by screen) validity or percentages; a dot becomes the
// comma, and other fields are left alone.
#include "mansimples.h"
#include "telasfiscais_fixture.h"

#include "labeldbedit.h"

#include <QApplication>
#include <QTest>

namespace simples_filtro_test {

using telasfiscais::Clica;

class SimplesFiltroTest : public telasfiscais::TTelasFiscaisTest {
protected:
    // The text an edit shows after typing `teclas` into it while inserting.
    static QString Digita(TManSimples* tela, TLabelDBEdit* edit, const QString& teclas)
    {
        edit->setEnabled(true);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, teclas);
        return edit->text();
    }

    TManSimples* NovaVersao(TManSimples* tela)
    {
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        QApplication::setActiveWindow(tela);
        EXPECT_TRUE(QTest::qWaitForWindowActive(tela));
        EXPECT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
        // A validity first, so that leaving its field is allowed.
        tela->qSimples->FieldByName(QStringLiteral("VALIDADE"))->SetAsDate(QDate(2026, 1, 1));
        return tela;
    }
};

TEST_F(SimplesFiltroTest, SoDigitosEVirgulaNosCamposDeCadaTela)
{
    auto* pp = NovaVersao(Cria<TManSimplesPP>());
    EXPECT_EQ(Digita(pp, pp->edtCodigo, QStringLiteral("7x8")).toStdString(), "78");
    EXPECT_EQ(Digita(pp, pp->edtFaixa[0], QStringLiteral("1a2.5")).toStdString(), "12,5");
    // The ten-range percentages are free.
    EXPECT_EQ(Digita(pp, pp->edtPercentual[0], QStringLiteral("3-")).toStdString(), "3-");
    Clica(pp->ToolNavigator1, nbCancelar, {IDYES});

    auto* me = NovaVersao(Cria<TManSimplesME>());
    EXPECT_EQ(Digita(me, me->edtPercentual[2], QStringLiteral("2.75%")).toStdString(), "2,75");
    EXPECT_EQ(Digita(me, me->edtFaixa[1], QStringLiteral("b9,1")).toStdString(), "9,1");
    Clica(me->ToolNavigator1, nbCancelar, {IDYES});
}

}  // namespace simples_filtro_test
