// The contract billing wizard offscreen: a simulation lists the notes and
// turns them into forecast titles, a real run saves them, the letters are
// checked before the run; and the check list of the notes as text.
#include "../faturamento_fixture.h"

#include "frmcontratogerarnotafiscal.h"
#include "frmdesativarcobrancaitens.h"
#include "frmrelatoriofaturamentocontrato.h"
#include "relatorioconferencianotasgeradasprinthandle.h"

#include "configuracaoinicial.h"
#include "kxmessagesink.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace contratostest {
namespace {

class FaturamentoTelaTest : public FaturamentoContratoTest {
protected:
    void SetUp() override
    {
        FaturamentoContratoTest::SetUp();
        SemConfiguracaoInicial(m_db);
        // The appropriation row 77 is inserted before FINPREFERENCIA.FK_APROPFINAN_CREC is set to
        // it, so the preference always names a row that exists.
        m_db.Execute({"INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (77, 'RECEITA CONTRATOS')",
                      "UPDATE FINPREFERENCIA SET FK_APROPFINAN_CREC = 77"});
    }
};

// Two approved contracts give two clients and two notes in simulation, with nothing saved to
// PEDIDONOTA. The forecast button writes FINCREC titles with FK_TIPODOC 200. Unchecking the
// simulation and stepping back and forward then saves both notes.
TEST_F(FaturamentoTelaTest, SimulationListsNotesAndMakesForecastThenARealRunSaves)
{
    Aprovado(100, QStringLiteral("C-1"));
    Aprovado(101, QStringLiteral("C-2"));
    TKxScriptedMessageSink mensagens;
    TfrmContratoGerarNotaFiscal tela;
    tela.CreateForm();
    tela.show();
    // The one millisecond wait runs the event loop, so work queued by show() has finished before
    // anything is asserted.
    QTest::qWait(1);
    EXPECT_EQ(mensagens.Texts(), QStringList{TfrmContratoGerarNotaFiscal::MsgCotacao});
    // Billing up to 15/02/2024 gives each contract a note that falls due on 10/02/2024, as row 0
    // of the grid shows.
    tela.edtGerarAte->setDate(D("15/02/2024"));
    ASSERT_TRUE(tela.chkSimulacao->isChecked());
    EXPECT_TRUE(tela.btnGerarPrevisao->isEnabled());
    tela.btnNext->click();
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsClientes);
    EXPECT_EQ(tela.lblClientes->text(), QStringLiteral("2 cliente(s)"));
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsNotas);
    EXPECT_EQ(tela.lblNotas->text(), QStringLiteral("2 Notas Geradas."));
    ASSERT_EQ(tela.grdNotas->rowCount(), 2);
    // Row 0 is client 101, CLIENTE DOIS, ahead of CLIENTE UM, which matches alphabetical order of
    // the names.
    EXPECT_EQ(tela.grdNotas->item(0, 0)->text(), QStringLiteral("CLIENTE DOIS"));
    EXPECT_EQ(tela.grdNotas->item(0, 1)->text(), QStringLiteral("100,00"));
    EXPECT_EQ(tela.grdNotas->item(0, 2)->text(), QStringLiteral("10/02/2024"));
    // The simulation lists notes in the grid only; the PEDIDONOTA count stays at zero.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA")), QStringLiteral("0"));

    // This replaces the date prompt. Returning true lets the forecast go on with 31/03/2024. The
    // expected result is one title per client falling due on 10/03/2024. Texto joins columns with
    // a space and rows with '|'.
    tela.PedeDataPrevisao = [](QDate& data) {
        data = D("31/03/2024");
        return true;
    };
    tela.btnGerarPrevisao->click();
    EXPECT_EQ(mensagens.Texts().constLast(), QStringLiteral("Títulos gerados com sucesso."));
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CLIFOR, DTVENCIMENTO FROM FINCREC WHERE FK_TIPODOC = 200 ORDER BY 1")),
              QStringLiteral("100 2024-03-10|101 2024-03-10"));

    // Back and forward without the simulation: the notes are saved.
    tela.chkSimulacao->setChecked(false);
    // The forecast button only applies to a simulation, so clearing the check box disables it.
    EXPECT_FALSE(tela.btnGerarPrevisao->isEnabled());
    // Back to the client page and Next again runs the generation once more, now as a real run, and
    // the two notes are written to PEDIDONOTA.
    tela.btnBack->click();
    tela.btnNext->click();
    EXPECT_EQ(tela.lblNotas->text(), QStringLiteral("2 Notas Geradas."));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA")), QStringLiteral("2"));
}

