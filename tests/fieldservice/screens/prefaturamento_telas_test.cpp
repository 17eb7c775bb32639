// The pre-invoicing screen offscreen: the due contracts processed from the
// header, a line edited with its recalculations, the work stored and read
// back with the same marks, and the question before a processing overwrites
// a stored pre-invoicing.
#include "campotelas_fixture.h"

#include "dlgselprinter.h"
#include "kxclientdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxprintertext.h"
#include "manprefaturamento.h"
#include "testdatabase.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>

namespace campotest {
namespace {

// Each test starts from the base fixture's data plus contracts C-50 and C-51, each with one
// charged item of product GER, an equipment exit and one exit line. The two items differ only in
// FATOR (1 and 2), and the tests expect C-51's item total at twice C-50's (200.00 against 100.00).
class PreFaturamentoTelasTest : public CampoTelasTest {
protected:
    void SetUp() override
    {
        CampoTelasTest::SetUp();
        // Contract 50 is updated, not inserted, so this step relies on the base SetUp having
        // created it; contract 51 and both items are inserted here.
        m_db.Execute({
            "UPDATE FATCONTRATOSERVICO SET TIPOFATURAMENTO = 'O', TIPOFRETESAIDA = '3', TIPOFRETEENTRADA = '3', "
            "NUMERO = 'C-50' WHERE PK_CONTRATOSERVICO = 50",
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "QTDEDIAS, FATOR, PRECOUNITARIO, PRUNITARIOREAL, TIPOITEM, COBRAR, NUMEROITEM) VALUES (501, 50, 'GER', 1, "
            "30, 1, 10, 10, 'L', '1', 1)",
            "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, FK_EMPRESAS, "
            "FK_STATUSCONTRATOSERVICO, TIPOCONTRATOSERVICO, TIPOFATURAMENTO, TIPOFRETESAIDA, TIPOFRETEENTRADA) VALUES "
            "(51, 100, 'C-51', 1, 5, 'C', 'O', '3', '3')",
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "QTDEDIAS, FATOR, PRECOUNITARIO, PRUNITARIOREAL, TIPOITEM, COBRAR, NUMEROITEM) VALUES (511, 51, 'GER', 1, "
            "30, 2, 10, 10, 'L', '1', 1)",
            "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, DATASAIDA) VALUES "
            "(800, 1, 50, '2026-03-01')",
            "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, DATASAIDA) VALUES "
            "(801, 1, 51, '2026-03-01')",
        });
        // Called between the two batches so that M1 and M2 exist by the time the exit lines that
        // name them are inserted.
        Equipamento(QStringLiteral("M1"), QStringLiteral("L"));
        Equipamento(QStringLiteral("M2"), QStringLiteral("L"));
        m_db.Execute({
            "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, "
            "QTDECONTROLESAIDA, FK_PRODUTO, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM) VALUES (8001, 800, 'M1', 0, "
            "'GER', 'S', 'S', 501)",
            "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, "
            "QTDECONTROLESAIDA, FK_PRODUTO, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM) VALUES (8002, 801, 'M2', 0, "
            "'GER', 'S', 'S', 511)",
        });
        // Each run gets its own storage folder under the test database's work folder, emptied and
        // recreated, so a pre-invoicing stored by an earlier run cannot make a processing ask the
        // overwrite question or let a read find old work.
        m_pasta = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("prefat-telas"));
        QDir(m_pasta).removeRecursively();
        QDir().mkpath(m_pasta);
    }

    // Every test calls this first. The storage folder is assigned before CreateForm, and the
    // header (billing-type button 3 and the billing date) is filled so that btnProcessarClick
    // passes its header checks.
    void Prepara(TManPreFaturamento& tela)
    {
        tela.PastaArmazenamento = m_pasta;
        tela.CreateForm();
        tela.show();
        tela.rgTipoFaturamento->button(3)->click();
        tela.lbEditDataFaturamento->setDate(QDate(2026, 3, 10));
    }

    // Reads a field as text for comparison. BCD fields are rescaled to two decimals so the text
    // has a fixed form: a total of 60 reads "60.00". Every other type goes through AsString.
    static std::string Campo(TKxClientDataSet* ds, const char* campo)
    {
        TKxField* f = ds->FieldByName(QString::fromLatin1(campo));
        if (f->DataType() == ftBCD)
            return f->AsBCD().Rescaled(2).ToString().toStdString();
        return f->AsString().toStdString();
    }

