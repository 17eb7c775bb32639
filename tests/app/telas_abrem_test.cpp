#include "telas_fixture.h"

#include "actioncatalogue.h"
#include "formlauncher.h"
#include "formpadraosql.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <iterator>

namespace telas_abrem {
namespace {

// Refusals a screen rightly gives when opened straight from the menu: what
// the user should read there. Screen class and the box's text.
const struct {
    const char* Classe;
    const char* Texto;
} kRecusasEsperadas[] = {
    // Its rows are of one filter kind, which the filter look-ups hand over;
    // the menu's own action (hidden in the menu) gives none.
    {"TManFiltros", "-Informe o tipo do filtro: abra este cadastro pelo filtro do cadastro."},
    // It pays the title the payables screen or an authorisation hands it;
    // opened from the menu alone it says there is none.
    {"TmanCPagDocBaixa", "Nenhum título informado para a baixa."},
    // The billing wizard reminds, every time it is shown, to give the day's
    // currency rates first.
    {"TfrmContratoGerarNotaFiscal",
     "Atenção, antes de efetuar o faturamento deve-se informar a cotação das moedas utilizadas."},
    // The waiting outside orders live in a staging database of their own; a
    // new installation has not set it yet, and the screen says where to.
    {"TfrmDynamicInterchange",
     "-A base de integração com o sistema de pedidos não está configurada (kova.ini, seção INTEGRACAO)."},
};

// Every screen of the menu opens on a fresh database as a new installation
// sees it: no box at all, least of all a database error. A register screen is
// also tried as a user tries it: its data page, Novo, and Cancelar. A modal
// screen is shown, looked at and rejected, as a user closing it would.
class TelasAbremTest : public TelasFixture {
protected:
    void SetUp() override
    {
        TelasFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The start's own runner (the company dialog) is put back by the fixture at the end.
        KxSetModalRunner([](QDialog* dialog) {
            dialog->show();
            Espera();
            dialog->reject();
            return int(QDialog::Rejected);
        });
        m_sink.Clear();
    }

    static void Espera()
    {
        QApplication::processEvents();
        QTest::qWait(5);
        QApplication::processEvents();
    }

    // Every action of the menu that opens a registered screen: a screen reached
    // by several actions opens with each one's own settings.
    static QList<QAction*> AcoesDoMenu()
    {
        QList<QAction*> acoes;
        for (const TAcaoCatalogo& item : CatalogoAcoes()) {
            if (item.Tipo != TTipoAcao::Formulario
                || !TScreenRegistry::IsRegistered(QString::fromLatin1(item.FormClass)))
                continue;
            if (QAction* acao = DM()->FindAction(QString::fromLatin1(item.Name)))
                acoes << acao;
        }
        return acoes;
    }

    // The boxes since the last call, as "caption: text"; questions left out
    // when `semPerguntas` (a question on leaving or cancelling is the screen's
    // own care, and is answered).
    QStringList Caixas(const QString& classe, bool semPerguntas)
    {
        QStringList caixas;
        for (const TKxMessageAsked& caixa : m_sink.Asked()) {
            if (semPerguntas && (caixa.Flags & 0x0F) == MB_YESNO)
                continue;
            const bool esperada = std::any_of(std::begin(kRecusasEsperadas), std::end(kRecusasEsperadas),
                                              [&](const auto& recusa) {
                                                  return classe == QLatin1String(recusa.Classe)
                                                         && caixa.Text == QString::fromUtf8(recusa.Texto);
                                              });
            if (!esperada)
                caixas << caixa.Caption + QStringLiteral(": ") + caixa.Text;
        }
        m_sink.Clear();
        return caixas;
    }

    void SemCaixas(const QString& classe, const QString& acao, const char* passo, bool semPerguntas = false)
    {
        const QStringList caixas = Caixas(classe, semPerguntas);
        EXPECT_TRUE(caixas.isEmpty()) << classe.toStdString() << " (" << acao.toStdString() << ") " << passo << ": "
                                      << caixas.join(QStringLiteral(" | ")).toStdString();
    }

    // The data page, then Novo and Cancelar on the screen's own navigator.
    void NovoECancela(const QString& classe, const QString& acao)
    {
        QMdiSubWindow* janela = KxMdiArea() ? KxMdiArea()->activeSubWindow() : nullptr;
        auto* form = janela ? qobject_cast<TFormPadraoSql*>(janela->widget()) : nullptr;
        if (!form || !form->KxPageControl || !form->KxPagDados)
            return;
        form->KxPageControl->setCurrentWidget(form->KxPagDados);
        Espera();
        SemCaixas(classe, acao, "na página de dados");
        TKxToolNavigator* navegador = form->ToolNavigator1;
        if (!navegador || !navegador->Buttons(nbNovo)->isEnabled())
            return;
        navegador->Buttons(nbNovo)->trigger();
        Espera();
        SemCaixas(classe, acao, "em Novo");
        if (navegador->Buttons(nbCancelar)->isEnabled()) {
            m_sink.Answer(IDYES);  // "Cancelar as alterações efetuadas?"
            navegador->Buttons(nbCancelar)->trigger();
            Espera();
        }
        SemCaixas(classe, acao, "em Cancelar", true);
    }

    // Closes what the screen left open: its MDI window, and any window of its
    // own beside the main one. Questions on the way are answered No.
    void FechaTudo()
    {
        FechaTelas();
        if (QMdiArea* area = KxMdiArea()) {
            for (QMdiSubWindow* janela : area->subWindowList()) {
                janela->setAttribute(Qt::WA_DeleteOnClose, false);
                delete janela;
            }
        }
        for (QWidget* janela : QApplication::topLevelWidgets()) {
            if (janela != m_main.data() && janela->isVisible() && !janela->inherits("QMenu")) {
                janela->close();
                janela->deleteLater();
            }
        }
        Espera();
    }
};

TEST_F(TelasAbremTest, EveryScreenOfTheMenuOpensWithoutAnyBox)
{
    const QList<QAction*> acoes = AcoesDoMenu();
    ASSERT_GE(acoes.size(), AcoesDeTelas().size());
    for (QAction* acao : acoes) {
        const QString classe = ClasseDaAcao(acao);
        const QString nome = acao->objectName();
        acao->trigger();
        Espera();
        SemCaixas(classe, nome, "ao abrir");
        NovoECancela(classe, nome);
        FechaTudo();
        SemCaixas(classe, nome, "ao fechar", true);
    }
}

// A user without the MDI choice gets every screen as a modal window: each
// shows, is looked at and closed, and says nothing either.
TEST_F(TelasAbremTest, EveryScreenOpensAsAModalWindowWithoutAnyBox)
{
    GetCooperador()->SetUtilizarMDI(false);
    QStringList mostradas;
    KxSetModalRunner([&mostradas](QDialog* dialog) {
        mostradas << QString::fromLatin1(dialog->metaObject()->className());
        dialog->show();
        Espera();
        dialog->reject();
        return int(QDialog::Rejected);
    });
    const QList<QAction*> acoes = AcoesDoMenu();
    for (QAction* acao : acoes) {
        const QString classe = ClasseDaAcao(acao);
        acao->trigger();
        Espera();
        SemCaixas(classe, acao->objectName(), "ao abrir");
        FechaTudo();
        m_sink.Clear();
    }
    EXPECT_GE(mostradas.size(), AcoesDeTelas().size());
}

} // namespace
} // namespace telas_abrem
