// The contract area's small screens, offscreen: the reason dialog's two
// modes and its close query, the dialog in the facades that ask a reason,
// the licence search handing its number over, and the contract types kept.
#include "../contratos_fixture.h"

#include "contractsscreens.h"
#include "frmcontratotipo.h"
#include "frmlicencabuscacontrato.h"
#include "frmobservacaomotivocancelamento.h"

#include "configuracaoinicial.h"
#include "contratomanutencaofacade.h"
#include "contratotipo.h"
#include "dcmetamanager.h"
#include "formlauncher.h"
#include "frmshowerros.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "notasaidafacade.h"
#include "pedidosaidafacade.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace contratostest {
namespace {

using TAcao = std::function<void(TFrmObservacaoMotivoCancelamento*)>;

// Fixture for the small contract screens: SetUp points the meta manager at the test database and
// seeds reason 2, "PRECO", which Motivo(d, 2) picks in the reason dialog.
class ContratosTelasTest : public ContratosTest {
protected:
    void SetUp() override
    {
        ContratosTest::SetUp();
        SemConfiguracaoInicial(m_db);
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({"INSERT INTO FATMOTIVOCONTRATOSERVICO (PK_MOTIVOCONTRATOSERVICO, DESCRICAO, ATIVO) "
                      "VALUES (2, 'PRECO', '1')"});
    }

    void TearDown() override
    {
        // Both modal runners are cleared so a later test does not inherit this file's scripted
        // dialogs or a runner that captures this fixture.
        KxSetModalRunner(nullptr);
        TfrmShowErros::ModalRunner() = nullptr;
    }

    // The dialog runs these steps as the user would, then answers.
    void Roteiro(const QVector<TAcao>& passos)
    {
        // The steps are captured by value, so the script outlives the argument, and every modal
        // dialog opened until the next Roteiro or TearDown replays the same steps.
        KxSetModalRunner([this, passos](QDialog* tela) {
            auto* dialogo = qobject_cast<TFrmObservacaoMotivoCancelamento*>(tela);
            EXPECT_NE(dialogo, nullptr);
            if (!dialogo)
                return 0;
            dialogo->show();
            // Visibility is read after show and before any step, so it records the mode the dialog
            // opened in rather than anything a step changed.
            m_observacaoVisivel = dialogo->edtObservacao->isVisibleTo(dialogo);
            for (const TAcao& passo : passos)
                passo(dialogo);
            dialogo->hide();
            // The dialog's own result becomes the modal's exit code, so ObterMotivo sees whatever
            // btnOkClick, btnCancelarClick or the close box left there.
            return dialogo->result();
        });
    }

    static void Motivo(TFrmObservacaoMotivoCancelamento* d, int motivo)
    {
        // The reason is written into the dataset behind the lookup control, as picking it in the
        // control would do, instead of being set on a widget.
        d->FK_MOTIVOCONTRATOSERVICO->DataSource()->DataSet()->FieldByName(QStringLiteral("FK_MOTIVOCONTRATOSERVICO"))
            ->SetAsInteger(motivo);
    }

    // Presses a navigator button and returns the error dialog's texts, then any thrown error
    // message, then the message boxes, in that order; each question is answered IDYES.
    static QStringList Clica(TKxToolNavigator* navegador, int botao)
    {
        QStringList erros;
        TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialog) {
            // Column 2 of the error list holds the message text; the dialog is then closed with
            // Cancelar.
            for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
                erros << dialog->LV->topLevelItem(i)->text(2);
            dialog->btCancelarClick();
            return dialog->result();
        };
        TKxScriptedMessageSink sink({IDYES});
        try {
            navegador->ButtonClick(static_cast<TKxNavigatorButton>(botao));
        } catch (const EKxAbort&) {
        } catch (const EKxError& e) {
            erros << e.Message();
        }
        // The runner captures the local list by reference, so it must be cleared before returning
        // or a later error dialog would write to a dead list.
        TfrmShowErros::ModalRunner() = nullptr;
        return erros + sink.Texts();
    }

