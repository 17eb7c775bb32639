// The machine register offscreen: its lists, its saves and refusals, the
// preventive items copied from one machine to another, two registers open
// at once, and the machine query with its history.
#include "campotelas_fixture.h"

#include "fieldservicescreens.h"
#include "manconsequipamentos.h"
#include "manequipamento.h"
#include "manequipamentoentrega.h"
#include "manequipamentoitem.h"
#include "menutestes.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "labeldbedit.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

namespace campotest {
namespace {

// Every test here runs with the parameter EQUIPOPERARITENSMANPREV switched on, set through
// Configura after the shared setup.
class EquipamentoTelasTest : public CampoTelasTest {
protected:
    void SetUp() override
    {
        CampoTelasTest::SetUp();
        Configura("EQUIPOPERARITENSMANPREV", true);
    }

    // The register open on the machine's data page.
    static void Abre(TmanEquipamento& tela, const QString& numero)
    {
        tela.CreateForm();
        tela.show();
        // The register is told which machine to show by a ConsultaEquipamento message, the way
        // another screen would tell it. The test with "-1" expects no machine loaded, the search
        // tab hidden and the query button visible.
        tela.PopMessage(TMsgObject(), {QStringLiteral("ConsultaEquipamento"), numero});
    }

    // Fills the fields a new machine gets in these tests: group GER, hours as the control unit,
    // hour meter. Only the number varies from call to call.
    static void Preenche(TKxDataSet* q, const QString& numero)
    {
        q->FieldByName(QStringLiteral("PK_EQUIPAMENTO"))->SetAsString(numero);
        q->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("GER"));
        q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("GERADOR 80 KVA"));
        q->FieldByName(QStringLiteral("MODELOMAQUINA"))->SetAsString(QStringLiteral("G80"));
        q->FieldByName(QStringLiteral("UNIDADECONTROLE"))->SetAsString(QStringLiteral("HR"));
        q->FieldByName(QStringLiteral("MEDIDOR"))->SetAsString(QStringLiteral("HORIMETRO"));
    }
};

// Runs once with TIPOOSMANUTEQUIP off and once with it on. With it on, the unit list grows from 4
// to 5 entries and ends with PÉS, key PES, instead of HORA/QTDE, key HQ. The meter list grows from
// 2 to 3, and the power and maker fields are hidden.
TEST_F(EquipamentoTelasTest, ListsFollowTheMaintenanceParameter)
{
    for (bool manutencao : {false, true}) {
        SCOPED_TRACE(manutencao ? "TipoOSManutEquip on" : "TipoOSManutEquip off");
        Configura("TIPOOSMANUTEQUIP", manutencao);
        TmanEquipamento tela;
        tela.CreateForm();
        EXPECT_EQ(tela.UNIDADECONTROLE->count(), manutencao ? 5 : 4);
        // The displayed text and the stored key of the last entry differ, so both are checked.
        EXPECT_EQ(tela.UNIDADECONTROLE->itemText(tela.UNIDADECONTROLE->count() - 1),
                  manutencao ? "PÉS" : "HORA/QTDE");
        EXPECT_EQ(tela.UNIDADECONTROLE->ItemsKey().last(), manutencao ? "PES" : "HQ");
        EXPECT_EQ(tela.MEDIDOR->count(), manutencao ? 3 : 2);
        EXPECT_EQ(tela.POTENCIA->isHidden(), manutencao);
        EXPECT_EQ(tela.FABRICANTE->isHidden(), manutencao);
    }
}

