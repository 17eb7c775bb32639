// The exit screen and the contract register offscreen: a new exit kept
// with a machine and an accessory, the remittance note left unsaved in the
// note screen, the delivery term sent to the printer chosen; a contract
// opened by its message and a new one saved from the navigator.
#include "campotelas_fixture.h"

#include "dlgselprinter.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxprintertext.h"
#include "manconsequipamentos.h"
#include "mancontratoservico.h"
#include "mansaidaequipamento.h"
#include "contratoservicoregistro.h"
#include "notasaida.h"
#include "saidaequipamento.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace campotest {
namespace {

// Fixture for the exit screen: on top of the shared data it adds two items to contract 50, one
// stock place that is the default for both products, and machine M1.
class SaidaTelasTest : public CampoTelasTest {
protected:
    void SetUp() override
    {
        CampoTelasTest::SetUp();
        // Contract 50 gets GER, billed ('1'), and FOLEO, 3 units at 12.5, not billed ('0'); place
        // 31 'PATIO' is the only place of each product, which is why the place combo later holds
        // exactly one entry.
        m_db.Execute({
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "PRUNITARIOREAL, COBRAR) VALUES (501, 50, 'GER', 1, 900, '1')",
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "PRUNITARIOREAL, COBRAR) VALUES (502, 50, 'FOLEO', 3, 12.5, '0')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (31, 'PATIO', 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (1, 'GER', 1, 31, '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (2, 'FOLEO', 1, 31, '1')",
        });
        // M1 is the machine typed into the exit below.
        Equipamento(QStringLiteral("M1"));
    }

    // Picks the contract item of that product in the grid.
    static void Seleciona(TmanSaidaEquipamento& tela, const QString& produto)
    {
        // Every row is scanned and column 0 is matched against the product; with duplicates the
        // last matching row stays current, and with no match the current cell is left as it was.
        for (int i = 0; i < tela.dbg->rowCount(); ++i) {
            if (tela.dbg->item(i, 0)->text() == produto)
                tela.dbg->setCurrentCell(i, 0);
        }
    }
};

// One screen instance is driven from a new record to saving, then through the remittance note and
// the delivery-term print, so each step sees the state the previous one left.
TEST_F(SaidaTelasTest, ANewExitIsKeptWithAMachineAndAnAccessory)
{
    TmanSaidaEquipamento tela;
    tela.CreateForm();
    tela.show();
    // The data page is made current before the navigator buttons are pressed.
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    // Clica returns the texts of the message boxes shown while the button acted; an empty list
    // means no box appeared.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    // Only contract 50 is offered, shown by its number CTR000789.
    ASSERT_EQ(tela.FK_CONTRATOSERVICO->count(), 1);
    EXPECT_EQ(tela.FK_CONTRATOSERVICO->itemText(0), "CTR000789");
    tela.EscolheContrato(0);
    // Choosing the contract fills the grid with its two items; column 3 gives the item kind, the
    // machine item first.
    ASSERT_EQ(tela.dbg->rowCount(), 2);
    EXPECT_EQ(tela.dbg->item(0, 3)->text(), "EQUIPAMENTO");
    EXPECT_EQ(tela.dbg->item(1, 3)->text(), "ACESSÓRIO");

    // Selecting the machine item switches the item pages to the equipment tab.
    Seleciona(tela, QStringLiteral("GER"));
    EXPECT_EQ(tela.pcItens->currentWidget(), tela.tsEquipamentos);
    QString produtoConsultado;
    // The hook replaces the modal lookup and records the product it was opened for, so the test
    // can check GER without showing a window.
    tela.ExecutaConsulta = [&](TmanConsEquipamentos* consulta) { produtoConsultado = consulta->Produto; };
    tela.btnConsultaEquipamento->click();
    EXPECT_EQ(produtoConsultado, "GER");
    tela.edEquipamento->setText(QStringLiteral("M1"));
    tela.edLeitura->setText(QStringLiteral("120"));
    // The place combo lists the places of GER, so it holds PATIO alone.
    ASSERT_EQ(tela.cbLocalEquipamento->count(), 1);
    EXPECT_EQ(tela.cbLocalEquipamento->currentText(), "PATIO");
    tela.btIncluirEquipamento->click();
    ASSERT_EQ(tela.dbgEquipamentos->rowCount(), 1);
    // Column 2 of the machine line shows the reading typed, 120.
    EXPECT_EQ(tela.dbgEquipamentos->item(0, 2)->text(), "120");
    Seleciona(tela, QStringLiteral("FOLEO"));
    EXPECT_EQ(tela.pcItens->currentWidget(), tela.tsAcessorios);
    // Two of the three FOLEO units on the contract go out on this exit.
    tela.edQtdeSaida->setText(QStringLiteral("2"));
    tela.btIncluirAcessorio->click();
    ASSERT_EQ(tela.dbgAcessorios->rowCount(), 1);

    // The driver is set straight on the header dataset before saving.
    tela.Saida()->Cabecalho()->FieldByName(QStringLiteral("MOTORISTA"))->SetAsString(QStringLiteral("PEDRO"));
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    // After the save M1 is in situation 'L' and one accessory line is stored.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_SITUACAOEQUIPAMENTO FROM MANEQUIPAMENTO")), "L");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANSAIDAACESSORIOITEM")), "1");
    // The machine item is now complete.
    EXPECT_EQ(tela.dbg->item(0, 2)->text(), "X");

    // The note screen closed without a save: no success is told.
    int notas = 0;
    // The note hook counts its calls and checks that the note screen gets parameter 2; it returns
    // without saving anything.
    tela.ExecutaNota = [&notas](TNotaSaida* nota) {
        ++notas;
        EXPECT_EQ(nota->property("Parametro").toInt(), 2);
    };
    // M1 gets a basic value marked as its default, and kRemessa data is loaded, before the note is
    // made.
    m_db.Execute({"UPDATE MANEQUIPAMENTO SET VALORBASICO = 1000, PADRAOVALORBASICO = '1'"});
    m_db.Execute(kRemessa);
    {
        // The sink records the text of every box shown inside this block.
        TKxScriptedMessageSink caixas;
        tela.GeraNotaRemessa();
        EXPECT_EQ(notas, 1);
        // Since the hook saved no note, the success box must not be shown.
        EXPECT_FALSE(caixas.Texts().contains(QStringLiteral("Gerado com sucesso!")));
    }

    // The delivery term goes to the printer chosen, after both questions.
    const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("saida_tela_tet.prn"));
    // Any earlier output is removed so that the existence check below proves this print wrote the
    // file.
    QFile::remove(arquivo);
    // Printer output goes to a file in the test work directory instead of a device.
    tela.Impressora()->FileName = arquivo;
    // The printer dialog is replaced by a runner that accepts at once without showing it.
    TDlgSelPrinter::ModalRunner = [](QComboBox*, QComboBox*) { return true; };
    {
        // Yes answers the print confirmation and No the question about printing all machines, in
        // that order.
        TKxScriptedMessageSink caixas({IDYES, IDNO});
        tela.btnImprimirTET->click();
        EXPECT_EQ(caixas.Texts(), QStringList({"Confirma \"impressão\" do relatório T.E.T. ?",
                                               "Imprimir todos os Equipamentos ?"}));
    }
    // The static runner is reset so later tests get the real dialog again.
    TDlgSelPrinter::ModalRunner = nullptr;
    EXPECT_TRUE(QFile::exists(arquivo));
    // After printing, the exit line is flagged IMPRESSO = '1'.
    EXPECT_EQ(Texto(QStringLiteral("SELECT IMPRESSO FROM MANSAIDAEQUIPAMENTOITEM")), "1");
}

} // namespace
} // namespace campotest

