/*
 * Tests the company choice at login and the hint manager. The fixture adds two companies and a
 * non-admin user 30 in two cells, both reaching company 2 and one also reaching company 3. It
 * installs a modal runner that records the TmanLoginEmpresa dialog's item count, Cancel state and
 * selection, then runs an optional per-test action, and hooks Encerra to count program ends.
 * SelecionaEmpresa skips the dialog for an allowed company on the automatic call, forces a choice
 * for a company not allowed, and ends the program for a user with none.
 */
#include "hintmanager.h"
#include "kxcombobox.h"
#include "kxmessages.h"
#include "manloginempresa.h"
#include "formlauncher.h"
#include "runtimeinfo.h"
#include "testdatabase.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

class CompanySelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
                           "VALUES (2, 'Filial Norte', 1, 1, 'SP')"),
            QStringLiteral("INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
                           "VALUES (3, 'Filial Sul', 1, 1, 'SP')"),
            QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (30, 'ANA', 'ANA', '0')"),
            // Two cells of hers share company 2; company 3 only through the second.
            QStringLiteral("INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (30, 'A')"),
            QStringLiteral("INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (31, 'B')"),
            QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) VALUES (30, 30, 30)"),
            QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) VALUES (31, 31, 30)"),
            QStringLiteral("INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) VALUES (30, 30, 2)"),
            QStringLiteral("INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) VALUES (31, 31, 2)"),
            QStringLiteral("INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) VALUES (32, 31, 3)"),
        });
        // The session starts as user 30, not admin, with no company. Tests change these fields
        // before calling SelecionaEmpresa.
        TERPInfo* info = RunTimeInfo()->GetERPInfo();
        info->IsAdmin = false;
        info->IdCooperador = 30;
        info->IdEmpresa = 0;
        // Returning form->result() keeps whatever the action's clicks decided. The previous runner
        // is restored in TearDown.
        m_previous = KxSetModalRunner([this](QDialog* dialog) {
            ++m_mostrado;
            auto* form = static_cast<TmanLoginEmpresa*>(dialog);
            m_itens = form->Empresa->count();
            m_cancel = form->btnCancel->isEnabled();
            m_selecionada = form->Empresa->currentData().toInt();
            if (m_acao)
                m_acao(form);
            return int(form->result());
        });
        // Counted instead of ending the process.
        TmanLoginEmpresa::Encerra = [this] { ++m_encerrou; };
    }
    void TearDown() override { KxSetModalRunner(m_previous); }

    TKxTestDatabase m_db;
    TKxScriptedMessageSink m_sink;
    TKxModalRunner m_previous;
    std::function<void(TmanLoginEmpresa*)> m_acao;
    int m_mostrado = 0;
    int m_itens = 0;
    bool m_cancel = true;
    int m_selecionada = -1;
    int m_encerrou = 0;
};

TEST_F(CompanySelection, UserInTwoCellsSeesASharedCompanyOnce)
{
    TmanLoginEmpresa form;
    form.CreateForm();
    // Company 2 is reached through both cells but listed once. Company 1, in none of her cells, is
    // absent.
    EXPECT_EQ(form.Empresa->count(), 2);
    EXPECT_GE(form.Empresa->findData(2), 0);
    EXPECT_GE(form.Empresa->findData(3), 0);
    EXPECT_LT(form.Empresa->findData(1), 0);
}

TEST_F(CompanySelection, AdministratorSeesEveryCompany)
{
    RunTimeInfo()->GetERPInfo()->IsAdmin = true;
    TmanLoginEmpresa form;
    form.CreateForm();
    // The admin list also holds company 1, which none of her cells reach.
    EXPECT_EQ(form.Empresa->count(), 3);
}

TEST_F(CompanySelection, AllowedCompanyShowsNoDialog)
{
    RunTimeInfo()->GetERPInfo()->IdEmpresa = 3;
    // Company 3 is in her list, so the automatic call succeeds without a dialog.
    EXPECT_TRUE(SelecionaEmpresa(true));
    EXPECT_EQ(m_mostrado, 0);
    // Chosen by hand the dialog always shows, and Cancel is allowed.
    SelecionaEmpresa(false);
    EXPECT_EQ(m_mostrado, 1);
    EXPECT_TRUE(m_cancel);
    EXPECT_EQ(m_selecionada, 3);
}

