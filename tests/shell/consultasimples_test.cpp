/*
 * Tests the simple query screen's company selection: the session company at start, the chosen
 * companies in the edit's text, and the SQL IN list built from them. The fixture adds two
 * companies, opens a data module whose company query lists all three, and fixes the session
 * company. It also installs a modal runner that shows the company dialog and runs a per-test
 * callback on it in place of a modal loop. TearDown releases the screen first, then restores the
 * runner and the session company, and frees the data module last.
 */
#include "dm.h"
#include "formlauncher.h"
#include "fraselemp.h"
#include "frmconsultasimples.h"
#include "frmselempresa.h"

#include "frasel.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "testdatabase.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Companies 1 "Empresa" (the session's), 2 "Filial Norte" and 12345 "Filial
// Sul", as the launcher loads them for the user.
class ConsultaSimplesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 1, 1, 'SP')",
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (12345, 'Filial Sul', 1, 1, 'SP')",
        });
        m_dm = std::make_unique<TDM>(m_db.Connection());
        // The query is replaced so the dialog lists every row of ALLEMPRESAS, with no filter by
        // user.
        m_dm->qSelEmpresa()->SetCommandText(
            QStringLiteral("SELECT E.PK_EMPRESAS, E.NomeEmpresa as Nome FROM ALLEMPRESAS E"));
        m_dm->qSelEmpresa()->Open();
        m_empresaAnterior = TFormPadraoGeral::EmpresaSessao;
        TFormPadraoGeral::EmpresaSessao = [] { return TKxEmpresaSessao{1, QStringLiteral("Empresa")}; };
        m_runnerAnterior = KxSetModalRunner([this](QDialog* dialog) {
            auto* sel = qobject_cast<TFrmSelEmpresa*>(dialog);
            if (!sel)
                return int(QDialog::Rejected);
            ++m_dialogos;
            sel->show();
            m_todosHabilitado = sel->btnTodos->isEnabled();
            if (m_noDialogo)
                m_noDialogo(sel);
            // The result is read after the callback, so whatever the callback clicked decides what
            // the screen receives.
            const int result = sel->result();
            sel->hide();
            return result;
        });
        m_tela = std::make_unique<TFrmConsultaSimples>();
        m_tela->CreateForm();
    }
    void TearDown() override
    {
        m_tela.reset();
        KxSetModalRunner(m_runnerAnterior);
        TFormPadraoGeral::EmpresaSessao = m_empresaAnterior;
        m_dm.reset();
    }

    // Checks or unchecks the dialog's company of that name.
    static void Marca(TFrmSelEmpresa* sel, const QString& nome, bool marcado)
    {
        const auto items = sel->fraSel1->List->findItems(nome, Qt::MatchExactly);
        // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
        // after a failure.
        ASSERT_EQ(items.size(), 1) << nome.toStdString();
        items.first()->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    }
    QString Texto() const { return m_tela->fraSelEmp1->edEmp->text(); }

    TKxTestDatabase m_db;
    TKxScriptedMessageSink m_sink;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TFrmConsultaSimples> m_tela;
    std::function<TKxEmpresaSessao()> m_empresaAnterior;
    TKxModalRunner m_runnerAnterior;
    std::function<void(TFrmSelEmpresa*)> m_noDialogo;
    int m_dialogos = 0;
    bool m_todosHabilitado = false;
};

TEST_F(ConsultaSimplesTest, StartsOnTheParametersWithTheSessionCompany)
{
    EXPECT_EQ(m_tela->windowTitle().section(QStringLiteral(" - "), 0, 0), QStringLiteral("Consulta"));
    EXPECT_EQ(m_tela->EmpresasSelecionadas, QStringList{QStringLiteral("1")});
    // Keys are padded to four digits in the edit text.
    EXPECT_EQ(Texto(), QStringLiteral("0001"));
    EXPECT_EQ(m_tela->GetEmpresasSelecionadas(), QStringLiteral("(0001)"));
    EXPECT_EQ(m_tela->page->currentWidget(), m_tela->tsParams);
    EXPECT_FALSE(m_tela->page->isTabVisible(m_tela->page->indexOf(m_tela->tsResult)));
    EXPECT_TRUE(m_tela->VariasEmpresas());
    EXPECT_FALSE(m_tela->fraSelEmp1->SomenteUma);

    m_tela->btnRes->click();
    EXPECT_TRUE(m_tela->page->isTabVisible(m_tela->page->indexOf(m_tela->tsResult)));
    EXPECT_EQ(m_tela->page->currentWidget(), m_tela->tsResult);
}

