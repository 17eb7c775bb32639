#include "telas_fixture.h"

#include "formlauncher.h"
#include "frmimprimedanfe.h"
#include "grfrmpadraowizard.h"
#include "screenregistry.h"

#include <QDialog>
#include <QMdiSubWindow>
#include <QTest>

// Every wizard opened from its menu counts as activated once it is on screen,
// as an MDI child or as a modal screen, whatever the window system says about
// activation: the pages that wait for it (the SPED files' last page among them)
// would otherwise end blank. Run offscreen and under Xvfb with a window manager.

namespace {

class TelasAssistentesFixture : public TelasFixture {
protected:
    void SetUp() override
    {
        TelasFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_main->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.data()));
        QApplication::processEvents();
    }

    // True once the wizard says it was activated; the event loop turns meanwhile.
    static bool Ativado(TGRFrmPadraoWizard* assistente)
    {
        return QTest::qWaitFor([assistente] { return assistente->FormAtivado(); }, 2000);
    }
};

TEST_F(TelasAssistentesFixture, EveryWizardFromTheMenuIsActivatedOnScreen)
{
    QString classeAtual;
    QStringList semAtivacao;
    int assistentes = 0;
    const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* dialogo) {
        if (auto* assistente = qobject_cast<TGRFrmPadraoWizard*>(dialogo)) {
            ++assistentes;
            dialogo->show();
            if (!Ativado(assistente))
                semAtivacao << classeAtual;
            dialogo->hide();
        }
        return int(QDialog::Rejected);
    });
    // A wizard's first pages may reach its printing step: no printer is chosen here.
    const auto escolheImpressora = TFrmImprimeDanfe::EscolheImpressora;
    TFrmImprimeDanfe::EscolheImpressora = [](QWidget*, QPrinter&) { return false; };
    QMdiArea* area = KxMdiArea();
    EXPECT_NE(area, nullptr);
    for (QAction* acao : AcoesDeTelas()) {
        classeAtual = ClasseDaAcao(acao);
        const TScreenRegistry::TEntry* tela = TScreenRegistry::Find(classeAtual);
        if (!tela || !tela->MetaObject || !tela->MetaObject->inherits(&TGRFrmPadraoWizard::staticMetaObject))
            continue;
        acao->trigger();
        QApplication::processEvents();
        if (QMdiSubWindow* janela = area ? area->activeSubWindow() : nullptr) {
            if (auto* assistente = qobject_cast<TGRFrmPadraoWizard*>(janela->widget())) {
                ++assistentes;
                if (!Ativado(assistente))
                    semAtivacao << classeAtual;
            }
        }
        FechaTelas();
    }
    TFrmImprimeDanfe::EscolheImpressora = escolheImpressora;
    KxSetModalRunner(anterior);
    EXPECT_TRUE(semAtivacao.isEmpty()) << semAtivacao.join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(assistentes, 50);
}

}  // namespace
