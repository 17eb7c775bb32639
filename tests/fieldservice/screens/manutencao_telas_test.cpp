// The technical call and maintenance order screens offscreen: a call saved
// from the navigator puts the machine under maintenance and hands its order
// to the maintenance screen, which opens it by message, attends it and
// closes it on save.
#include "campotelas_fixture.h"

#include "chamadotecnico.h"
#include "fieldservicescreens.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "labeldbedit.h"
#include "manchamadotecnico.h"
#include "manosmanutencao.h"
#include "manosmanutencaotela.h"
#include "menutestes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace campotest {
namespace {

// Fixture for calls and orders: machine E1 out ("L") on exit 1 of contract 50, an active
// technician 3, and one phone number set on every client contact.
class ManutencaoTelasTest : public CampoTelasTest {
protected:
    void SetUp() override
    {
        CampoTelasTest::SetUp();
        Equipamento(QStringLiteral("E1"), QStringLiteral("L"));
        m_db.Execute({
            "INSERT INTO MANTECNICO (PK_TECNICO, NOME, ATIVO) VALUES (3, 'CARLOS', '1')",
            "UPDATE ALLCONTATOCLIFOR SET FONE = '1112345678'",
            "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, DATASAIDA) VALUES "
            "(1, 1, 50, '2026-11-01')",
            "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, "
            "FK_PRODUTO, SITUACAO) VALUES (1, 1, 'E1', 'GER', 'S')",
        });
    }
};

TEST_F(ManutencaoTelasTest, ACallIsOpenedAttendedAndClosedOnTheMaintenanceOrder)
{
    qint64 os = 0;
    {
        TmanChamadoTecnico chamado;
        chamado.CreateForm();
        chamado.show();
        chamado.KxPageControl->setCurrentWidget(chamado.KxPagDados);
        ASSERT_EQ(Clica(chamado.ToolNavigator1, nbNovo), QStringList{});
        TKxDataSet* q = chamado.Chamado()->OS();
        q->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(QStringLiteral("E1"));
        // From machine E1 alone, the call is expected to get contract 50 and the service place
        // OBRA CENTRO.
        chamado.MostraEquipamento();
        EXPECT_EQ(q->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->AsLargeInt(), 50);
        EXPECT_EQ(q->FieldByName(QStringLiteral("LOCALSERVICO"))->AsString().trimmed(), QStringLiteral("OBRA CENTRO"));
        chamado.MostraContato();
        // The ten digits 1112345678 are shown with the first two in brackets: (11)12345678.
        EXPECT_EQ(chamado.edTelefone->text(), QStringLiteral("(11)12345678"));
        q->FieldByName(QStringLiteral("SOLICITANTE"))->SetAsString(QStringLiteral("MARIA"));
        q->FieldByName(QStringLiteral("DESCRICAODEFEITO"))->SetAsString(QStringLiteral("NAO LIGA"));
        // The only box is the success message, and it carries the number of the order just
        // generated. The key is read after the save to build the expected text.
        const QStringList caixas = Clica(chamado.ToolNavigator1, nbGravar);
        os = chamado.Chamado()->Chave();
        ASSERT_GT(os, 0);
        EXPECT_EQ(caixas, QStringList{QStringLiteral("Chamado Técnico Realizado !\r\nOrdem de Serviço [%1] gerada com "
                                                     "Sucesso !")
                                          .arg(os)});
        // The saved call turns the machine from "L" to "M".
        EXPECT_EQ(Texto("SELECT FK_SITUACAOEQUIPAMENTO FROM MANEQUIPAMENTO"), QStringLiteral("M"));
        qint64 aberta = 0;
        // AbreManutencao receives the order's key instead of the maintenance screen being opened.
        chamado.AbreManutencao = [&](qint64 chave) { aberta = chave; };
        ASSERT_TRUE(chamado.btnOrdemServico->isEnabled());
        chamado.btnOrdemServico->click();
        EXPECT_EQ(aberta, os);
    }

    TmanOSManutencao tela;
    tela.CreateForm();
    // The CadastroOS message with the key loads that order. The search tab stays hidden.
    tela.PopMessage(TMsgObject(), {QStringLiteral("CadastroOS"), os});
    tela.show();
    EXPECT_FALSE(tela.KxPageControl->isTabVisible(tela.KxPageControl->indexOf(tela.KxPagPesquisa)));
    ASSERT_EQ(tela.Ordem()->Chave(), os);
    EXPECT_EQ(tela.lbSituacao->text(), QStringLiteral("SEM ATENDIMENTO"));
    EXPECT_EQ(tela.edTelefone->text(), QStringLiteral("(11)12345678"));

    // The client and machine fields are locked, and the situation moves from SEM ATENDIMENTO to
    // PENDENTE once editing starts.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbEditar), QStringList{});
    // Client and machine came with the call: they stay as they are.
    EXPECT_FALSE(tela.FK_CLIFOR->isEnabled());
    EXPECT_FALSE(tela.FK_EQUIPAMENTO->isEnabled());
    EXPECT_EQ(tela.lbSituacao->text(), QStringLiteral("PENDENTE"));
    TKxDataSet* q = tela.Ordem()->OS();
    // The technician and notification date and time are set before the test expects the attend
    // button enabled.
    q->FieldByName(QStringLiteral("FK_TECNICO"))->SetAsLargeInt(3);
    q->FieldByName(QStringLiteral("DATANOTIFICAOTEC"))->SetAsDate(manutencao::DataServidor());
    q->FieldByName(QStringLiteral("HORANOTIFICAOTEC"))->SetAsString(QStringLiteral("09:00"));
    ASSERT_TRUE(tela.btnAtender->isEnabled());
    tela.btnAtender->click();
    EXPECT_EQ(tela.lbSituacao->text(), QStringLiteral("EM MANUTENÇÃO"));
    EXPECT_TRUE(tela.btnFinalizar->isEnabled());
    EXPECT_FALSE(tela.btnAtender->isEnabled());
    // Finishing leaves two history rows, with the finishing step in row 0.
    tela.btnFinalizar->click();
    EXPECT_EQ(tela.lbSituacao->text(), QStringLiteral("FINALIZADO"));
    EXPECT_EQ(tela.dbgHistorico->rowCount(), 2);
    EXPECT_EQ(tela.dbgHistorico->item(0, 2)->text(), QStringLiteral("ATENDIMENTO FINALIZADO"));

    // The report is asked for on the attendance page.
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar),
              QStringList{QStringLiteral("Obrigatório informar o campo \"Histório\" !")});
    // The save is refused for the missing report, and the screen brings the attendance page
    // forward.
    EXPECT_EQ(tela.pcDados->currentWidget(), tela.tsAtendimento);
    q->FieldByName(QStringLiteral("RELATORIOTECNICO"))->SetAsString(QStringLiteral("CABO TROCADO"));
    // With the report filled in, the save sets the closing date and returns the machine to "D".
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    EXPECT_FALSE(Texto(QStringLiteral("SELECT DATAFECHAMENTO FROM MANOS WHERE PK_OS = %1").arg(os)).isEmpty());
    EXPECT_EQ(Texto("SELECT FK_SITUACAOEQUIPAMENTO FROM MANEQUIPAMENTO"), QStringLiteral("D"));
    EXPECT_FALSE(tela.btnTecnico->isEnabled());
    // A closed order refuses any further edit.
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbEditar),
              QStringList{QStringLiteral("Alteração em OS não permitida!\r\nFechamento já foi realizado !")});
}