TEST_F(EquipamentoTelasTest, NewMachineNumberAndGroup)
{
    Equipamento(QStringLiteral("E1"));
    TmanEquipamento tela;
    Abre(tela, QStringLiteral("-1"));
    EXPECT_FALSE(tela.KxPageControl->isTabVisible(tela.KxPageControl->indexOf(tela.KxPagPesquisa)));
    EXPECT_TRUE(tela.btnConsulta->isVisibleTo(&tela));
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    TKxDataSet* q = tela.qManEquipamento;
    // A new machine starts as "D".
    EXPECT_EQ(q->FieldByName(QStringLiteral("FK_SITUACAOEQUIPAMENTO"))->AsString(), "D");
    Preenche(q, QStringLiteral("E1"));
    // E1 already exists, so the save is refused with this message. The dataset stays in insert and
    // the data group stays enabled, so the number can be corrected and saved again.
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{"Número do Equipamento ja está sendo Utilizado."});
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_TRUE(tela.gbDados->isEnabled());
    q->FieldByName(QStringLiteral("PK_EQUIPAMENTO"))->SetAsString(QStringLiteral("E2"));
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(tela.Numero(), "E2");
    // Texto joins columns with a space and rows with "|". The new machine was saved under company
    // 1 and kept "D".
    EXPECT_EQ(Texto(QStringLiteral("SELECT PK_EQUIPAMENTO, FK_EMPRESAS, FK_SITUACAOEQUIPAMENTO FROM MANEQUIPAMENTO "
                                   "WHERE PK_EQUIPAMENTO = 'E2'")),
              "E2 1 D");

    // Another group while the machine is out: refused.
    m_db.Execute({"UPDATE MANEQUIPAMENTO SET FK_SITUACAOEQUIPAMENTO = 'L' WHERE PK_EQUIPAMENTO = 'E2'"});
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbEditar), QStringList{});
    q->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("CORR"));
    // The group change is refused while the machine is "L", and the edit stays open.
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{"Esta máquina esta locada. Alteração não permitida."});
    EXPECT_EQ(q->State(), dsEdit);
    // Only the database is changed between the two saves. The second save passing shows the
    // situation is read from the database when saving, not from the loaded row.
    m_db.Execute({"UPDATE MANEQUIPAMENTO SET FK_SITUACAOEQUIPAMENTO = 'D' WHERE PK_EQUIPAMENTO = 'E2'"});
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = 'E2'")), "CORR");

    // Field checks go through the error list.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbEditar), QStringList{});
    // XX is not in the unit list. Its error arrives through the error dialog that Clica reads, not
    // as a message box.
    q->FieldByName(QStringLiteral("UNIDADECONTROLE"))->SetAsString(QStringLiteral("XX"));
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar),
              QStringList{"\"Unidade Inválida\" ! Selecione uma opção da lista ! "});
    // The failed edit is dropped without a question, so the delete below starts from browse.
    tela.ToolNavigator1->CancelaSemPerguntar();

    // Deleted, and told so once it is committed.
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbDeletar, {IDYES}),
              (QStringList{"Confirma \"exclusão\" do Equipamento ?", "Exclusão Realizada !"}));
    // Answering Yes removes the row. The "Exclusão Realizada !" box comes after the confirmation,
    // in that order.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = 'E2'")), "0");
    tela.close();
}

// E1 has an exit line with situation "E" and E3 has none. For each, the test expects the group
// field locked exactly when the machine has left.
TEST_F(EquipamentoTelasTest, MachineThatLeftKeepsItsGroup)
{
    Equipamento(QStringLiteral("E1"));
    Equipamento(QStringLiteral("E3"));
    m_db.Execute({"INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_EQUIPAMENTO, FK_PRODUTO, SITUACAO) "
                  "VALUES (1, 'E1', 'GER', 'E')"});
    for (const char* numero : {"E1", "E3"}) {
        SCOPED_TRACE(numero);
        TmanEquipamento tela;
        Abre(tela, QString::fromLatin1(numero));
        const bool saiu = QLatin1String(numero) == QLatin1String("E1");
        // isEnabledTo against gbGrupo ignores whether the group box itself is disabled. The
        // field's own state is therefore checked both before and after Editar.
        EXPECT_EQ(tela.FK_PRODUTO->isEnabledTo(tela.gbGrupo), !saiu);
        ASSERT_EQ(Clica(tela.ToolNavigator1, nbEditar), QStringList{});
        EXPECT_EQ(tela.FK_PRODUTO->isEnabled(), !saiu);
        tela.ToolNavigator1->CancelaSemPerguntar();
        tela.close();
    }
}

