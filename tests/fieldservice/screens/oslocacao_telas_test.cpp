// The rental service-order screens offscreen: an order entered with an item
// and saved from the navigator, then deleted with its confirmation told after
// the delete; the print selection printing the marked orders in list order;
// the service-place dialog.
#include "campotelas_fixture.h"

#include "dlgselprinter.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxprintertext.h"
#include "manconslocalservico.h"
#include "manos.h"
#include "manoslocacao.h"
#include "manrelos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace campotest {
namespace {

// Fixture whose SetUp adds equipment E1 and the stock and price rows that let product FOLEO
// resolve to unit UN, stock place 5 (ALMOXARIFADO) and a sale price of 30 on price table 1.
class OSLocacaoTelasTest : public CampoTelasTest {
protected:
    void SetUp() override
    {
        CampoTelasTest::SetUp();
        Equipamento(QStringLiteral("E1"), QStringLiteral("L"));
        // The unit and the price table are upserted first, so the product update, the price row
        // and the contract update that point at them always find them; then every service contract
        // is pointed at table 1.
        m_db.Execute({
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "UPDATE FATPRODUTO SET FK_UNIDADEESTOQUE = 'UN'",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (5, 'ALMOXARIFADO', 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE, ESTOQUEDEFAULT) VALUES (1, "
            "'FOLEO', 5, '1')",
            "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (1, 'REAL', 'LOCACAO') "
            "MATCHING (PK_TABPRECO)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (1, 1, 'FOLEO', 30)",
            "UPDATE FATCONTRATOSERVICO SET FK_TABPRECO = 1",
        });
    }
};

TEST_F(OSLocacaoTelasTest, AnOrderIsEnteredWithAnItemAndDeletedAfterItsQuestion)
{
    TmanOS tela;
    tela.CreateForm();
    tela.show();
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    // Clica answers the boxes and error lines the click showed, so an empty list means the new
    // order opened without any message.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    TKxDataSet* q = tela.Ordem()->OS();
    // A new order starts with TIPOOS 'P', which the combo shows as PREVENTIVA.
    EXPECT_EQ(q->FieldByName(QStringLiteral("TIPOOS"))->AsString(), "P");
    EXPECT_EQ(tela.TIPOOS->currentText(), "PREVENTIVA");
    // The header is filled straight on the dataset's fields, not through the editors.
    q->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(QStringLiteral("E1"));
    q->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(100);
    q->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->SetAsInteger(50);
    q->FieldByName(QStringLiteral("DESCRICAODEFEITO"))->SetAsString(QStringLiteral("VAZAMENTO"));
    q->FieldByName(QStringLiteral("SOLICITANTE"))->SetAsString(QStringLiteral("JOSE"));
    q->FieldByName(QStringLiteral("FK_TECNICO"))->SetAsInteger(3);
    q->FieldByName(QStringLiteral("LOCALSERVICO"))->SetAsString(QStringLiteral("OBRA CENTRO"));

    tela.btNovoItem->click();
    tela.edProduto->setText(QStringLiteral("foleo"));
    // Called directly because the exit the user's typing would fire does not happen here; the
    // lower-case "foleo" still finds FOLEO and brings its price 30 from table 1.
    tela.ProdutoDigitado();
    EXPECT_EQ(tela.edPreco->text(), "30");
    tela.edQuantidade->setText(QStringLiteral("2"));
    tela.QuantidadeDigitada();
    tela.ckFaturar->setChecked(true);
    tela.btGravaItem->click();
    ASSERT_EQ(tela.dbgItens->rowCount(), 1);
    // Column 5 is the item total, 30 × 2 = 60; column 6 shows the checked bill flag as SIM; column
    // 7 is the stock place linked to the product.
    EXPECT_EQ(tela.dbgItens->item(0, 5)->text(), "60");
    EXPECT_EQ(tela.dbgItens->item(0, 6)->text(), "SIM");
    EXPECT_EQ(tela.dbgItens->item(0, 7)->text(), "ALMOXARIFADO");

    ASSERT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    // Texto joins the row's columns with spaces: the total is stored with four decimals and the
    // bill flag as 1.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO, TOTALITEM, FATURAR FROM MANOSITEM")), "FOLEO 60.0000 1");

    // The scripted answer IDYES confirms the question, and the notice comes after the delete, so
    // the two texts must appear in this order.
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbDeletar, {IDYES}),
              QStringList({"Confirma \"exclusão\" desta Ordem de Serviço ?", "Exclusão Realizada !"}));
    // Deleting the order also removes its item rows.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOS")), "0");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOSITEM")), "0");
}

// An order with no contract stops before the printer is asked for.
TEST_F(OSLocacaoTelasTest, AnOrderWithoutContractIsNotPrinted)
{
    TmanOS tela;
    tela.CreateForm();
    tela.Ordem()->Novo();
    bool perguntou = false;
    // The hook records whether printer choice was ever reached, and returns true to accept it.
    tela.EscolheImpressora = [&](TKxPrinterText*) { return perguntou = true; };
    tela.ImprimeOrdemServico();
    EXPECT_FALSE(perguntou);
}