// The test checks three things: an initial letter after the final letter keeps the wizard on the
// client page, empty letters are accepted, and only the marked contract gets a charge row.
TEST_F(FaturamentoTelaTest, OnlyMarkedContractsAndLettersInOrder)
{
    // The id of c1 is kept so the single remaining CONTRATOITEMCOBRANCA row can be matched to its
    // contract.
    const qint64 c1 = Aprovado(100, QStringLiteral("C-1"));
    Aprovado(101, QStringLiteral("C-2"));
    TKxScriptedMessageSink mensagens;
    TfrmContratoGerarNotaFiscal tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    tela.edtGerarAte->setDate(D("15/02/2024"));
    tela.chkSimulacao->setChecked(false);
    tela.btnNext->click();
    // Turning off the all-clients option is what makes per-row marking count.
    tela.chkTodosClientes->setChecked(false);
    ASSERT_EQ(tela.grdClientes->rowCount(), 2);
    // CLIENTE DOIS first, CLIENTE UM (contract C-1) second.
    tela.MarcaLinha(1, true);
    // A marked row shows "SIM" in column 0.
    EXPECT_EQ(tela.grdClientes->item(1, 0)->text(), QStringLiteral("SIM"));
    tela.edtLetraInicial->setText(QStringLiteral("M"));
    tela.edtLetraFinal->setText(QStringLiteral("C"));
    tela.btnNext->click();
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsClientes);
    // With M as the initial letter and C as the final one, the page does not change and MsgLetras
    // is the last message shown.
    EXPECT_EQ(mensagens.Texts().constLast(), TfrmContratoGerarNotaFiscal::MsgLetras);
    tela.edtLetraInicial->clear();
    tela.edtLetraFinal->clear();
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsNotas);
    // The query returns exactly c1, so a single charge row exists and it belongs to the marked
    // contract.
    EXPECT_EQ(Texto(QStringLiteral("SELECT CI.FK_CONTRATO FROM CONTRATOITEMCOBRANCA CB JOIN CONTRATOITEM CI ON "
                                   "CI.PK_CONTRATOITEM = CB.FK_ITEMCOBRANCA")),
              QString::number(c1));
}

// Both contracts are billed, and then c2 is moved to company 2. Only the C-1 charge is offered for
// deletion. Pressing Next with nothing selected deletes nothing. After selecting all rows, only
// c2's charge row is left.
TEST_F(FaturamentoTelaTest, DeactivationRemovesTheSelectedChargesOfTheCompanyOnly)
{
    const qint64 c1 = Aprovado(100, QStringLiteral("C-1"));
    const qint64 c2 = Aprovado(101, QStringLiteral("C-2"));
    Fatura(D("15/02/2024"));
    // The second contract now belongs to another company: its charge is not offered.
    m_db.Execute({QStringLiteral("UPDATE CONTRATO SET FK_EMPRESA = 2 WHERE PK_CONTRATO = %1").arg(c2)});
    TKxScriptedMessageSink mensagens;
    TfrmDesativarCobrancaItens tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    // The year combo ends at the year after the connection's current date.
    EXPECT_EQ(tela.cbAno->itemText(tela.cbAno->count() - 1),
              QString::number(GetDefaultConnection()->DATE().year() + 1));
    // Pressing Next before a month and year are chosen keeps the wizard on tsBegin and shows
    // MsgMesAno.
    tela.btnNext->click();
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);
    EXPECT_EQ(mensagens.Texts().constLast(), TfrmDesativarCobrancaItens::MsgMesAno);
    tela.cbMes->setCurrentIndex(1);
    tela.cbAno->setCurrentText(QStringLiteral("2024"));
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsSelecao);
    // Only one row is offered, because c2 now belongs to another company.
    ASSERT_EQ(tela.grdCobrancas->rowCount(), 1);
    EXPECT_EQ(tela.grdCobrancas->item(0, 1)->text(), QStringLiteral("C-1"));
    // Nothing selected: nothing is deleted, and the user is told.
    const QString antes = Texto(QStringLiteral("SELECT COUNT(*) FROM CONTRATOITEMCOBRANCA"));
    tela.btnNext->click();
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsSelecao);
    EXPECT_EQ(mensagens.Texts().constLast(), TfrmDesativarCobrancaItens::MsgNenhumaSelecionada);
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM CONTRATOITEMCOBRANCA")), antes);
    // btnTodas selects every offered row, so this Next deletes the C-1 charge and ends on
    // tsProcesso.
    tela.btnTodas->click();
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsProcesso);
    EXPECT_EQ(tela.lblProcesso->text(), TfrmDesativarCobrancaItens::MsgConcluido);
    EXPECT_EQ(Texto(QStringLiteral("SELECT CI.FK_CONTRATO FROM CONTRATOITEMCOBRANCA CB JOIN CONTRATOITEM CI ON "
                                   "CI.PK_CONTRATOITEM = CB.FK_ITEMCOBRANCA")),
              QString::number(c2));
    // The item is due again in February, and February bills it again.
    EXPECT_EQ(Texto(QStringLiteral("SELECT DATAPROXIMACOBRANCA FROM CONTRATOITEM WHERE FK_CONTRATO = %1").arg(c1)),
              QStringLiteral("2024-02-10"));
    // Billing February again yields one note. Only c1 lost its charge, while c2 still has its
    // February charge.
    EXPECT_EQ(Fatura(D("15/02/2024")).size(), 1);
}