TEST_F(EquipamentoTelasTest, CopyAndPasteThreeItems)
{
    Equipamento(QStringLiteral("E1"));
    Equipamento(QStringLiteral("E5"));
    m_db.Execute({
        "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
        "QTDEPROXIMATROCA, ORDEM) VALUES (901, 'E1', 'FOLEO', 250, 1450, 1)",
        "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
        "QTDEPROXIMATROCA, ORDEM) VALUES (902, 'E1', 'FAR', 500, 1700, 2)",
        "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
        "QTDEPROXIMATROCA, ORDEM) VALUES (903, 'E1', 'CORR', 1000, 2200, 3)",
    });
    TmanEquipamento origem;
    Abre(origem, QStringLiteral("E1"));
    // E1 has three preventive items, and Copiar puts all three into the screen's memory dataset.
    ASSERT_EQ(origem.fraItens->qEquipamentoItemPrev->RecordCount(), 3);
    origem.fraItens->Copiar();
    EXPECT_EQ(origem.fraItens->CDSTmpEquipamentoItemPrev->RecordCount(), 3);

    // Copying a machine without items says so and keeps what was copied.
    TmanEquipamento destino;
    Abre(destino, QStringLiteral("E5"));
    {
        TKxScriptedMessageSink caixas;
        // E5 has no items, so Copiar only shows the box.
        destino.fraItens->Copiar();
        EXPECT_EQ(caixas.Texts(), QStringList{"Não existe itens na preventiva para sererm copiados."});
    }
    // Each screen has its own memory dataset. Emptying the second one leaves only the rows
    // appended below to be pasted.
    destino.fraItens->CDSTmpEquipamentoItemPrev->EmptyDataSet();
    // The memory of the first screen is pasted into the second; the order is not pasted.
    ASSERT_EQ(Clica(destino.ToolNavigator1, nbEditar), QStringList{});
    // Only product, preventive quantity and order are carried from the first screen's memory into
    // the second's.
    for (auto* ds : {origem.fraItens->CDSTmpEquipamentoItemPrev})
        for (ds->First(); !ds->Eof(); ds->Next()) {
            TKxDataSet* memoria = destino.fraItens->CDSTmpEquipamentoItemPrev;
            memoria->Append();
            for (const char* campo : {"FK_Produto", "QtdePreventiva", "Ordem"})
                memoria->FieldByName(QString::fromLatin1(campo))->SetValue(ds->FieldByName(QString::fromLatin1(campo))->Value());
            memoria->Post();
        }
    // Colar turns the three memory rows into preventive items of E5 while it is being edited.
    destino.fraItens->Colar();
    EXPECT_EQ(destino.fraItens->qEquipamentoItemPrev->RecordCount(), 3);
    EXPECT_EQ(Clica(destino.ToolNavigator1, nbGravar), QStringList{});
    // Sorted by preventive quantity, each pasted row comes back with next change 0 and order 0. So
    // FOLEO saves as "FOLEO 250 0 0" although its order was 1 in memory.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO, CAST(QTDEPREVENTIVA AS INTEGER), CAST(QTDEPROXIMATROCA AS "
                                   "INTEGER), COALESCE(ORDEM, -1) FROM MANEQUIPAMENTOITEMPREV WHERE FK_EQUIPAMENTO = "
                                   "'E5' ORDER BY QTDEPREVENTIVA")),
              "FOLEO 250 0 0|FAR 500 0 0|CORR 1000 0 0");
    // The first machine's items are untouched.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANEQUIPAMENTOITEMPREV WHERE FK_EQUIPAMENTO = 'E1' AND "
                                   "QTDEPROXIMATROCA > 0")),
              "3");
    origem.close();
    destino.close();
}

