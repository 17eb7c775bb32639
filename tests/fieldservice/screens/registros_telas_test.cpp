// The technicians', interruption reasons' and contract-cancel reasons'
// registers offscreen, and the area's menu leaves on a fresh database.
#include "campotelas_fixture.h"

#include "fieldservicescreens.h"
#include "manmotivocontratoservico.h"
#include "manosatendinterrupmot.h"
#include "mantecnicos.h"
#include "menutestes.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxlocatecode.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QTabWidget>

namespace campotest {
namespace {

TEST_F(CampoTelasTest, MenuLeavesOpenTheRegisters)
{
    // A test menu over the fixture's database, with the field-service screens registered through
    // RegisterFieldserviceScreens.
    TKxMenuTeste menu(m_db, RegisterFieldserviceScreens);
    // For each case: the action name, the leaf's caption and the class the opened window must
    // have.
    const struct {
        const char* Apelido;
        const char* Nome;
        const char* Classe;
    } casos[] = {
        {"actManTecnico", "Técnico", "TmanTecnicos"},
        {"actManOSAtendInterrupMot", "Motivos de Interrupções no Atendimento em OS", "TManOSAtendInterrupMot"},
        {"actMotivoContratoServico", "Motivo Cancelamento Contrato Serviço", "TManMotivoContratoServico"},
        {"actManQuestionario", "Tema do Questionário", "TmanQuestionario"},
    };
    // Each leaf is opened under the actLocacao group. SCOPED_TRACE names the failing case, and a
    // fresh sink per case keeps its messages apart.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Apelido);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        // AbreFolha makes its own assertions, so a fatal failure inside it must stop the case
        // here. The window comes back through janela.
        ASSERT_NO_FATAL_FAILURE(menu.AbreFolha(caso.Apelido, QStringLiteral("actLocacao"),
                                               QString::fromUtf8(caso.Nome), mensagens, janela));
        ASSERT_NE(janela, nullptr);
        // The Qt meta-class name is compared, so a leaf that opens the wrong screen fails here.
        EXPECT_STREQ(janela->metaObject()->className(), caso.Classe);
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        // Each case's windows are closed before the next leaf is opened.
        menu.FechaTelas();
    }
}

TEST_F(CampoTelasTest, TechnicianChecks)
{
    // E1 is the machine that the association case puts on the technician's line.
    Equipamento(QStringLiteral("E1"));
    struct Caso {
        const char* Nome;
        bool Associa;
        const char* Cpf;
        bool ComLinha;
        QStringList Esperado;
    };
    // An empty Esperado means that the save goes through without a message.
    const Caso casos[] = {
        {"empty CPF: only the required message", false, "", false,
         {QStringLiteral("Obrigatório informar o campo \"CPF\"")}},
        {"invalid CPF", false, "11111111112", false, {QStringLiteral("Campo \"CPF\" inválido !")}},
        {"without association no machine is asked", false, "52998224725", false, {}},
        {"with association a machine line is required", true, "52998224725", false,
         {QStringLiteral("Obrigatório informar o campo \"Equipamento\"")}},
        {"with association and a machine", true, "52998224725", true, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The association setting is applied for each case, and both tables are emptied, the lines
        // first because they name a technician, so each case saves into empty tables.
        Configura("EQUIPASSOCIAEQUIPAOSTECNICOS", caso.Associa);
        m_db.Execute({"DELETE FROM MANTECNICOEQUIPAMENTO", "DELETE FROM MANTECNICO"});
        TmanTecnicos tela;
        tela.CreateForm();
        tela.show();
        // The equipment group is shown only when the association setting is on.
        EXPECT_EQ(!tela.gbEquipamentos->isHidden(), caso.Associa);
        tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
        ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
        EXPECT_TRUE(tela.PanelEdit->isEnabled());
        {
            // Leaving one field checks that field alone.
            TKxScriptedMessageSink caixas;
            // Given one field name, ValidaDados checks only that field and returns false with that
            // field's single message.
            EXPECT_FALSE(tela.ValidaDados(QStringLiteral("RG")));
            EXPECT_EQ(caixas.Texts(), QStringList{"Obrigatório informar o campo \"RG\""});
        }
        TKxDataSet* q = tela.qManTecnico;
        // The values are typed in mixed case. A saved row holds name, role and department in upper
        // case and the e-mail in lower case.
        q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("carlos souza"));
        q->FieldByName(QStringLiteral("CPF"))->SetAsString(QString::fromLatin1(caso.Cpf));
        q->FieldByName(QStringLiteral("RG"))->SetAsString(QStringLiteral("12345678"));
        q->FieldByName(QStringLiteral("FUNCAO"))->SetAsString(QStringLiteral("mecanico"));
        q->FieldByName(QStringLiteral("DEPTO"))->SetAsString(QStringLiteral("oficina"));
        q->FieldByName(QStringLiteral("EMAIL"))->SetAsString(QStringLiteral("Carlos@Empresa.com.br"));
        if (caso.ComLinha) {
            ASSERT_EQ(Clica(tela.ToolNavigator_Equipamentos, nbNovo), QStringList{});
            tela.qManTecnicoEquipamento->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(QStringLiteral("E1"));
        }
        // The messages of the save must be exactly the case's expected list.
        EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), caso.Esperado);
        const QString gravado = Texto(QStringLiteral("SELECT NOME, FUNCAO, DEPTO, EMAIL FROM MANTECNICO"));
        if (caso.Esperado.isEmpty()) {
            EXPECT_EQ(gravado, "CARLOS SOUZA MECANICO OFICINA carlos@empresa.com.br");
            EXPECT_FALSE(tela.PanelEdit->isEnabled());
            EXPECT_EQ(Texto(QStringLiteral("SELECT T.NOME, E.FK_EQUIPAMENTO FROM MANTECNICOEQUIPAMENTO E JOIN "
                                           "MANTECNICO T ON T.PK_TECNICO = E.FK_TECNICO")),
                      caso.ComLinha ? "CARLOS SOUZA E1" : "");
        } else {
            // A refused save leaves the row in edit with the typed values.
            EXPECT_EQ(gravado, "");
            EXPECT_TRUE(tela.PanelEdit->isEnabled());
            // The refused row is still being inserted, so the cancel below is needed before the
            // close.
            EXPECT_EQ(q->State(), dsInsert);
            tela.ToolNavigator1->CancelaSemPerguntar();
        }
        tela.close();
    }
}