// Client 101's name contains a slash and accents. It is also set up to receive the summary e-mail.
// The PDF run writes one file per client, named "code - name".
TEST_F(FaturamentoTelaTest, SummaryPdfPerClientAndMailLog)
{
    Aprovado(100, QStringLiteral("C-1"));
    Aprovado(101, QStringLiteral("C-2"));
    Fatura(D("15/02/2024"));
    m_db.Execute({"UPDATE ALLCLIFOR SET NOME = 'JOSÉ/MARIA SERVIÇOS' WHERE PK_CLIFOR = 101",
                  "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, RECEBEEMAILRESUMOFAT) VALUES (101, '1')"});
    TKxScriptedMessageSink mensagens;
    TFrmRelatorioFaturamentoContrato tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    // With all clients checked by default, the client combo is disabled.
    EXPECT_TRUE(tela.chkTodos->isChecked());
    EXPECT_FALSE(tela.cbCliente->isEnabled());
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsRelatorio);
    int perguntas = 0;
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // These lambdas replace the folder prompt and the folder opening. The counter shows how many
    // times a folder was asked for.
    tela.PedePasta = [&] {
        ++perguntas;
        return pasta.path();
    };
    QString aberta;
    tela.AbrePasta = [&](const QString& p) { aberta = p; };
    // A letter that matches nobody: no folder is asked.
    tela.edtLetraInicial->setText(QStringLiteral("Z"));
    tela.btnVisualizar->click();
    EXPECT_EQ(perguntas, 0);
    EXPECT_EQ(mensagens.Texts().constLast(), TFrmRelatorioFaturamentoContrato::MsgPasta);
    tela.edtLetraInicial->clear();
    tela.btnVisualizar->click();
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(aberta, pasta.path());
    EXPECT_EQ(mensagens.Texts().constLast(), TFrmRelatorioFaturamentoContrato::MsgConcluido);
    QStringList arquivos = QDir(pasta.path()).entryList(QDir::Files, QDir::Name);
    // "JOSÉ/MARIA SERVIÇOS" becomes "JOSEMARIA SERVICOS" in the file name: the slash is dropped
    // and the accents are removed.
    EXPECT_EQ(arquivos, QStringList({QStringLiteral("100 - CLIENTE UM.pdf"),
                                     QStringLiteral("101 - JOSEMARIA SERVICOS.pdf")}));
    // The configured client has no e-mail: the log says so and no file is left behind.
    m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1'").arg(pasta.path())});
    GetConfigGeral()->Load();
    // The log group stays hidden until an e-mail run fills it.
    EXPECT_FALSE(tela.grpLog->isVisibleTo(&tela));
    tela.btnEmail->click();
    EXPECT_TRUE(tela.grpLog->isVisibleTo(&tela));
    EXPECT_TRUE(tela.memLog->toPlainText().startsWith(
        QStringLiteral("E-mail não enviado!, Endereço de e-mail não definido para: 101")))
        << tela.memLog->toPlainText().toStdString();
    arquivos = QDir(pasta.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(arquivos.size(), 2) << arquivos.join(u';').toStdString();
}

