/*
 * Tests the consultant key: TChaveConsultor::Define accepts only digits and stores a value derived
 * from the key under the NomeConfiguracao setting. Definida and Confere accept only that stored
 * form and the exact key, and PedeChaveConsultor asks for the key in a TmanChaveConsultor dialog.
 * KxSetModalRunner replaces showing dialogs, so each test drives the dialog's buttons itself,
 * while TKxScriptedMessageSink collects the messages shown. GuardaValor writes the setting row
 * directly to show that a value not produced by Define opens nothing.
 */
#include "chaveconsultor.h"
#include "manchaveconsultor.h"

#include "codifica.h"
#include "config.h"
#include "formlauncher.h"
#include "kxedit.h"
#include "kxmessages.h"
#include "testdatabase.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ChaveConsultorTest : public ::testing::Test {
protected:
    // Clears the modal runner so one test's dialog script cannot reach the next test.
    void TearDown() override { KxSetModalRunner(nullptr); }

    // Writes the setting's row as anyone with access to the table could.
    void GuardaValor(const QString& valor)
    {
        TConfig config(TChaveConsultor::NomeConfiguracao);
        config.Load();
        config.SetValue(QStringLiteral("Hash"), QStringLiteral("String"), valor);
        // Saved in a committed transaction so the reads that follow through TConfig see the new
        // value.
        TKxTransacao tx;
        config.Save();
        tx.Commit();
    }

    TKxTestDatabase m_db;
    TKxScriptedMessageSink m_sink;
};

TEST_F(ChaveConsultorTest, OnlyTheKeySetPasses)
{
    EXPECT_FALSE(TChaveConsultor::Definida());
    // While no key is defined, Confere refuses any key.
    EXPECT_FALSE(TChaveConsultor::Confere(QStringLiteral("1234")));

    TChaveConsultor::Define(QStringLiteral("48151623"));
    EXPECT_TRUE(TChaveConsultor::Definida());
    struct Caso {
        const char* chave;
        bool passa;
    };
    // The cases are the exact key, one digit changed, empty, and one digit short; only the first
    // passes.
    for (const Caso& caso : {Caso{"48151623", true}, Caso{"48151624", false}, Caso{"", false}, Caso{"4815162", false}})
        EXPECT_EQ(TChaveConsultor::Confere(QString::fromUtf8(caso.chave)), caso.passa) << caso.chave;

    // The key itself is stored nowhere.
    TConfig config(TChaveConsultor::NomeConfiguracao);
    config.Load();
    EXPECT_FALSE(config.GetValue(QStringLiteral("Hash")).toString().contains(QStringLiteral("48151623")));
}

TEST_F(ChaveConsultorTest, ValueThatIsNoHashOpensNothing)
{
    // Typed into the row by hand, or kept in the reversible encoding.
    for (const QString& valor : {QStringLiteral("48151623"), Codifica(QStringLiteral("48151623"))}) {
        // Each value overwrites the row. Definida must stay false because the stored text is not
        // in the form Define writes.
        GuardaValor(valor);
        EXPECT_FALSE(TChaveConsultor::Definida()) << valor.toStdString();
        EXPECT_FALSE(TChaveConsultor::Confere(QStringLiteral("48151623"))) << valor.toStdString();
    }
}

TEST_F(ChaveConsultorTest, KeyMustBeDigits)
{
    // Empty, blank, letters and an inner space each throw EKxError, and a rejected Define leaves
    // no key set.
    for (const char* chave : {"", "  ", "12a4", "12 34"})
        EXPECT_THROW(TChaveConsultor::Define(QString::fromUtf8(chave)), EKxError) << chave;
    EXPECT_FALSE(TChaveConsultor::Definida());
}

TEST_F(ChaveConsultorTest, WithoutKeyNobodyPassesAndNoDialogIsShown)
{
    int dialogos = 0;
    // Any dialog shown would be accepted, so a count of zero proves PedeChaveConsultor answers
    // false before asking.
    KxSetModalRunner([&dialogos](QDialog*) {
        ++dialogos;
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(PedeChaveConsultor());
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(m_sink.Texts(), QStringList{TChaveConsultor::MensagemNaoDefinida});
}

TEST_F(ChaveConsultorTest, WrongKeyKeepsTheDialogOpenUntilTheRightOne)
{
    TChaveConsultor::Define(QStringLiteral("2024"));
    bool abertoAposErro = false;
    // Types a wrong key and presses OK, records that the dialog did not accept, then types the
    // right key. The result returned is what PedeChaveConsultor receives.
    KxSetModalRunner([&abertoAposErro](QDialog* dialog) {
        auto* tela = qobject_cast<TmanChaveConsultor*>(dialog);
        if (!tela)
            return int(QDialog::Rejected);
        EXPECT_EQ(tela->windowTitle(), QStringLiteral("Informe a chave de Consultor do Kova"));
        EXPECT_EQ(tela->chave->echoMode(), QLineEdit::Password);
        tela->chave->setText(QStringLiteral("2025"));
        tela->btnOk->click();
        abertoAposErro = tela->result() != QDialog::Accepted;
        tela->chave->setText(QStringLiteral("2024"));
        tela->btnOk->click();
        return tela->result();
    });
    EXPECT_TRUE(PedeChaveConsultor());
    EXPECT_TRUE(abertoAposErro);
    // Only the wrong attempt shows a message, and only once.
    EXPECT_EQ(m_sink.Texts(), QStringList{QStringLiteral("Chave não confere!")});
}

TEST_F(ChaveConsultorTest, CancelAnswersFalse)
{
    TChaveConsultor::Define(QStringLiteral("2024"));
    KxSetModalRunner([](QDialog* dialog) {
        auto* tela = qobject_cast<TmanChaveConsultor*>(dialog);
        // The right key is typed but Cancel is clicked, so the answer is false and no message
        // appears.
        tela->chave->setText(QStringLiteral("2024"));
        tela->btnCancel->click();
        return tela->result();
    });
    EXPECT_FALSE(PedeChaveConsultor());
    EXPECT_EQ(m_sink.Count(), 0);
}

} // namespace