// Three orders dated today are inserted; only the marked ones may reach the print file.
TEST_F(OSLocacaoTelasTest, MarkedOrdersArePrintedInListOrder)
{
    Equipamento(QStringLiteral("E2"));
    const QDate hoje = QDate::currentDate();
    for (int os : {1, 2, 3})
        m_db.Execute({QStringLiteral("INSERT INTO MANOS (PK_OS, FK_EMPRESAS, FK_CLIFOR, FK_EQUIPAMENTO, "
                                     "FK_CONTRATOSERVICO, TIPOOS, OSINTERNAEXTERNA, DATAABERTURA, DESCRICAODEFEITO) "
                                     "VALUES (%1, 1, 100, 'E%2', 50, 'C', 'E', '%3', 'DEFEITO %1')")
                          .arg(os)
                          .arg(os == 2 ? 2 : 1)
                          .arg(hoje.toString(Qt::ISODate))});
    TManRelOS tela;
    tela.CreateForm();
    {
        // With the grid still empty, print is enabled by hand so the empty-selection check itself
        // is reached and its box captured.
        TKxScriptedMessageSink caixas;
        tela.btnImprimir->setEnabled(true);
        tela.btnImprimir->click();
        EXPECT_EQ(caixas.Texts(), QStringList{"Nenhuma O.S selecionada para impressão !!!"});
    }
    // Selection fills the grid with the three orders and enables print.
    tela.btnSelecionar->click();
    ASSERT_EQ(tela.KXDBGOS->rowCount(), 3);
    EXPECT_TRUE(tela.btnImprimir->isEnabled());
    // Row 0 shows the stored 'E' and 'C' codes as EXTERNA and CORRETIVA.
    EXPECT_EQ(tela.KXDBGOS->item(0, 2)->text(), "EXTERNA");
    EXPECT_EQ(tela.KXDBGOS->item(0, 3)->text(), "CORRETIVA");
    // Marked last first: the print follows the list.
    tela.KXDBGOS->item(2, 0)->setCheckState(Qt::Checked);
    tela.KXDBGOS->item(0, 0)->setCheckState(Qt::Checked);
    // Selecionadas reads the grid top to bottom, giving {1, 3} and not the marking order {3, 1}.
    EXPECT_EQ(tela.Selecionadas(), QList<qint64>({1, 3}));
    const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("relos_duas.prn"));
    QFile::remove(arquivo);
    // Print goes to a file in the work directory; it was removed first so an earlier run's output
    // cannot pass the checks.
    tela.Impressora()->FileName = arquivo;
    // Accepts the printer without a dialog.
    tela.EscolheImpressora = [](TKxPrinterText*) { return true; };
    tela.btnImprimir->click();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray impresso = f.readAll();
    // Order 1's text must come before order 3's, and unmarked order 2 must be absent.
    const int primeira = int(impresso.indexOf("DEFEITO 1"));
    const int terceira = int(impresso.indexOf("DEFEITO 3"));
    EXPECT_GE(primeira, 0);
    EXPECT_GT(terceira, primeira);
    EXPECT_EQ(impresso.indexOf("DEFEITO 2"), -1);
}

TEST_F(OSLocacaoTelasTest, ServicePlaceDialogOffersOnlyWhatItFound)
{
    {
        // Client 999 finds nothing, so Ok stays disabled and the answer is empty.
        TmanConsLocalServico vazio(999);
        vazio.Carrega();
        EXPECT_FALSE(vazio.btnOk->isEnabled());
        EXPECT_TRUE(vazio.LocalEntrega().isEmpty());
    }
    // Opens the contracts' validity from 2020 with no end, so client 100's contract is found.
    m_db.Execute({"UPDATE FATCONTRATOSERVICO SET DATAINICIOVALIDADE = '2020-01-01', DATAFINALVALIDADE = NULL"});
    TmanConsLocalServico dialogo(100);
    dialogo.Carrega();
    ASSERT_TRUE(dialogo.btnOk->isEnabled());
    dialogo.btnOk->click();
    EXPECT_EQ(dialogo.LocalEntrega(), "OBRA CENTRO");
}

TEST_F(OSLocacaoTelasTest, AddressDialogAnswersTheKeyChosen)
{
    {
        // Client 100 has no address rows yet: Ok is disabled and the chosen key is 0.
        TmanConsEnderecosForn vazio(100);
        vazio.Carrega();
        EXPECT_FALSE(vazio.btnOk->isEnabled());
        EXPECT_EQ(vazio.Endereco(), 0);
    }
    // Adds address 301 as client 100's default.
    m_db.Execute({"INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDERECO, ENDDEFAULT, FK_UF, FK_MUNICIPIO) "
                  "VALUES (301, 100, 'RUA DAS FLORES', '1', 'SP', 900)"});
    TmanConsEnderecosForn dialogo(100);
    dialogo.Carrega();
    ASSERT_TRUE(dialogo.btnOk->isEnabled());
    EXPECT_EQ(dialogo.dbg->item(0, 0)->text(), "RUA DAS FLORES");
    dialogo.btnOk->click();
    // Ok answers the key of the chosen row, 301.
    EXPECT_EQ(dialogo.Endereco(), 301);
}

} // namespace
} // namespace campotest