// Order 40 is inserted as a call and opened by message with its key.
TEST_F(ManutencaoTelasTest, ACallIsDeletedAfterItsQuestionAndToldAfterwards)
{
    m_db.Execute({"INSERT INTO MANOS (PK_OS, FK_EMPRESAS, TIPOOS, OSINTERNAEXTERNA, FK_EQUIPAMENTO, FK_CLIFOR, "
                  "DESCRICAODEFEITO, DATAABERTURA, HORAABERTURA, CHAMADOTECNICO) VALUES (40, 1, 'C', 'E', 'E1', 100, "
                  "'NAO LIGA', '2026-12-01', '08:00', '1')"});
    TmanChamadoTecnico tela;
    tela.CreateForm();
    tela.PopMessage(TMsgObject(), {QStringLiteral("consultachamadotecnico"), 40});
    tela.show();
    ASSERT_EQ(tela.Chamado()->Chave(), 40);
    // Answering No shows only the question and keeps the row. Answering Yes deletes it and then
    // tells so.
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbDeletar, {IDNO}),
              QStringList{QStringLiteral("Confirma \"exclusão\" desta Ordem de Serviço ?")});
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MANOS"), QStringLiteral("1"));
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbDeletar, {IDYES}),
              (QStringList{QStringLiteral("Confirma \"exclusão\" desta Ordem de Serviço ?"),
                           QStringLiteral("Exclusão Realizada !")}));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MANOS"), QStringLiteral("0"));
}

TEST_F(ManutencaoTelasTest, MenuLeavesOpenTheCallAndMaintenanceScreens)
{
    // Each case opens a screen from the menu under actLocacao. The test checks its class and that
    // no message appeared, then closes it before the next case.
    TKxMenuTeste menu(m_db, RegisterFieldserviceScreens);
    const struct {
        const char* Apelido;
        const char* Nome;
        const char* Classe;
    } casos[] = {
        {"actManChamadoTecnico", "Chamado Técnico", "TmanChamadoTecnico"},
        {"actManOSManutencao", "Ordem de Serviço - Manutenção", "TmanOSManutencao"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Apelido);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        ASSERT_NO_FATAL_FAILURE(menu.AbreFolha(caso.Apelido, QStringLiteral("actLocacao"),
                                               QString::fromUtf8(caso.Nome), mensagens, janela));
        ASSERT_NE(janela, nullptr);
        EXPECT_STREQ(janela->metaObject()->className(), caso.Classe);
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        menu.FechaTelas();
    }
}

} // namespace
} // namespace campotest