    bool m_observacaoVisivel = false;
};

TEST_F(ContratosTelasTest, ReasonDialogModes)
{
    // Modo "1" asks for the reason only and hides the observation; any other mode also asks for an
    // observation.
    struct Caso {
        const char* Nome;
        const char* Modo;
        QVector<TAcao> Passos;
        bool Resposta;
        const char* Observacao;
        int Motivo;
        // Counts only that one refusal box, so other boxes do not change the expectation.
        int Recusas;  // "Obrigatório informar o motivo do cancelamento" shown
    };
    const TAcao ok = [](TFrmObservacaoMotivoCancelamento* d) { d->btnOkClick(); };
    const TAcao cancela = [](TFrmObservacaoMotivoCancelamento* d) { d->btnCancelarClick(); };
    const TAcao fecha = [](TFrmObservacaoMotivoCancelamento* d) { d->close(); };
    const TAcao brancos = [](TFrmObservacaoMotivoCancelamento* d) { d->edtObservacao->setText(QStringLiteral("   ")); };
    const TAcao escreve = [](TFrmObservacaoMotivoCancelamento* d) {
        d->edtObservacao->setText(QStringLiteral("  CLIENTE DESISTIU "));
        Motivo(d, 2);
    };
    // In the last case, OK with nothing typed is refused once and the close box is refused a
    // second time, giving 2; after the observation is typed, closing is accepted and returns true
    // with the trimmed text.
    const Caso casos[] = {
        {"reason only, none chosen", "1", {ok}, true, "...", 0, 0},
        {"reason only, one chosen", "1", {[](TFrmObservacaoMotivoCancelamento* d) { Motivo(d, 2); }, ok}, true, "...",
         2, 0},
        {"full, observation typed", "0", {escreve, ok}, true, "CLIENTE DESISTIU", 2, 0},
        {"full, blanks refused, then Cancelar", "0", {brancos, ok, cancela}, false, "", 0, 1},
        {"close box before any button", "0", {fecha}, false, "", 0, 0},
        {"close box after a refused OK is refused too", "0", {ok, fecha, escreve, fecha}, true, "CLIENTE DESISTIU", 2,
         2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Roteiro(caso.Passos);
        TKxScriptedMessageSink caixas;
        // "antes" and -1 are sentinels, so the checks below prove the dialog overwrote both out
        // values.
        QString observacao = QStringLiteral("antes");
        int motivo = -1;
        EXPECT_EQ(TFrmObservacaoMotivoCancelamento::ObterMotivo(observacao, motivo, QString::fromLatin1(caso.Modo)),
                  caso.Resposta);
        EXPECT_EQ(m_observacaoVisivel, QLatin1String(caso.Modo) != QLatin1String("1"));
        // The out values are checked only when the dialog answered true; on false their content is
        // not part of the contract.
        if (caso.Resposta) {
            EXPECT_EQ(observacao, QString::fromLatin1(caso.Observacao));
            EXPECT_EQ(motivo, caso.Motivo);
        }
        EXPECT_EQ(caixas.Texts().count(TFrmObservacaoMotivoCancelamento::MsgObservacaoObrigatoria), caso.Recusas);
    }
}

TEST_F(ContratosTelasTest, NoteOrderAndContractAskTheirReasonInTheDialog)
{
    // The three facades' hooks are saved here and put back at the end, because
    // RegisterContractsScreens replaces them for the whole process.
    const auto notas = TNotaSaidaFacade::Hooks;
    const auto pedidos = TPedidoSaidaFacade::Hooks;
    const auto contratos = TContratoManutencaoFacade::Hooks;
    RegisterContractsScreens();
    Roteiro({[](TFrmObservacaoMotivoCancelamento* d) {
                 d->edtObservacao->setText(QStringLiteral("ERRO DE DIGITACAO"));
                 Motivo(d, 2);
             },
             [](TFrmObservacaoMotivoCancelamento* d) { d->btnOkClick(); }});
    QString texto;
    ASSERT_TRUE(TNotaSaidaFacade::Hooks.ObterMotivo);
    // The note facade's hook returns only the text; the same script answers this call and the
    // order facade's call, which also returns the reason.
    EXPECT_TRUE(TNotaSaidaFacade::Hooks.ObterMotivo(texto));
    EXPECT_EQ(texto, "ERRO DE DIGITACAO");
    EXPECT_TRUE(m_observacaoVisivel);
    int motivo = 0;
    ASSERT_TRUE(TPedidoSaidaFacade::Hooks.ObterMotivo);
    EXPECT_TRUE(TPedidoSaidaFacade::Hooks.ObterMotivo(texto, motivo));
    EXPECT_EQ(motivo, 2);
    EXPECT_TRUE(m_observacaoVisivel);
    ASSERT_TRUE(TContratoManutencaoFacade::Hooks.ObterMotivo);
    // A new script with OK alone, called in mode "1": the observation edit stays hidden and the
    // text comes back as "...".
    Roteiro({[](TFrmObservacaoMotivoCancelamento* d) { d->btnOkClick(); }});
    EXPECT_TRUE(TContratoManutencaoFacade::Hooks.ObterMotivo(texto, motivo, QStringLiteral("1")));
    EXPECT_FALSE(m_observacaoVisivel);
    EXPECT_EQ(texto, "...");
    TNotaSaidaFacade::Hooks = notas;
    TPedidoSaidaFacade::Hooks = pedidos;
    TContratoManutencaoFacade::Hooks = contratos;
}

TEST_F(ContratosTelasTest, LicenceSearchHandsTheNumberOver)
{
    TFrmLicencaBuscaContrato tela;
    tela.CreateForm();
    QStringList recebidos;
    tela.SetRegistro = [&](const QString& registro) { recebidos << registro; };
    tela.edtLicenca->setText(QStringLiteral(" LIC-77"));
    // Finaliza hands the edit's text over untouched; the leading space in " LIC-77" shows that it
    // is not trimmed.
    tela.Finaliza();
    EXPECT_EQ(recebidos, QStringList{QStringLiteral(" LIC-77")});
    EXPECT_EQ(tela.Pages->tabText(tela.Pages->indexOf(tela.tsPesquisa)), QStringLiteral("Pesquisa Contratos"));
}

TEST_F(ContratosTelasTest, ContractTypesAreKept)
{
    // As on a fresh database: the fixture's own type goes.
    m_db.Execute({"DELETE FROM CONTRATOTIPO"});
    TfrmContratoTipo tela;
    tela.CreateForm();
    tela.show();
    // Before Novo, both the data panel and the key edit are disabled; the panel is enabled only
    // while a record is being edited.
    EXPECT_FALSE(tela.pnlDados->isEnabled());
    EXPECT_FALSE(tela.pk_contratotipo->isEnabled());
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    // An empty list means Novo raised no refusal and showed no box.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    EXPECT_TRUE(tela.pnlDados->isEnabled());
    tela.Tipo()->SetFieldAsString(TContratoTipo::descricao, QStringLiteral("MANUTENCAO"));
    // The file chooser is replaced, so btnModelo stores this path in MODELOBOLETOFATURA without
    // opening a dialog.
    TfrmContratoTipo::EscolheArquivo = [](QWidget*) { return QStringLiteral("/modelos/boleto.xml"); };
    tela.btnModelo->click();
    // The texts are joined into one string so that a failed assertion prints every refusal at
    // once.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbGravar).join(QLatin1Char('|')).toStdString(), "");
    EXPECT_FALSE(tela.pnlDados->isEnabled());
    EXPECT_EQ(Texto("SELECT PK_CONTRATOTIPO, DESCRICAO, MODELOBOLETOFATURA FROM CONTRATOTIPO"),
              "1 MANUTENCAO /modelos/boleto.xml");
}

} // namespace
} // namespace contratostest
