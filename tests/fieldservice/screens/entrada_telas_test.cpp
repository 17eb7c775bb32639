// The return screen offscreen: a new return kept from the navigator with a
// machine and an accessory, turned into a withdrawal order, its incoming note
// handed to the note screen and its O.R.E. sent to the printer chosen.
#include "campotelas_fixture.h"

#include "dlgselprinter.h"
#include "entradaequipamento.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxprintertext.h"
#include "manentradaacessorioitem.h"
#include "manentradaequipamento.h"
#include "manentradaequipamentoitem.h"
#include "notaentrada.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace campotest {
namespace {

// Fixture for the return screen. On top of the shared rows it adds contract 50's two lines: item
// 501 bills the machine GER at 900 and item 502 carries three FOLEO that are not billed. It also
// adds stock place 31 as the default for both products, and exit 800, which took machine M1 and
// the three accessories out against those two lines.
class EntradaTelasTest : public CampoTelasTest {
protected:
    void SetUp() override
    {
        CampoTelasTest::SetUp();
        m_db.Execute(kRemessa);
        m_db.Execute({
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('1', 'NF', '1', '1')",
            "UPDATE PEDIDONOTACOMPLEMENTO SET FK_SERIENOTA = '1'",
            "UPDATE FATCONTRATOSERVICO SET FK_CONDPAGTO = 1",
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "PRUNITARIOREAL, COBRAR) VALUES (501, 50, 'GER', 1, 900, '1')",
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "PRUNITARIOREAL, COBRAR) VALUES (502, 50, 'FOLEO', 3, 12.5, '0')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (31, 'PATIO', 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (1, 'GER', 1, 31, '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (2, 'FOLEO', 1, 31, '1')",
            "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, FK_CLIFOR, "
            "DATASAIDA, MOTORISTA) VALUES (800, 1, 50, 100, '2026-12-01', 'PEDRO')",
            "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, "
            "FK_PRODUTO, QTDECONTROLESAIDA, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM) VALUES (801, 800, 'M1', 'GER', "
            "100, 'S', 'S', 501)",
            "INSERT INTO MANSAIDAACESSORIOITEM (PK_SAIDAACESSORIOITEM, FK_SAIDAEQUIPAMENTO, FK_ACESSORIO, FK_PRODUTO, "
            "QTDESAIDA, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM) VALUES (811, 800, 'FOLEO', 'FOLEO', 3, 'S', 'S', 502)",
        });
        // M1 starts in situation "L". The test expects it to stay "L" after the return is saved
        // and to turn "D" only once the O.R.E. is made.
        Equipamento(QStringLiteral("M1"), QStringLiteral("L"));
        // There is no WHERE clause, so every machine in the table gets the basic value 1000,
        // marked as the default.
        m_db.Execute({"UPDATE MANEQUIPAMENTO SET VALORBASICO = 1000, PADRAOVALORBASICO = '1'"});
    }
};

TEST_F(EntradaTelasTest, AReturnIsKeptTurnedIntoAnOREAndItsNoteAndFormMade)
{
    TmanEntradaEquipamento tela;
    tela.CreateForm();
    tela.show();
    // The data page is brought forward before the navigator is used, as a user would see it.
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    // An empty list means the click raised no error and showed no box, so the new return is open
    // for input.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    EXPECT_EQ(tela.Status->text(), "Pre-ORE");
    ASSERT_EQ(tela.FK_CONTRATOSERVICO->count(), 1);
    // Choosing the only contract fills the grid with that contract's lines that are still out.
    tela.EscolheContrato(0);
    ASSERT_EQ(tela.dbg->rowCount(), 2);
    EXPECT_EQ(tela.dbg->item(0, 2)->text(), "EQUIPAMENTO");
    EXPECT_EQ(tela.dbg->item(1, 2)->text(), "ACESSORIO");

    // Selecting the machine row brings its frame forward, labelled for the hour meter. The reading
    // and the Incluir click then add one NORMAL line.
    tela.dbg->setCurrentCell(0, 0);
    EXPECT_EQ(tela.KxPageControl2->currentWidget(), tela.fraEquipamentos);
    EXPECT_EQ(tela.fraEquipamentos->lblQtdeControle->text(), "Horimetro");
    tela.fraEquipamentos->QTDECONTROLEENTRADA->setText(QStringLiteral("130"));
    tela.fraEquipamentos->btIncluir->click();
    ASSERT_EQ(tela.fraEquipamentos->dbg->rowCount(), 1);
    EXPECT_EQ(tela.fraEquipamentos->dbg->item(0, 3)->text(), "NORMAL");
    tela.dbg->setCurrentCell(1, 0);
    EXPECT_EQ(tela.KxPageControl2->currentWidget(), tela.fraAcessorios);
    tela.fraAcessorios->QtdeEntrada->setText(QStringLiteral("3"));
    tela.fraAcessorios->btIncluir->click();
    ASSERT_EQ(tela.fraAcessorios->dbg->rowCount(), 1);
    // The quantity is shown with two decimals and a comma, so 3 reads "3,00".
    EXPECT_EQ(tela.fraAcessorios->dbg->item(0, 2)->text(), "3,00");

    // The driver is set straight on the header dataset, since no widget for it is used here.
    tela.Entrada()->Cabecalho()->FieldByName(QStringLiteral("MOTORISTA"))->SetAsString(QStringLiteral("JOAO"));
    // Saving leaves the machine "L", and column 6 of the accessory row is checked.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_SITUACAOEQUIPAMENTO FROM MANEQUIPAMENTO")), "L");
    EXPECT_EQ(tela.dbg->item(1, 6)->checkState(), Qt::Checked);

    // Making the O.R.E. moves the status from Pre-ORE to ORE and disables its button. It also
    // turns the machine "D".
    tela.BtnGeraOre->click();
    EXPECT_EQ(tela.Status->text(), "ORE");
    EXPECT_FALSE(tela.BtnGeraOre->isEnabled());
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_SITUACAOEQUIPAMENTO FROM MANEQUIPAMENTO")), "D");

    // The stored note goes to the note screen, then success is told.
    int notas = 0;
    // ExecutaNota takes the place of showing the note screen. It counts the calls and checks the
    // note was given the parameter 4.
    tela.ExecutaNota = [&notas](TNotaEntrada* nota) {
        ++notas;
        EXPECT_EQ(nota->property("Parametro").toInt(), 4);
    };
    {
        // A sink with no answers scripted collects the single success box that GerarNota shows.
        TKxScriptedMessageSink caixas;
        tela.GerarNota();
        EXPECT_EQ(notas, 1);
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Gerado com sucesso!")});
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA")), "1");

    // The printer writes to a file in the work folder. The file is removed first, so its existence
    // afterwards shows this click wrote it.
    const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("entrada_tela_ore.prn"));
    QFile::remove(arquivo);
    tela.Impressora()->FileName = arquivo;
    // This runner accepts the printer choice without a dialog. It is reset at the end so later
    // code gets the dialog again.
    TDlgSelPrinter::ModalRunner = [](QComboBox*, QComboBox*) { return true; };
    {
        // The IDYES answers the print confirmation, whose text the test then checks.
        TKxScriptedMessageSink caixas({IDYES});
        tela.btImprimir->click();
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Confirma \"impressão\" do relatório O.R.E. ?")});
    }
    TDlgSelPrinter::ModalRunner = nullptr;
    EXPECT_TRUE(QFile::exists(arquivo));
}

} // namespace
} // namespace campotest