namespace campotest {
namespace {

using ContratoTelasTest = CampoTelasTest;

// A message with the tag "CONTRATO" and key 50 loads that contract and shows its data page.
TEST_F(ContratoTelasTest, TheContractMessageOpensThatContract)
{
    TManContratoServico tela;
    tela.CreateForm();
    tela.show();
    tela.PopMessage(TMsgObject(), {QStringLiteral("CONTRATO"), QStringLiteral("50")});
    EXPECT_EQ(tela.KxPageControl->currentWidget(), tela.KxPagDados);
    EXPECT_EQ(tela.Registro()->Chave(), 50);
    EXPECT_EQ(tela.Registro()->Contrato()->FieldByName(QStringLiteral("NUMERO"))->AsString(), "CTR000789");
}

// A new contract is refused without a number, then saved once the number and one item are set.
TEST_F(ContratoTelasTest, ANewContractWithAnItemIsSavedFromTheNavigator)
{
    TManContratoServico tela;
    tela.CreateForm();
    tela.show();
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    TKxDataSet* c = tela.Registro()->Contrato();
    c->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(100);
    // With only the client filled in, the refusal names the missing Número alone.
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList({"Obrigatório informar o campo \"Número\" !"}));
    c->FieldByName(QStringLiteral("NUMERO"))->SetAsString(QStringLiteral("CTR-9"));
    // IncluiLinha appends a row to the items dataset, so the fields set next land on that new row.
    tela.IncluiLinha(tela.Registro()->Itens());
    tela.Registro()->Itens()->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("GER"));
    tela.Registro()->Itens()->FieldByName(QStringLiteral("QTDE"))->SetAsInteger(1);
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    // Texto joins the columns of a row with spaces, so one row holding both the contract number
    // and its product proves the item was stored under the contract.
    EXPECT_EQ(Texto(QStringLiteral("SELECT C.NUMERO, I.FK_PRODUTO FROM FATCONTRATOSERVICO C JOIN FATCONTRATOSERVICOITEM I "
                                   "ON (I.FK_CONTRATOSERVICO = C.PK_CONTRATOSERVICO) WHERE C.NUMERO = 'CTR-9'")),
              "CTR-9 GER");
}

} // namespace
} // namespace campotest