// Two registers are editing at once. Saving the second must leave the first still editing E1 with
// its own change unsaved.
TEST_F(EquipamentoTelasTest, TwoRegistersEditTheirOwnRows)
{
    Equipamento(QStringLiteral("E1"));
    Equipamento(QStringLiteral("E2"));
    TmanEquipamento primeira;
    Abre(primeira, QStringLiteral("E1"));
    TmanEquipamento segunda;
    Abre(segunda, QStringLiteral("E2"));
    ASSERT_EQ(Clica(primeira.ToolNavigator1, nbEditar), QStringList{});
    ASSERT_EQ(Clica(segunda.ToolNavigator1, nbEditar), QStringList{});
    primeira.qManEquipamento->FieldByName(QStringLiteral("SERIE"))->SetAsString(QStringLiteral("S-111"));
    segunda.qManEquipamento->FieldByName(QStringLiteral("SERIE"))->SetAsString(QStringLiteral("S-222"));
    EXPECT_EQ(Clica(segunda.ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(primeira.qManEquipamento->State(), dsEdit);
    EXPECT_EQ(primeira.qManEquipamento->FieldByName(QStringLiteral("PK_EQUIPAMENTO"))->AsString(), "E1");
    // Only E2's serial is stored after the first save. E1 shows "-" until its own screen saves.
    EXPECT_EQ(Texto(QStringLiteral("SELECT PK_EQUIPAMENTO, COALESCE(SERIE, '-') FROM MANEQUIPAMENTO ORDER BY 1")),
              "E1 -|E2 S-222");
    EXPECT_EQ(Clica(primeira.ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Texto(QStringLiteral("SELECT PK_EQUIPAMENTO, COALESCE(SERIE, '-') FROM MANEQUIPAMENTO ORDER BY 1")),
              "E1 S-111|E2 S-222");
    primeira.close();
    segunda.close();
}

TEST_F(EquipamentoTelasTest, QueryHistoryAndDeliveryPlace)
{
    Equipamento(QStringLiteral("E1"));
    m_db.Execute({
        "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, DATASAIDA, MOTORISTA) "
        "VALUES (1, 1, 50, '2026-10-01', 'ANA')",
        "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, FK_PRODUTO, "
        "SITUACAO, QTDECONTROLESAIDA) VALUES (11, 1, 'E1', 'GER', 'E', 100)",
        "INSERT INTO MANENTRADAEQUIPAMENTO (PK_ENTRADAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, DATAENTRADA) "
        "VALUES (5, 1, 50, '2026-10-20')",
        "INSERT INTO MANENTRADAEQUIPAMENTOITEM (PK_ENTRADAEQUIPAMENTOITEM, FK_ENTRADAEQUIPAMENTO, FK_EQUIPAMENTO, "
        "FK_SAIDAEQUIPAMENTOITEM, FK_PRODUTO, QTDECONTROLEENTRADA) VALUES (51, 5, 'E1', 11, 'GER', 180)",
        "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, DATASAIDA) VALUES (2, 1, "
        "50, '2026-11-05')",
        "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, FK_PRODUTO, "
        "SITUACAO, QTDECONTROLESAIDA) VALUES (12, 2, 'E1', 'GER', 'S', 180)",
        // A line whose exit header is missing gives no row.
        "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, FK_PRODUTO, "
        "SITUACAO) VALUES (13, 99, 'E1', 'GER', 'S')",
    });
    TmanConsEquipamentos consulta;
    consulta.CreateForm();
    EXPECT_EQ(consulta.pgcConsulta->currentWidget(), consulta.tsEquipamentos);
    consulta.CarregaHistorico(QStringLiteral("E1"));
    QStringList linhas;
    TKxDataSet* h = consulta.qSelHistorico;
    for (h->First(); !h->Eof(); h->Next())
        linhas << (h->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed() + QLatin1Char(' ') +
                   h->FieldByName(QStringLiteral("DATA"))->AsString() + QLatin1Char(' ') +
                   h->FieldByName(QStringLiteral("SITUACAO"))->AsString());
    EXPECT_EQ(linhas, (QStringList{"Saida 2026-10-01 DISPONÍVEL", "ENTRADA 2026-10-20 DISPONÍVEL",
                                   "Saida 2026-11-05 DISPONÍVEL"}));
    // A machine with no movements gives an empty history.
    consulta.CarregaHistorico(QStringLiteral("NADA"));
    EXPECT_TRUE(consulta.qSelHistorico->IsEmpty());

    QWidget pai;
    // The delivery frame is built in its Origem mode on a parent widget. For contract 50 it loads
    // the municipality SOROCABA with the address field disabled.
    TmanEquipamentoEntrega origem(&pai, TmanEquipamentoEntrega::Origem);
    origem.DefineContrato(50);
    origem.CarregaLocal();
    EXPECT_EQ(origem.qFatContratoServico_Entrega->FieldByName(QStringLiteral("MUNICIPIOENTREGA"))->AsString(),
              "SOROCABA");
    EXPECT_FALSE(origem.ENDERECOENTREGA->isEnabled());
    // The contract's municipality gone: the inner join shows nothing.
    m_db.Execute({"UPDATE FATCONTRATOSERVICO SET FK_MUNICIPIO = NULL"});
    // After the contract's municipality is cleared, reloading returns no row.
    origem.CarregaLocal();
    EXPECT_TRUE(origem.qFatContratoServico_Entrega->IsEmpty());
    // Palavra gives the word for the mode each frame was built with.
    EXPECT_EQ(TmanEquipamentoEntrega(&pai, TmanEquipamentoEntrega::Entrega).Palavra(), "Entrega");
    EXPECT_EQ(origem.Palavra(), "Origem");
}

TEST_F(EquipamentoTelasTest, DatePickerAndMachineQueryButton)
{
    Equipamento(QStringLiteral("E1"));
    TmanEquipamento tela;
    Abre(tela, QStringLiteral("E1"));
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbEditar), QStringList{});
    // The manufacture date is empty while editing, so EntraData fills it and the picker with the
    // server's date.
    tela.EntraData();
    // Entering an empty date while editing takes the server's date.
    const QDate hoje = m_db.Connection()->DATE();
    EXPECT_EQ(tela.qManEquipamento->FieldByName(QStringLiteral("DATAFABRICACAO"))->AsDate(), hoje);
    EXPECT_EQ(tela.dtpFabricacao->date(), hoje);
    // PickerMudou writes the picked date into the field, and the save stores it as 2019-03-15.
    tela.PickerMudou(QDate(2019, 3, 15));
    EXPECT_EQ(tela.qManEquipamento->FieldByName(QStringLiteral("DATAFABRICACAO"))->AsDate(), QDate(2019, 3, 15));
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Texto(QStringLiteral("SELECT DATAFABRICACAO FROM MANEQUIPAMENTO")), "2019-03-15");

    QString recebido;
    // ExecutaConsulta receives the query screen instead of it being shown. The screen already
    // carries the open machine's number, and the hook closes it.
    tela.ExecutaConsulta = [&](TmanConsEquipamentos* consulta) {
        recebido = consulta->Equipamento;
        consulta->close();
    };
    tela.btnConsulta->click();
    EXPECT_EQ(recebido, "E1");
    tela.close();
}