TEST_F(CampoTelasTest, TechnicianMachineLineIsDeletedOnlyOnYes)
{
    Equipamento(QStringLiteral("E1"));
    Configura("EQUIPASSOCIAEQUIPAOSTECNICOS", true);
    m_db.Execute({"INSERT INTO MANTECNICO (PK_TECNICO, NOME, CPF, RG, FUNCAO, DEPTO, ATIVO) VALUES (4, 'ANA', "
                  "'52998224725', '1', 'A', 'B', '1')",
                  "INSERT INTO MANTECNICOEQUIPAMENTO (PK_TECNICOEQUIPAMENTO, FK_TECNICO, FK_EQUIPAMENTO) VALUES (1, "
                  "4, 'E1')"});
    TmanTecnicos tela;
    tela.CreateForm();
    tela.show();
    // The "consultatecnico" message with key 4 opens technician 4 straight on the data page, with
    // the search tab hidden.
    tela.PopMessage(TMsgObject(), {QStringLiteral("consultatecnico"), QStringLiteral("4")});
    EXPECT_FALSE(tela.KxPageControl->isTabVisible(tela.KxPageControl->indexOf(tela.KxPagPesquisa)));
    ASSERT_EQ(tela.KxPageControl->currentWidget(), tela.KxPagDados);
    EXPECT_EQ(tela.qManTecnico->FieldByName(QStringLiteral("NOME"))->AsString(), "ANA");
    const QString linhas = QStringLiteral("SELECT COUNT(*) FROM MANTECNICOEQUIPAMENTO");
    // The lines follow the technician's edit.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbEditar), QStringList{});
    // No keeps the machine line. Yes deletes it and confirms, and the count shows that the line
    // has left the database while the technician's edit is still open; the later cancel does not
    // bring it back.
    EXPECT_EQ(Clica(tela.ToolNavigator_Equipamentos, nbDeletar, {IDNO}),
              QStringList{"Confirma \"exclusão\" deste registro"});
    EXPECT_EQ(Texto(linhas), "1");
    EXPECT_EQ(Clica(tela.ToolNavigator_Equipamentos, nbDeletar, {IDYES}),
              (QStringList{"Confirma \"exclusão\" deste registro", "Exclusão Realizada !"}));
    EXPECT_EQ(Texto(linhas), "0");
    tela.ToolNavigator1->CancelaSemPerguntar();
    tela.close();
}