    // The folder that Prepara gives the screen and that the file checks in the tests look into.
    QString m_pasta;
};

TEST_F(PreFaturamentoTelasTest, ProcessaEEditaUmaLinha)
{
    TManPreFaturamento tela;
    Prepara(tela);
    {
        // The sink has no scripted answers and collects every message box. A count of zero means
        // the processing raised nothing, and the joined texts show what it did raise if the check
        // fails.
        TKxScriptedMessageSink caixas;
        tela.btnProcessarClick();
        EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join('|').toStdString();
    }
    // The item dataset follows the current contract, so its content changes as the contract cursor
    // moves.
    TKxClientDataSet* k = tela.Pre().Contratos();
    TKxClientDataSet* it = tela.Pre().Itens();
    ASSERT_EQ(k->RecordCount(), 2);
    EXPECT_TRUE(tela.BTBAlterar->isEnabled());
    // The contract cursor is put on the first row, C-50, before its fields are read.
    k->First();
    EXPECT_EQ(Campo(k, "NumeroContrato"), "C-50");
    ASSERT_EQ(it->RecordCount(), 1);  // filtered to the contract in hand
    EXPECT_EQ(Campo(it, "TotalItem"), "100.00");

    // quantity 2, 3 to bill each at 10: 6 to bill, 60
    tela.BTBAlterarClick();
    EXPECT_TRUE(tela.gbDados->isEnabled());
    EXPECT_TRUE(tela.BTBGravar->isEnabled());
    EXPECT_FALSE(tela.BTBAlterar->isEnabled());
    // The new quantity goes into the item field and into its edit alike.
    it->FieldByName("Qtde")->SetAsBCD(TKxDecimal(2, 0));
    tela.edtQtde->setText("2,00");
    tela.edtPrecoUnitario->setText("10,00");
    // Each Sai call does what leaving that edit would do. They run in this order because each one
    // works on the value the previous one wrote: the quantity to bill that SaiUnitarioFaturar
    // fills is what SaiTotalFaturar multiplies.
    tela.SaiValorUnitario();
    tela.edtQtdeControleUnitFaturar->setText("3");
    tela.SaiUnitarioFaturar();
    EXPECT_EQ(tela.edtQtdeControleFaturar->text().toStdString(), "6,00");
    tela.SaiTotalFaturar();
    EXPECT_EQ(tela.edtTotalItem->text().toStdString(), "60,00");
    {
        TKxScriptedMessageSink caixas;
        // The save writes the edits back to the line and recomputes the contract: with a single
        // item, the contract total equals the new item total, and the contract is marked "S" in
        // Alterado.
        tela.BTBGravarClick();
        EXPECT_EQ(caixas.Count(), 0);
    }
    // A successful save closes the edit panel again.
    EXPECT_FALSE(tela.gbDados->isEnabled());
    EXPECT_EQ(Campo(it, "TotalItem"), "60.00");
    EXPECT_EQ(Campo(k, "TotalContratoServico"), "60.00");
    EXPECT_EQ(Campo(k, "Alterado"), "S");

    // a zero quantity is refused at the save
    tela.BTBAlterarClick();
    // A second edit with a zero quantity, on top of the line already saved at 60.
    tela.edtQtde->setText("0,00");
    {
        TKxScriptedMessageSink caixas;
        // The refusal shows its message and then throws EKxAbort, leaving the edit open; the
        // cancel that follows drops it, and the line keeps the 60.00 from the earlier save.
        EXPECT_THROW(tela.BTBGravarClick(), EKxAbort);
        EXPECT_EQ(caixas.Texts().join('|').toStdString(), "Quantidade não pode ser zero !!!");
    }
    tela.BTBCancelarClick();
    EXPECT_EQ(Campo(it, "TotalItem"), "60.00");
}

TEST_F(PreFaturamentoTelasTest, GravaELeComAsMesmasMarcasEPerguntaAntesDeProcessar)
{
    {
        TManPreFaturamento tela;
        Prepara(tela);
        // No answers are scripted: nothing is stored yet, so the processing has no question to
        // ask.
        TKxScriptedMessageSink caixas;
        tela.btnProcessarClick();
        TKxClientDataSet* k = tela.Pre().Contratos();
        ASSERT_TRUE(k->Locate("NumeroContrato", "C-51"));
        // Marking the row in the grid also sets Selecionado to "1" in the contract dataset; that
        // mark is what the store writes.
        tela.KXDBGContrato->SetRowSelected(true);
        EXPECT_EQ(Campo(k, "Selecionado"), "1");
        tela.btnGravarClick();
        EXPECT_EQ(caixas.Texts().join('|').toStdString(), "Gravação Finalizada.");
    }
    // The inner scope has already destroyed the first screen, so the file is checked, and then
    // read, without that screen.
    EXPECT_TRUE(QFile::exists(QDir(m_pasta).filePath("CDSPreFaturamentoEmp1.xml")));

    TManPreFaturamento lida;
    Prepara(lida);
    // The date is moved off the processing date so that the check after the read shows the stored
    // date coming back.
    lida.lbEditDataFaturamento->setDate(QDate(2026, 1, 1));
    lida.btnLerClick();
    EXPECT_EQ(lida.lbEditDataFaturamento->date(), QDate(2026, 3, 10));
    TKxClientDataSet* k = lida.Pre().Contratos();
    ASSERT_EQ(k->RecordCount(), 2);
    // The grid selection is rebuilt from the stored marks: only C-51 comes back selected.
    EXPECT_EQ(lida.KXDBGContrato->SelectedCount(), 1);
    ASSERT_TRUE(k->Locate("NumeroContrato", "C-51"));
    EXPECT_TRUE(lida.KXDBGContrato->GetRowSelected());
    // After the Locate the item dataset follows C-51, whose item has factor 2.
    EXPECT_EQ(Campo(lida.Pre().Itens(), "TotalItem"), "200.00");
    ASSERT_TRUE(k->Locate("NumeroContrato", "C-50"));
    EXPECT_FALSE(lida.KXDBGContrato->GetRowSelected());
    EXPECT_TRUE(lida.BTBIncluir->isEnabled());

    // a processing asks first; No keeps the stored work
    {
        // Answering No to the overwrite question aborts the processing with EKxAbort, and the
        // stored file stays in place.
        TKxScriptedMessageSink caixas({IDNO});
        EXPECT_THROW(lida.btnProcessarClick(), EKxAbort);
        ASSERT_EQ(caixas.Count(), 1);
        EXPECT_TRUE(caixas.Texts().first().startsWith("Existe Pre-Faturamento armazenado"));
    }
    EXPECT_TRUE(QFile::exists(QDir(m_pasta).filePath("CDSPreFaturamentoEmp1.xml")));
    {
        // Answering Yes deletes both stored files, the pre-invoicing and the summary, and
        // processes again: both contracts come back, with no marks.
        TKxScriptedMessageSink caixas({IDYES});
        lida.btnProcessarClick();
        EXPECT_EQ(caixas.Count(), 1);
    }
    EXPECT_FALSE(QFile::exists(QDir(m_pasta).filePath("CDSPreFaturamentoEmp1.xml")));
    EXPECT_FALSE(QFile::exists(QDir(m_pasta).filePath("CDSResumoEmp1.xml")));
    EXPECT_EQ(lida.Pre().Contratos()->RecordCount(), 2);
    EXPECT_EQ(lida.KXDBGContrato->SelectedCount(), 0);

    // nothing stored: reading says so
    TKxScriptedMessageSink caixas;
    // The sink declared just above stays in scope around the read, so the message is caught and no
    // box opens.
    EXPECT_EQ(MensagemDe([&] { lida.btnLerClick(); }).toStdString(), "-Nao existe pre-faturamento armazenada.");
}

TEST_F(PreFaturamentoTelasTest, ValidaOCabecalhoEMarcaTodos)
{
    TManPreFaturamento tela;
    Prepara(tela);
    // With billing-type button 0 the period day is required; once it is cleared, the processing
    // aborts on the header check.
    tela.rgTipoFaturamento->button(0)->click();
    tela.lbEditDiaFaturamento->clear();
    {
        TKxScriptedMessageSink caixas;
        EXPECT_THROW(tela.btnProcessarClick(), EKxAbort);
        EXPECT_EQ(caixas.Texts().join('|').toStdString(), "Informe o dia do Período !!!");
    }
    // Back on button 3, the empty day no longer stops the processing.
    tela.rgTipoFaturamento->button(3)->click();
    TKxScriptedMessageSink caixas;
    tela.btnProcessarClick();
    // The button toggles. The first click marks every row and relabels itself to unmark; the
    // second clears them and relabels itself back.
    tela.btnMarcarTodosClick();
    EXPECT_EQ(tela.btnMarcarTodos->text().toStdString(), "&Desmarcar Todos");
    EXPECT_EQ(tela.KXDBGContrato->SelectedCount(), 2);
    TKxClientDataSet* k = tela.Pre().Contratos();
    // Each row is checked for its Selecionado mark, not only the grid's count.
    for (k->First(); !k->Eof(); k->Next())
        EXPECT_EQ(Campo(k, "Selecionado"), "1");
    tela.btnMarcarTodosClick();
    EXPECT_EQ(tela.KXDBGContrato->SelectedCount(), 0);
    EXPECT_EQ(tela.btnMarcarTodos->text().toStdString(), "&Marcar todos");
}


TEST_F(PreFaturamentoTelasTest, GeraPedidosDosContratosMarcados)
{
    TManPreFaturamento tela;
    Prepara(tela);
    // without the right to issue notes the screen bills into orders
    EXPECT_FALSE(tela.btnGerarPedido->isHidden());
    EXPECT_TRUE(tela.btnGerarNota->isHidden());
    {
        TKxScriptedMessageSink caixas;
        // Before any processing there is no dataset to bill, so the screen reports that there is
        // no order to generate.
        tela.btnGerarPedidoClick();
        EXPECT_EQ(caixas.Texts().join('|').toStdString(), "Não existe pedido para ser gerado.");
    }
    TKxScriptedMessageSink caixas;
    tela.btnProcessarClick();
    // Processed but with nothing marked: it asks for contracts.
    tela.btnGerarPedidoClick();
    EXPECT_EQ(caixas.Texts().join('|').toStdString(), "Selecione os contratos.");
    tela.btnMarcarTodosClick();
    // With both contracts marked, one order is created per contract and the billed contracts leave
    // the dataset. Both exit lines get the billing date set in Prepara as their last billing date.
    tela.btnGerarPedidoClick();
    EXPECT_EQ(tela.Pre().Contratos()->RecordCount(), 0);
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FATPEDIDO WHERE FK_CONTRATOSERVICO IN (50, 51)")).toStdString(),
              "2");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANSAIDAEQUIPAMENTOITEM WHERE DATAULTIMOFATURAMENTO = "
                                   "'2026-03-10'"))
                  .toStdString(),
              "2");
}