TEST_F(ConsultaSimplesTest, ChosenCompaniesFeedTheInList)
{
    m_noDialogo = [](TFrmSelEmpresa* sel) {
        EXPECT_EQ(sel->fraSel1->Count(), 3);
        Marca(sel, QStringLiteral("Filial Sul"), true);
        Marca(sel, QStringLiteral("Filial Norte"), true);
        sel->btnOK->click();
    };
    m_tela->fraSelEmp1->btnSelEmp->click();
    EXPECT_EQ(m_dialogos, 1);
    EXPECT_TRUE(m_todosHabilitado);
    EXPECT_EQ(m_sink.Count(), 0);
    // Keys above 9999 keep every digit.
    EXPECT_EQ(Texto(), QStringLiteral("0001, 12345, 0002"));
    EXPECT_EQ(m_tela->GetEmpresasSelecionadas(), QStringLiteral("(0001, 12345, 0002)"));

    // "&Todos" and "&OK".
    m_noDialogo = [](TFrmSelEmpresa* sel) {
        sel->btnNenhum->click();
        sel->btnTodos->click();
        sel->btnOK->click();
        // Clearing all and then choosing all leaves the three companies checked, so OK accepts.
        EXPECT_EQ(sel->result(), int(QDialog::Accepted));
    };
    m_tela->fraSelEmp1->btnSelEmp->click();
    EXPECT_EQ(m_tela->EmpresasSelecionadas.size(), 3);
}

TEST_F(ConsultaSimplesTest, AnEmptyChoiceIsWarnedAndStandsWhenTheDialogIsClosed)
{
    m_noDialogo = [this](TFrmSelEmpresa* sel) {
        sel->btnNenhum->click();
        sel->btnOK->click();
        // "&OK" refuses and the dialog stays open.
        EXPECT_TRUE(sel->isVisible());
        EXPECT_NE(sel->result(), int(QDialog::Accepted));
        EXPECT_EQ(m_sink.Texts(), QStringList{QStringLiteral("Selecione pelo menos uma empresa.")});
        sel->close();
        EXPECT_FALSE(sel->isVisible());
    };
    m_tela->fraSelEmp1->btnSelEmp->click();
    // Two messages: the refusal from OK and a second one when the dialog is closed with nothing
    // chosen.
    EXPECT_EQ(m_sink.Count(), 2);
    EXPECT_EQ(Texto(), QString());
    // With no company chosen the list is empty parentheses.
    EXPECT_EQ(m_tela->GetEmpresasSelecionadas(), QStringLiteral("()"));
}

TEST_F(ConsultaSimplesTest, OnlyOneCompanyWhenSeveralAreNotAllowed)
{
    m_tela->SetVariasEmpresas(false);
    EXPECT_TRUE(m_tela->fraSelEmp1->SomenteUma);
    m_noDialogo = [](TFrmSelEmpresa* sel) {
        EXPECT_TRUE(sel->fraSel1->SelecaoUnica);
        Marca(sel, QStringLiteral("Filial Norte"), true);
        sel->btnOK->click();
    };
    m_tela->fraSelEmp1->btnSelEmp->click();
    EXPECT_FALSE(m_todosHabilitado);
    EXPECT_EQ(Texto(), QStringLiteral("0002"));
    EXPECT_EQ(m_tela->GetEmpresasSelecionadas(), QStringLiteral("(0002)"));
}

// Only integers reach the query: anything else in the list is refused
// before it is joined.
TEST_F(ConsultaSimplesTest, TheInListRefusesAKeyThatIsNoInteger)
{
    // A null lista marks a row whose list must throw. The text column shows that the edit keeps
    // what was set, padding only the keys that read as integers.
    struct Caso {
        QStringList chaves;
        const char* lista;  // nil: refused
        const char* texto;
    } casos[] = {
        {{"4", " 7 ", "10000"}, "(0004, 0007, 10000)", "0004, 0007, 10000"},
        {{"-3"}, "(-0003)", "-0003"},
        {{"1) OR (1=1"}, nullptr, "1) OR (1=1"},
        {{"2", "3; DELETE FROM ALLEMPRESAS"}, nullptr, "0002, 3; DELETE FROM ALLEMPRESAS"},
        {{"1.5"}, nullptr, "1.5"},
        {{""}, nullptr, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        m_tela->EmpresasSelecionadas = c.chaves;
        m_tela->fraSelEmp1->AtualizaTexto();
        EXPECT_EQ(Texto(), QString::fromUtf8(c.texto));
        if (c.lista) {
            EXPECT_EQ(m_tela->GetEmpresasSelecionadas(), QString::fromUtf8(c.lista));
            continue;
        }
        // A list returned without an exception fails the row and shows the text it produced.
        try {
            const QString lista = m_tela->GetEmpresasSelecionadas();
            ADD_FAILURE() << lista.toStdString();
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("-Código de empresa inválido"))) << e.Message().toStdString();
        }
    }
}

} // namespace