TEST_F(CampoTelasTest, ReasonRegistersKeepTheirRows)
{
    {
        TManOSAtendInterrupMot tela;
        tela.CreateForm();
        tela.show();
        tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
        ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
        // A blank description is refused with this screen's own message; a saved description is
        // stored in upper case.
        EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar),
                  QStringList{"O campo Descrição não pode estar em branco!"});
        tela.qManOSAtendInterrupMot->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("falta de peca"));
        EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
        EXPECT_EQ(Texto(QStringLiteral("SELECT DESCRICAO FROM MANOSATENDINTERRUPMOT")), "FALTA DE PECA");
        tela.close();
    }
    {
        TManMotivoContratoServico tela;
        tela.CreateForm();
        tela.show();
        // The first activation shows the search page.
        QEvent ativa(QEvent::WindowActivate);
        // The event is sent directly, standing in for the window gaining focus.
        QCoreApplication::sendEvent(&tela, &ativa);
        EXPECT_EQ(tela.KxPageControl->currentWidget(), tela.KxPagPesquisa);
        tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
        ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
        EXPECT_TRUE(tela.PanelEdit->isEnabled());
        tela.qFatMotivoContratoServico->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("preco"));
        EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
        EXPECT_FALSE(tela.PanelEdit->isEnabled());
        EXPECT_EQ(Texto(QStringLiteral("SELECT DESCRICAO FROM FATMOTIVOCONTRATOSERVICO")), "PRECO");
        // Answering No keeps the reason, as the count shows.
        EXPECT_EQ(Clica(tela.ToolNavigator1, nbDeletar, {IDNO}), QStringList{"Você deseja excluir esse Registro?"});
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FATMOTIVOCONTRATOSERVICO")), "1");
        // The window is activated again when a message box over it closes or
        // the user comes back from another window: the reason shown stays, and
        // one being typed stays in edit with its text.
        QCoreApplication::sendEvent(&tela, &ativa);
        EXPECT_EQ(tela.KxPageControl->currentWidget(), tela.KxPagDados);
        EXPECT_EQ(tela.qFatMotivoContratoServico->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), "PRECO");
        ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
        tela.qFatMotivoContratoServico->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("PRAZO"));
        QCoreApplication::sendEvent(&tela, &ativa);
        EXPECT_EQ(tela.KxPageControl->currentWidget(), tela.KxPagDados);
        EXPECT_TRUE(tela.PanelEdit->isEnabled());
        EXPECT_EQ(tela.qFatMotivoContratoServico->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), "PRAZO");
        EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FATMOTIVOCONTRATOSERVICO WHERE DESCRICAO = 'PRAZO'")), "1");
        tela.close();
    }
}

// A reason edited right after it was saved is the same reason: the edit
// updates it instead of saving a second one.
TEST_F(CampoTelasTest, ReasonEditedRightAfterItsSaveKeepsItsKey)
{
    TManMotivoContratoServico tela;
    tela.CreateForm();
    tela.show();
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    // The reason's dataset, kept so that the edit below acts on the same row the insert saved.
    TKxDataSet* dados = tela.qFatMotivoContratoServico;
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    dados->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("preco"));
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    // The key assigned by the first save, read from the table that holds only this row.
    const QString chave = Texto(QStringLiteral("SELECT PK_MOTIVOCONTRATOSERVICO FROM FATMOTIVOCONTRATOSERVICO"));
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbEditar), QStringList{});
    EXPECT_EQ(dados->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), "PRECO");
    dados->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("prazo"));
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    // LIST joins every row into one text, so a second reason saved by the edit would show as a
    // second "key:description" item instead of the single updated one.
    EXPECT_EQ(Texto(QStringLiteral("SELECT LIST(PK_MOTIVOCONTRATOSERVICO || ':' || DESCRICAO, '|') "
                                   "FROM FATMOTIVOCONTRATOSERVICO")),
              chave + ":PRAZO");
    tela.close();
}

} // namespace
} // namespace campotest
