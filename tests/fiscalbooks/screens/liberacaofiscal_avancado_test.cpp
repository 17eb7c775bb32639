// The advanced settings of the release to the fiscal program: the final
// consumer's code kept per user, and a blank code that keeps the one in use.
#include "frmliberacaofiscalgerartextoavancado.h"

#include "kxedit.h"
#include "testdatabase.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class LiberacaoFiscalAvancado : public ::testing::Test {
protected:
    void TearDown() override
    {
        TFrmLiberacaoFiscalGerarTextoAvancado::Mostra = [](TFrmLiberacaoFiscalGerarTextoAvancado& d) { d.exec(); };
    }
    TKxTestDatabase m_db;
};

TEST_F(LiberacaoFiscalAvancado, BlankCodeKeepsTheOneInUse)
{
    const struct {
        const char* digitado;
        int anterior, esperado;
    } casos[] = {{"", 0, 0}, {"", 42, 42}, {"  ", 42, 42}, {"123", 42, 123}, {"0", 42, 0}};
    for (const auto& c : casos) {
        TFrmLiberacaoFiscalGerarTextoAvancado::Mostra = [&](TFrmLiberacaoFiscalGerarTextoAvancado& d) {
            d.edtCodCli->setText(QString::fromLatin1(c.digitado));
        };
        EXPECT_EQ(TFrmLiberacaoFiscalGerarTextoAvancado::Executa(c.anterior), c.esperado)
            << "'" << c.digitado << "' over " << c.anterior;
    }
}

TEST_F(LiberacaoFiscalAvancado, FinalizarKeepsTheCodeForTheNextTime)
{
    {
        TFrmLiberacaoFiscalGerarTextoAvancado d;
        d.show();
        d.edtCodCli->setText(QStringLiteral("123"));
        d.btnFinish->click();
    }
    {
        // Closed otherwise: the code typed is answered but not kept.
        TFrmLiberacaoFiscalGerarTextoAvancado::Mostra = [](TFrmLiberacaoFiscalGerarTextoAvancado& d) {
            d.show();
            d.edtCodCli->setText(QStringLiteral("555"));
        };
        EXPECT_EQ(TFrmLiberacaoFiscalGerarTextoAvancado::Executa(0), 555);
    }
    TFrmLiberacaoFiscalGerarTextoAvancado d;
    d.show();
    EXPECT_EQ(d.edtCodCli->text().trimmed(), QStringLiteral("123"));
}

} // namespace