TEST_F(PreFaturamentoTelasTest, BotoesDeImpressaoImprimemOsContratosMarcados)
{
    TManPreFaturamento tela;
    Prepara(tela);
    // All four print buttons are visible; the object name in the message says which one failed.
    for (QPushButton* b : {tela.btnSintetico, tela.btnResumo, tela.btnSinteticoAtual, tela.btnResumoAtual})
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
    EXPECT_EQ(tela.btnResumoAtual->toolTip().toStdString(), "Imprime o pre-faturamento corrente.");
    {
        TKxScriptedMessageSink caixas;
        // Before processing, the summary and the current-contract synthetic list both refuse in
        // the same words.
        tela.btnResumo->click();
        tela.btnSinteticoAtual->click();
        EXPECT_EQ(caixas.Texts().join('|').toStdString(),
                  "Não existe contrato para imprimir|Não existe contrato para imprimir");
    }
    {
        TKxScriptedMessageSink caixas;
        tela.btnProcessarClick();
        // Processed but with nothing marked, the synthetic list of marked contracts asks for a
        // selection.
        tela.btnSintetico->click();
        EXPECT_EQ(caixas.Texts().join('|').toStdString(), "Selecione os contratos.");
    }
    // C-51 marked in the grid; C-50, the first row, not
    TKxClientDataSet* k = tela.Pre().Contratos();
    ASSERT_TRUE(k->Locate(QStringLiteral("NumeroContrato"), QStringLiteral("C-51")));
    tela.KXDBGContrato->SetRowSelected(true);
    EXPECT_EQ(Campo(k, "Selecionado"), "1");
    // The cursor goes back to C-50 so that the current contract differs from the marked one. RecNo
    // still being 1 after the previews shows that printing the marked set puts the cursor back.
    k->First();

    // the summary with its preview: a file of its own each time, which the
    // preview deletes
    QStringList previews;
    QStringList textos;
    // MostraPreview is a static hook. The old value is kept and put back after the prints so that
    // later tests get it unchanged. The replacement keeps the path and the text, then deletes the
    // file, as the preview does.
    const auto anterior = TManPreFaturamento::MostraPreview;
    TManPreFaturamento::MostraPreview = [&](const QString& arquivo) {
        previews << arquivo;
        QFile f(arquivo);
        textos << (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString());
        f.close();
        QFile::remove(arquivo);
    };
    {
        // Two Yes answers, one for each click's preview question.
        TKxScriptedMessageSink caixas({IDYES, IDYES});
        tela.btnResumo->click();
        tela.btnResumo->click();
        EXPECT_EQ(caixas.Texts().join('|').toStdString(),
                  "Deseja visualizar o preview?|Deseja visualizar o preview?");
    }
    TManPreFaturamento::MostraPreview = anterior;
    ASSERT_EQ(previews.size(), 2);
    // Each print writes a file of its own, under a name other than the fixed PreFatTemp.txt, yet
    // both runs produce the same text.
    EXPECT_NE(previews.at(0), previews.at(1));
    EXPECT_NE(QFileInfo(previews.at(0)).fileName(), QStringLiteral("PreFatTemp.txt"));
    EXPECT_TRUE(textos.at(0).contains(QStringLiteral("Contrato: C-51")));
    EXPECT_FALSE(textos.at(0).contains(QStringLiteral("C-50")));
    EXPECT_EQ(textos.at(0), textos.at(1));
    // A print that ends in the preview leaves the printer's file name empty.
    EXPECT_TRUE(tela.Impressora().FileName.isEmpty());
    EXPECT_EQ(k->RecNo(), 1);

    // the synthetic list of the marked contracts, then of the contract in
    // hand, on a printer that is a file of the test's folder
    const QString saida = QDir(m_pasta).filePath(QStringLiteral("impressora.prn"));
    // Empties the output file, installs a ModalRunner that adds that file as a printer, selects it
    // and returns true as the dialog's OK would, clicks, removes the runner, and returns what was
    // printed into the file.
    const auto imprime = [&](QPushButton* botao) {
        QFile arquivo(saida);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.close();
        TDlgSelPrinter::ModalRunner = [&](QComboBox* impressora, QComboBox*) {
            impressora->addItem(saida);
            impressora->setCurrentIndex(impressora->count() - 1);
            return true;
        };
        TKxScriptedMessageSink caixas;
        botao->click();
        TDlgSelPrinter::ModalRunner = nullptr;
        EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join('|').toStdString();
        QFile lido(saida);
        return lido.open(QIODevice::ReadOnly) ? QString::fromLatin1(lido.readAll()) : QString();
    };
    const QString marcados = imprime(tela.btnSintetico);
    // Only C-51 is marked, so C-50 must not appear in the list of marked contracts; the
    // current-contract print below reverses this.
    EXPECT_TRUE(marcados.contains(QStringLiteral("   C-51")));
    EXPECT_FALSE(marcados.contains(QStringLiteral("C-50")));
    const QString atual = imprime(tela.btnSinteticoAtual);
    EXPECT_TRUE(atual.contains(QStringLiteral("   C-50")));
    EXPECT_FALSE(atual.contains(QStringLiteral("C-51")));

    // a printer dialog closed without printing prints nothing
    TDlgSelPrinter::ModalRunner = [](QComboBox*, QComboBox*) { return false; };
    {
        TKxScriptedMessageSink caixas({IDNO});
        QFile::remove(saida);
        tela.btnResumoAtual->click();
        EXPECT_EQ(caixas.Texts().join('|').toStdString(), "Deseja visualizar o preview?");
        EXPECT_FALSE(QFile::exists(saida));
    }
    // The runner is cleared so that no later test inherits it.
    TDlgSelPrinter::ModalRunner = nullptr;
}

} // namespace
} // namespace campotest