TEST_F(EquipamentoTelasTest, QueryListsTheGroupOrEveryMachine)
{
    Equipamento(QStringLiteral("E1"));
    Equipamento(QStringLiteral("E2"));
    m_db.Execute({"UPDATE MANEQUIPAMENTO SET FK_PRODUTO = 'CORR' WHERE PK_EQUIPAMENTO = 'E2'"});
    // With an empty group the lookup lists every machine (E1, E2); with CORR it lists only E2. The
    // number E9 matches no machine, and the test expects no box when the screen is shown.
    for (const char* produto : {"", "CORR"}) {
        SCOPED_TRACE(produto);
        TmanConsEquipamentos consulta;
        consulta.CreateForm();
        consulta.Produto = QString::fromLatin1(produto);
        consulta.Equipamento = QStringLiteral("E9");
        TKxScriptedMessageSink caixas;
        consulta.show();
        EXPECT_EQ(caixas.Texts(), QStringList{});
        ASSERT_NE(consulta.LookUpForm1->Form(), nullptr);
        TKxDataSet* lista = consulta.LookUpForm1->Form()->Query;
        ASSERT_NE(lista, nullptr);
        // On failure, the lookup's SQL is printed.
        ASSERT_TRUE(lista->Active()) << lista->CommandText().toStdString();
        QStringList numeros;
        for (lista->First(); !lista->Eof(); lista->Next())
            numeros << lista->FieldByName(QStringLiteral("Equipamento"))->AsString();
        numeros.sort();
        EXPECT_EQ(numeros.join(QLatin1Char(',')), QLatin1String(produto).isEmpty() ? "E1,E2" : "E2");
        consulta.close();
        // Closed without choosing, the dialog ends Rejected.
        EXPECT_EQ(consulta.result(), QDialog::Rejected);
    }
}

TEST_F(EquipamentoTelasTest, MenuLeavesOpenTheMachineScreens)
{
    // The menu is built with the field-service screens registered. Each case opens one by its
    // action under actLocacao.
    TKxMenuTeste menu(m_db, RegisterFieldserviceScreens);
    const struct {
        const char* Apelido;
        const char* Nome;
        const char* Classe;
    } casos[] = {
        {"actManCadEquipamento", "Cadastro de Equipamento", "TmanEquipamento"},
        {"actManConsultaEquipamento", "Consulta de Equipamento", "TmanConsEquipamentos"},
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
        // The opened screens are closed before the next case.
        menu.FechaTelas();
    }
}

} // namespace
} // namespace campotest