TEST(ConferenciaNotasGeradas, CheckListAsText)
{
    TNotasGeradas notas;
    // 1234567 / 100 gives 12345,67, which prints as "12.345,67" with a dot for thousands and a
    // comma for decimals.
    notas.append({QStringLiteral("CLIENTE DOIS LTDA"), 2, 101, TKxDecimal::FromInt(1234567) / TKxDecimal::FromInt(100),
                  QDate(2024, 2, 10), 0});
    notas.append({QStringLiteral("CLIENTE UM"), 1, 100, TKxDecimal::FromInt(100), QDate(2024, 2, 29), 0});
    TRelatorioConferenciaNotasGeradasPrintHandle relatorio(notas);
    relatorio.Empresa = QStringLiteral("KOVA SISTEMAS LTDA");
    relatorio.Data = QDate(2024, 2, 15);
    // Paginas returns one string per printed page.
    const QStringList paginas = relatorio.Paginas();
    ASSERT_EQ(paginas.size(), 1);
    // Each rule is a four-space margin followed by 120 underscores.
    const QString regua = QString(4, QLatin1Char(' ')) + QString(120, QLatin1Char('_'));
    // Values are right-aligned in ten columns. The total is 12.345,67 + 100,00 = 12.445,67,
    // written as " 12.445,67". The closing underscores are 120 − 51 − 7 − 3 − 10 = 49, so the
    // total line is as wide as a rule.
    const QString esperado =
        QStringLiteral("\n\n") + regua + QLatin1Char('\n') +
        QStringLiteral("    EMPRESA: KOVA SISTEMAS LTDA") + QString(21, QLatin1Char(' ')) +
        QStringLiteral("DATA: 15/02/2024") + QString(38, QLatin1Char(' ')) + QStringLiteral("Folha.: 0001\n\n") +
        QStringLiteral("    CONFERENCIA DE NOTAS GERADAS\n") + regua + QStringLiteral("\n\n") + regua +
        QStringLiteral("\n    Razao Social                                                        valor         "
                       "Vencimento\n") +
        regua + QStringLiteral("\n\n") +
        QStringLiteral("    CLIENTE DOIS LTDA                                             12.345,67         10/02/2024\n") +
        QStringLiteral("    CLIENTE UM                                                       100,00         29/02/2024\n") +
        QString(4, QLatin1Char(' ')) + QString(51, QLatin1Char('_')) + QStringLiteral("Total.:___ 12.445,67") +
        QString(120 - 51 - 7 - 3 - 10, QLatin1Char('_')) + QLatin1Char('\n') + regua;
    EXPECT_EQ(paginas[0].toStdString(), esperado.toStdString());
}

TEST(ConferenciaNotasGeradas, ANewPageFromLine57WithItsNumber)
{
    TNotasGeradas notas;
    // The names are zero-padded to two digits, CLIENTE 00 to CLIENTE 45, each with a value of 1.
    for (int i = 0; i < 46; ++i)
        notas.append({QStringLiteral("CLIENTE %1").arg(i, 2, 10, QLatin1Char('0')), i, i, TKxDecimal::FromInt(1),
                      QDate(2024, 2, 10), 0});
    TRelatorioConferenciaNotasGeradasPrintHandle relatorio(notas);
    relatorio.Empresa = QStringLiteral("KOVA");
    relatorio.Data = QDate(2024, 2, 15);
    const QStringList paginas = relatorio.Paginas();
    ASSERT_EQ(paginas.size(), 2);
    // Lines 12 to 56 on the first page: 45 clients; the 46th opens page 2 at line 12.
    const QStringList primeira = paginas[0].split(QLatin1Char('\n'));
    // Splitting on '\n' gives 57 entries, numbered 0 to 56. Entry 56 is CLIENTE 44, the 45th note,
    // so the first page ends without a total.
    EXPECT_EQ(primeira.size(), 57);
    EXPECT_TRUE(primeira[56].startsWith(QStringLiteral("    CLIENTE 44"))) << primeira[56].toStdString();
    const QStringList segunda = paginas[1].split(QLatin1Char('\n'));
    // Entry 3 is the header line, after two blank lines and a rule, and it carries the page number
    // padded to four digits.
    EXPECT_TRUE(segunda[3].endsWith(QStringLiteral("Folha.: 0002")));
    EXPECT_TRUE(segunda[12].startsWith(QStringLiteral("    CLIENTE 45")));
    // The total follows the last client on the last page and sums all 46 notes: 46,00, padded to
    // ten columns.
    EXPECT_TRUE(segunda[13].contains(QStringLiteral("Total.:___     46,00"))) << segunda[13].toStdString();
}

} // namespace
} // namespace contratostest