TEST_F(CompanySelection, CompanyNotAllowedMustBeChosen)
{
    RunTimeInfo()->GetERPInfo()->IdEmpresa = 1;
    m_acao = [this](TmanLoginEmpresa* form) {
        // The close button is refused while Cancel is disabled.
        EXPECT_FALSE(form->close());
        EXPECT_EQ(m_sink.Last().Text, QStringLiteral("Selecione uma Empresa e pressione OK!"));
        // OK with the preselected first company closes the dialog and sets the session company.
        form->btnOk->click();
    };
    EXPECT_TRUE(SelecionaEmpresa(true));
    EXPECT_EQ(m_mostrado, 1);
    EXPECT_FALSE(m_cancel);
    EXPECT_EQ(m_itens, 2);
    // The first company preselected, and OK made it the session company.
    EXPECT_EQ(RunTimeInfo()->GetERPInfo()->IdEmpresa, m_selecionada);
    EXPECT_EQ(RunTimeInfo()->GetERPInfo()->NomeEmpresa.isEmpty(), false);
}

TEST_F(CompanySelection, UserWithoutCompanyEndsTheProgram)
{
    RunTimeInfo()->GetERPInfo()->IdCooperador = 999;
    // User 999 is in no cell, so no company is allowed: one message, Encerra called once, and no
    // dialog.
    EXPECT_FALSE(SelecionaEmpresa(true));
    EXPECT_EQ(m_mostrado, 0);
    EXPECT_EQ(m_encerrou, 1);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text,
              QStringLiteral("Não existe Empresa definido para o cooperador. O Sistema será abortado!"));
}

TEST(HintManager, TimedHintsCloseTogetherAndTheLinkLeadsOnce)
{
    THintManager manager;
    // The 300 ms interval is shorter than the 400 ms asked for by each hint, and the wait below
    // allows 250 ms after the second hint.
    manager.SetInterval(300);
    manager.HideHints();  // nothing shown: nothing happens
    int abriu = 0;
    manager.MainForm = [&abriu] { ++abriu; };
    manager.ShowHint(QStringLiteral("Primeira"), nullptr, 400);
    ASSERT_NE(manager.LinkButton(), nullptr);
    // The second hint starts 150 ms later but must close at the same firing as the first, so both
    // hints share manager.Timer().
    QTest::qWait(150);
    manager.ShowHint(QStringLiteral("Segunda"), nullptr, 400);
    EXPECT_EQ(manager.Hints().size(), 2);
    manager.ShowFixedHint(QStringLiteral("Fixa"), nullptr, 200);
    // Both timed hints close at the first firing; the fixed one stays.
    QTRY_COMPARE_WITH_TIMEOUT(manager.Hints().size(), 0, 250);
    EXPECT_FALSE(manager.Timer()->isActive());
    EXPECT_NE(manager.FixedHint(), nullptr);
    manager.HideHints();
    EXPECT_EQ(manager.FixedHint(), nullptr);

    manager.ShowHint(QStringLiteral("Com link"), nullptr, 400);
    // The link calls MainForm once and then clears it. A later hint without MainForm keeps the
    // same button object.
    manager.LinkButton()->click();
    EXPECT_EQ(abriu, 1);
    EXPECT_FALSE(bool(manager.MainForm));
    QPushButton* antigo = manager.LinkButton();
    manager.ShowHint(QStringLiteral("Sem link"), nullptr, 400);
    EXPECT_EQ(manager.LinkButton(), antigo);
}

// Enter chooses the company wherever the focus is: OK is the dialog's default
// button, not the next control.
TEST_F(CompanySelection, EnterChoosesTheCompany)
{
    RunTimeInfo()->GetERPInfo()->IdEmpresa = 2;
    m_acao = [](TmanLoginEmpresa* form) {
        // Shown and activated so the key press below reaches the dialog. Return on the combo must
        // trigger OK, the default button, and choose company 3.
        form->show();
        form->activateWindow();
        QTest::qWaitForWindowActive(form);
        form->Empresa->setCurrentIndex(form->Empresa->findData(3));
        form->Empresa->setFocus();
        QTest::keyClick(form->Empresa, Qt::Key_Return);
    };
    EXPECT_TRUE(SelecionaEmpresa(false));
    EXPECT_EQ(m_mostrado, 1);
    EXPECT_EQ(RunTimeInfo()->GetERPInfo()->IdEmpresa, 3);
    // The joined texts are printed on failure to name any unexpected message.
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
}
