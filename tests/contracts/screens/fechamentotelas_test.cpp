// The screens of the monthly closing and of the index adjustment, offscreen:
// the working-hour register, the closing wizard from its filters to the
// billing row, and the two adjustment wizards' own rules.
#include "../contratos_fixture.h"

#include "contratofechamentohandle.h"
#include "contratomanutencaoreajustehandle.h"
#include "frmcontratocancelarreajuste.h"
#include "frmcontratofechamento.h"
#include "frmcontratofretes.h"
#include "contratofretes.h"
#include "erpinfo.h"
#include "frmcontratoreajustecalcular.h"
#include "frmquadrohorario.h"
#include "frmreajustacomissaonnf.h"
#include "quadrohorario.h"

#include "configuracaoinicial.h"
#include "dcmetamanager.h"
#include "formlauncher.h"
#include "frmshowerros.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QFileInfo>
#include <QTableWidget>

namespace contratostest {
namespace {

// Fixture for the closing and adjustment screens. Each test gets the contracts database with no
// initial configuration. The grids get no dictionary manager. The meta manager uses the test
// database's connection, so the screens read exactly the rows the tests insert.
class FechamentoTelasTest : public ContratosTest {
protected:
    // The base SetUp runs first because m_db, which every later step configures, belongs to it.
    void SetUp() override
    {
        ContratosTest::SetUp();
        SemConfiguracaoInicial(m_db);
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    // Both modal hooks are set back to null here, so a runner installed by one test cannot answer
    // the dialogs of the next one.
    void TearDown() override
    {
        KxSetModalRunner(nullptr);
        TfrmShowErros::ModalRunner() = nullptr;
    }

    // Presses one navigator button and returns every complaint it produced. First come the
    // third-column texts of each row of any error-list dialog, which is then cancelled. Next comes
    // the message of an EKxError. Last come the texts that went through the scripted sink. An
    // EKxAbort is swallowed and adds nothing, so an empty list means the click went through
    // quietly.
    static QStringList Clica(TKxToolNavigator* navegador, int botao)
    {
        QStringList erros;
        // The runner captures the local list by reference, which is why it is reset to null before
        // the function returns.
        TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialogo) {
            for (int i = 0; i < dialogo->LV->topLevelItemCount(); ++i)
                erros << dialogo->LV->topLevelItem(i)->text(2);
            dialogo->btCancelarClick();
            return dialogo->result();
        };
        // The sink answers IDYES to the first question the click asks. Its texts are appended
        // after the dialog rows and the exception message.
        TKxScriptedMessageSink sink({IDYES});
        try {
            navegador->ButtonClick(static_cast<TKxNavigatorButton>(botao));
        } catch (const EKxAbort&) {
        } catch (const EKxError& e) {
            erros << e.Message();
        }
        TfrmShowErros::ModalRunner() = nullptr;
        return erros + sink.Texts();
    }
};

// PeriodoPadrao gives the whole previous calendar month. From 10/03/2024 that is 01/02 to 29/02, a
// leap February. The same day in 2023 ends on 28/02, and 01/01/2025 wraps back to December 2024.
TEST(FechamentoTelaPeriodo, MesAnteriorEPeriodosComDoisPontos)
{
    const struct {
        const char* hoje;
        const char* inicio;
        const char* fim;
    } casos[] = {{"10/03/2024", "01/02/2024", "29/02/2024"},
                 {"10/03/2023", "01/02/2023", "28/02/2023"},
                 {"01/01/2025", "01/12/2024", "31/12/2024"}};
    for (const auto& c : casos) {
        QDate inicio, fim;
        TFrmContratoFechamento::PeriodoPadrao(D(c.hoje), inicio, fim);
        EXPECT_EQ(inicio, D(c.inicio)) << c.hoje;
        EXPECT_EQ(fim, D(c.fim)) << c.hoje;
    }
    // The colon goes after the second digit of each side of the dash: "0800-1800" becomes
    // "08:00-18:00". A lone dash has no digits and comes back unchanged.
    EXPECT_EQ(TFrmContratoFechamento::PeriodoComDoisPontos(QStringLiteral("0800-1800")), "08:00-18:00");
    EXPECT_EQ(TFrmContratoFechamento::PeriodoComDoisPontos(QStringLiteral("-")), "-");
}

// The data panel is disabled while browsing, enabled by Novo and disabled again once Gravar
// succeeds. The hours are stored as the four-digit strings typed, and Perc1 is stored with four
// decimals.
TEST_F(FechamentoTelasTest, QuadroDeHorarioGravado)
{
    TFrmQuadroHorario tela;
    tela.CreateForm();
    tela.show();
    EXPECT_FALSE(tela.pnlDados->isEnabled());
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    EXPECT_TRUE(tela.pnlDados->isEnabled());
    tela.Quadro()->SetFieldAsString(TQuadrohorario::Descricao, QStringLiteral("COMERCIAL"));
    tela.Quadro()->SetFieldAsString(TQuadrohorario::Horainicio, QStringLiteral("0800"));
    tela.Quadro()->SetFieldAsString(TQuadrohorario::Horafim, QStringLiteral("1800"));
    tela.Quadro()->SetFieldAsString(TQuadrohorario::De1, QStringLiteral("1800"));
    tela.Quadro()->SetFieldAsString(TQuadrohorario::Ate1, QStringLiteral("2200"));
    tela.Quadro()->SetFieldDecimal(TQuadrohorario::Perc1, 50.0);
    // Joining the messages into one std::string makes a failed save print every message, rather
    // than only the list sizes.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbGravar).join(QLatin1Char('|')).toStdString(), "");
    EXPECT_FALSE(tela.pnlDados->isEnabled());
    EXPECT_EQ(Texto("SELECT DESCRICAO, HORAINICIO, HORAFIM, DE1, ATE1, PERC1 FROM QUADROHORARIO"),
              "COMERCIAL 0800 1800 1800 2200 50.0000");
    EXPECT_EQ(TFrmQuadroHorario::SQLPesquisa(), "Select pk_quadrohorario as ID, descricao from quadrohorario");
}

// Data for the closing test: timetable 1 with normal hours 0800 to 1800, a default billing address
// for client 100, and the contract in status 8 with items billed by period 5. There are two
// January 2024 service entries. The first spans 08:00 to 12:00 with no totals; the second already
// holds 999 total and 60 normal minutes.
TEST_F(FechamentoTelasTest, FechamentoDoFiltroAoFaturamento)
{
    m_db.Execute({
        "INSERT INTO QUADROHORARIO (PK_QUADROHORARIO, DESCRICAO, HORAINICIO, HORAFIM, PERCFDS) "
        "VALUES (1, 'COMERCIAL', '0800', '1800', 100)",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, FATURAMENTO) VALUES (500, 100, '1', '1')",
    });
    const qint64 contrato = NovoContrato(100, QStringLiteral("F-1"));
    m_db.Execute({
        QStringLiteral("UPDATE CONTRATO SET FK_QUADROHORARIO = 1, FK_CONTRATOSTATUS = 8 WHERE PK_CONTRATO = %1")
            .arg(contrato),
        QStringLiteral("UPDATE CONTRATOITEM SET FK_PERIODOCOBRANCA = 5, QUANTIDADE = 10 WHERE FK_CONTRATO = %1")
            .arg(contrato),
        QStringLiteral("INSERT INTO OSTI (PK_OSTI, FK_CONTRATO, DTHORAINICIO, DTHORAFIM) VALUES "
                       "(1, %1, '2024-01-08 08:00:00', '2024-01-08 12:00:00')")
            .arg(contrato),
        QStringLiteral("INSERT INTO OSTI (PK_OSTI, FK_CONTRATO, DTHORAINICIO, DTHORAFIM, HORASTOTAIS, HORASNORMAIS) "
                       "VALUES (2, %1, '2024-01-09 08:00:00', '2024-01-09 09:00:00', 999, 60)")
            .arg(contrato),
    });

    TFrmContratoFechamento tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);  // the pages' work waits for the activation
    TKxClientDataSet* parametros = tela.Parametros();
    // The filter covers January 2024, so both service entries fall inside it.
    parametros->FieldByName(QStringLiteral("DataInicial"))->SetValue(D("01/01/2024"));
    parametros->FieldByName(QStringLiteral("DataFim"))->SetValue(D("31/01/2024"));
    // Next runs the filter and moves the wizard to the process page, where the one matching
    // contract is listed.
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsProcesso);
    ASSERT_EQ(tela.Contratos()->RecordCount(), 1);

    // Clicking the contract loads its timetable and its service entries. The label shows the
    // timetable's HORAINICIO-HORAFIM pair with colons.
    tela.ContratoClick();
    EXPECT_EQ(tela.lblNormal->text(), "08:00-18:00");
    ASSERT_EQ(tela.OS()->RecordCount(), 2);
    // The first entry is computed when clicked; the second keeps what it had.
    tela.OS()->First();
    tela.OSClick();
    // 0359 is hours and minutes for the 239 normal minutes computed for the first entry: 3 h 59.
    EXPECT_EQ(parametros->FieldByName(QStringLiteral("HorasNormais"))->AsString(), "0359");
    tela.OS()->SetRecNo(2);
    tela.OSClick();
    // Only the first entry was written, as 240 total and 239 normal minutes. The second keeps 999
    // and 60 even after being clicked.
    EXPECT_EQ(Texto("SELECT HORASTOTAIS, HORASNORMAIS FROM OSTI ORDER BY PK_OSTI"), "240 239|999 60");

    // Nothing ticked: an empty list, a closing of no hours.
    auto anterior = KxSetMessageSink([](const QString&, const QString&, int) { return IDYES; });
    tela.GerarFaturamentoClick();
    EXPECT_EQ(Texto("SELECT A.HORASNORMAIS FROM CONTRATOITEMAPURACAO A"), "0.0000");

    // MarcarTodas is a toggle. The first call ticks every entry and flips the label to Desmarcar;
    // the second clears the ticks and restores Marcar Todas.
    tela.MarcarTodasClick();
    EXPECT_EQ(tela.lblMarcarTodas->text(), "Desmarcar");
    // Selecionadas returns the PK_OSTI keys of the ticked entries, in record order.
    EXPECT_EQ(tela.Selecionadas(), (QVector<qint64>{1, 2}));
    tela.GerarFaturamentoClick();
    KxSetMessageSink(anterior);
    // 239 + 60 minutes: 3.9833 + 1 hours at 100.
    EXPECT_EQ(Texto("SELECT A.HORASNORMAIS, C.VALORCOBRADO FROM CONTRATOITEMAPURACAO A JOIN CONTRATOITEMCOBRANCA C "
                    "ON C.PK_CONTRATOITEMCOBRANCA = A.FK_CONTRATOITEMCOBRANCA"),
              "4.9833 498.33");
    // The billing grid shows the one row produced for the contract item.
    EXPECT_EQ(tela.Faturamento()->RecordCount(), 1);
    tela.MarcarTodasClick();
    EXPECT_EQ(tela.lblMarcarTodas->text(), "Marcar Todas");
    EXPECT_TRUE(tela.Selecionadas().isEmpty());
}

// The simulation box starts ticked and the e-mail group starts hidden. Ticking Envia e-mail forces
// simulation on, locks the box and shows the group. A second click hides the group and leaves
// simulation unticked and editable, as it was before the first click.
TEST_F(FechamentoTelasTest, ReajusteComEmailSempreSimula)
{
    TFrmContratoReajusteCalcular tela;
    tela.CreateForm();
    tela.show();
    EXPECT_TRUE(tela.chkSimulacao->isChecked());
    // isVisibleTo(&tela) checks the group's own visibility inside the form, independent of whether
    // the offscreen window is really mapped.
    EXPECT_FALSE(tela.grpEmail->isVisibleTo(&tela));
    tela.chkSimulacao->setChecked(false);
    tela.chkEnviaEmail->click();
    EXPECT_TRUE(tela.chkSimulacao->isChecked());
    EXPECT_FALSE(tela.chkSimulacao->isEnabled());
    EXPECT_TRUE(tela.grpEmail->isVisibleTo(&tela));
    tela.chkEnviaEmail->click();
    EXPECT_FALSE(tela.chkSimulacao->isChecked());
    EXPECT_TRUE(tela.chkSimulacao->isEnabled());
    EXPECT_FALSE(tela.grpEmail->isVisibleTo(&tela));
}

// The year list starts at 2004 and defaults to the year of the connection's date. Next without a
// month shows one message and stays on the first page. With month index 3 chosen, MesAno reads
// 03/year, and with no contract to cancel the last page counts 0 clients.
TEST_F(FechamentoTelasTest, CancelarReajustePedeMesEAno)
{
    TFrmContratoCancelarReajuste tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    ASSERT_GT(tela.cbAno->count(), 0);
    EXPECT_EQ(tela.cbAno->itemText(0), "2004");
    EXPECT_EQ(tela.cbAno->currentText(), QString::number(GetDefaultConnection()->DATE().year()));
    QStringList mensagens;
    // The sink records each message text and answers IDOK. It is restored right after the click so
    // the later Next runs with the previous sink.
    auto anterior = KxSetMessageSink([&](const QString&, const QString& texto, int) {
        mensagens << texto;
        return IDOK;
    });
    tela.btnNext->click();
    KxSetMessageSink(anterior);
    EXPECT_EQ(mensagens, QStringList{"Deve ser informado o mês e o ano !"});
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);
    tela.cbMes->setCurrentIndex(3);
    EXPECT_EQ(tela.MesAno(), QStringLiteral("03/%1").arg(tela.cbAno->currentText()));
    tela.btnNext->click();
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsUltimo);
    EXPECT_EQ(tela.lblClientes->text(), "0 cliente(s)");
}

// Data for the commission adjustment: contract V-1 for client 100, seller 200 on its item at 5 %,
// one note item linked to the contract item, and a January charge of 100. There are two January
// commissions of seller 200 for product S1 at 5 %, each linked to that note item.
class ReajusteComissaoTelaTest : public FechamentoTelasTest {
protected:
    void SetUp() override
    {
        FechamentoTelasTest::SetUp();
        const qint64 contrato = NovoContrato(100, QStringLiteral("V-1"));
        // The item key is read back as text and spliced into the inserts that follow.
        const QString item =
            Texto(QStringLiteral("SELECT PK_CONTRATOITEM FROM CONTRATOITEM WHERE FK_CONTRATO = %1").arg(contrato));
        QStringList sql = {
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (200, 'VENDEDOR', '0', 'A')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA) VALUES (1)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (1, 1)",
            QStringLiteral("INSERT INTO CONTRATOITEMNOTALINK (PK_CONTRATOITEMNOTALINK, FK_ITEMNOTA, FK_CONTRATOITEM) "
                           "VALUES (1, 1, %1)")
                .arg(item),
            QStringLiteral("INSERT INTO CONTRATOITEMVENDEDOR (PK_CONTRATOITEMVENDEDOR, FK_CONTRATOITEM, FK_VENDEDOR, "
                           "PERCCOMISSAO) VALUES (1, %1, 200, 5)")
                .arg(item),
            QStringLiteral("INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, DATACOBRANCA, "
                           "ATIVO, VALORCOBRADO) VALUES (-1, %1, '2024-01-10', '1', 100)")
                .arg(item),
        };
        // Commission 1 has a base of 333.33 and a value of 16.67, which is 5 % of 333.33 (16.6665)
        // to the cent. Commission 2 has a base of 1000 and a value of 50.
        for (int c : {1, 2}) {
            sql << QStringLiteral("INSERT INTO COMISSAO (PK_COMISSAO, FK_VENDEDOR, FK_PRODUTO, REFERENCIA, "
                                  "VALORBASECOMISSAO, PERCCOMISSAO, VALORCOMISSAO, DATAGERACAO, FK_EMPRESA, DATACOBRANCA, "
                                  "VALORCOBRANCA, HORAGERACAO, PARCELA) VALUES "
                                  "(%1, 200, 'S1', 'CTR.:V-1', %2, 5, %3, '2024-01-15', 1, '2024-01-10', %2, "
                                  "'10:00', 1)")
                       .arg(c)
                       .arg(c == 1 ? QStringLiteral("333.33") : QStringLiteral("1000"))
                       .arg(c == 1 ? QStringLiteral("16.67") : QStringLiteral("50"));
            sql << QStringLiteral("INSERT INTO COMISSAOITEMNOTALINK (PK_COMISSAOITEMNOTALINK, FK_COMISSAO, "
                                  "FK_ITEMPEDIDONOTA) VALUES (%1, %1, 1)")
                       .arg(c);
        }
        m_db.Execute(sql);
    }

    // Opens the wizard on January 2024 and ticks the commission of that key.
    void Abre(TFrmReajustaComissaoNNF& tela, bool interno, qint64 marcada)
    {
        tela.CreateForm();
        tela.show();
        QTest::qWait(1);
        tela.edtDataIni->setDate(D("01/01/2024"));
        tela.edtDataFim->setDate(D("31/01/2024"));
        // The new percentage is typed with a decimal comma. The later checks expect it to be read
        // as 7.5.
        tela.edtNovoPerc->setText(QStringLiteral("7,5"));
        (interno ? tela.rbInterno : tela.rbExterno)->setChecked(true);
        tela.btnNext->click();
        // A fatal assertion inside this helper returns only from the helper, so the calling test
        // goes on after a failed setup.
        ASSERT_EQ(tela.Pages->currentWidget(), tela.tsComissoes);
        ASSERT_EQ(tela.Comissoes()->RecordCount(), 2);
        // Rows are ticked through the current record. Each record is therefore made current before
        // the one with key marcada is selected.
        for (int i = 1; i <= 2; ++i) {
            tela.Comissoes()->SetRecNo(i);
            if (tela.Comissoes()->FieldByName(QStringLiteral("PK_COMISSAO"))->AsLargeInt() == marcada)
                tela.grdComissoes->SetRowSelected(true);
        }
    }
};

// External mode: commission 1 is recalculated at 7.5 % and commission 2 is left as it was. A
// second Next copies the new rate to the contract item's seller.
TEST_F(ReajusteComissaoTelaTest, ExternoReajustaComissaoEContrato)
{
    TFrmReajustaComissaoNNF tela;
    Abre(tela, false, 1);
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsReajComissoes);
    // 7.5 % of 333.33 is 24.99975: 25.00 to the cent.
    EXPECT_EQ(Texto("SELECT PK_COMISSAO, PERCCOMISSAO, VALORCOMISSAO FROM COMISSAO ORDER BY 1"),
              "1 7.5000 25.0000|2 5.0000 50.0000");
    // The log opens with a 73-dash rule. The old value prints as 16.67, while the new one prints
    // as 25 without trailing decimals.
    EXPECT_EQ(tela.memComissoes->toPlainText(),
              QString(73, QLatin1Char('-')) +
                  "\nReajustando Comissão de 5, para 7.5\nVend.: 200, Prod.:S1\nDe R$:16.67\nPara R$:25\n"
                  "Comissões Atualizadas, clique <Avançar> para atualizar os Contratos.");
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsReajContratos);
    EXPECT_EQ(Texto("SELECT PERCCOMISSAO FROM CONTRATOITEMVENDEDOR"), "7.5000");
    EXPECT_EQ(tela.memContratos->toPlainText(),
              QString(73, QLatin1Char('-')) +
                  "\nAtualizando Aliq. Comissão de 5, para 7.5\nVend.: 200.\nProcesso concluido.");
}

// Internal mode has three pages and stops after the commissions. Next is disabled and the log ends
// there. Commission 2 becomes 7.5 % of 1000, which is 75, while the contract item's seller keeps 5
// %.
TEST_F(ReajusteComissaoTelaTest, InternoParaAntesDosContratos)
{
    TFrmReajustaComissaoNNF tela;
    Abre(tela, true, 2);
    EXPECT_EQ(tela.Paginas().size(), 3);
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsReajComissoes);
    EXPECT_FALSE(tela.btnNext->isEnabled());
    EXPECT_TRUE(tela.memComissoes->toPlainText().endsWith(QStringLiteral("Processo concluido.")));
    EXPECT_EQ(Texto("SELECT PK_COMISSAO, PERCCOMISSAO, VALORCOMISSAO FROM COMISSAO ORDER BY 1"),
              "1 5.0000 16.6700|2 7.5000 75.0000");
    EXPECT_EQ(Texto("SELECT PERCCOMISSAO FROM CONTRATOITEMVENDEDOR"), "5.0000");
}

// A percentage that is not a number raises a message naming the text. Commission 1 keeps its 5 %.
TEST_F(ReajusteComissaoTelaTest, PercentualQueNaoENumeroParaOReajuste)
{
    TFrmReajustaComissaoNNF tela;
    Abre(tela, false, 1);
    tela.edtNovoPerc->setText(QStringLiteral("sete"));
    EXPECT_EQ(MensagemDe([&] { tela.ReajustaComissoes(); }), "'sete' não é um número válido.");
    EXPECT_EQ(Texto("SELECT PERCCOMISSAO FROM COMISSAO WHERE PK_COMISSAO = 1"), "5.0000");
}

// EhAdministrador is a replaceable function object. It is swapped for a lambda that reads a local
// flag, and the session user is set to 10. The form lives in its own block, so it is destroyed
// before the hook and the user are put back.
TEST_F(FechamentoTelasTest, ContratoDeFretesAutorizadoEEstornado)
{
    const auto admin = TFrmContratoFretes::EhAdministrador;
    const int usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    RunTimeSession()->GetERPInfo()->IdCooperador = 10;
    bool administrador = false;
    TFrmContratoFretes::EhAdministrador = [&] { return administrador; };
    {
        TFrmContratoFretes tela;
        tela.CreateForm();
        tela.show();
        tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
        ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
        // Not an administrator: the authorisation stays out of reach.
        EXPECT_TRUE(tela.pnlDados->isEnabled());
        EXPECT_FALSE(tela.btnAutorizar->isEnabled());
        EXPECT_FALSE(tela.Fk_coopautorizacao->isEnabled());
        // A new freight record already has its generation date filled in.
        EXPECT_FALSE(tela.Frete()->IsFieldNull(TCTRFrete::Datageracao));
        tela.Frete()->SetFieldAsString(TCTRFrete::DESCRICAO, QStringLiteral("TABELA"));
        ASSERT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});

        administrador = true;
        // The flag is raised between saves, and the next Editar enables the authorisation button.
        ASSERT_EQ(Clica(tela.ToolNavigator1, nbEditar), QStringList{});
        EXPECT_TRUE(tela.btnAutorizar->isEnabled());
        EXPECT_EQ(tela.btnAutorizar->text(), "Autorizar");
        {
            TKxScriptedMessageSink sim({IDYES});
            // Autorizar asks for confirmation. The sink says yes, and the record is stored with
            // user 10 and an authorisation date.
            tela.btnAutorizar->click();
            EXPECT_EQ(sim.Texts(), QStringList{"Liberar o uso dos valores deste contrato?"});
        }
        EXPECT_EQ(Texto("SELECT FK_COOPAUTORIZACAO, IIF(DATAAUTORIZACAO IS NULL, 'sem', 'com') FROM CONTRATOFRETES"),
                  "10 com");
        ASSERT_EQ(Clica(tela.ToolNavigator1, nbEditar), QStringList{});
        EXPECT_EQ(tela.btnAutorizar->text(), "Estornar");
        {
            TKxScriptedMessageSink sim({IDYES});
            tela.btnAutorizar->click();
            EXPECT_EQ(sim.Texts(), QStringList{"Estornar autorização deste contrato?"});
        }
        // After the reversal the user key is null, and COALESCE prints it as 0.
        EXPECT_EQ(Texto("SELECT COALESCE(FK_COOPAUTORIZACAO, 0), IIF(DATAAUTORIZACAO IS NULL, 'sem', 'com') FROM "
                        "CONTRATOFRETES"),
                  "0 sem");
    }
    TFrmContratoFretes::EhAdministrador = admin;
    RunTimeSession()->GetERPInfo()->IdCooperador = usuario;
}

// The IGPM index holds one value per month of 2024: 1 in March and 0 in all the others. Contract
// W-1 starts on 01/01/2024 and is put in status 8 before the wizard opens.
TEST_F(FechamentoTelasTest, ReajusteSimuladoDoInicioAConferencia)
{
    QStringList valores;
    for (int mes = 1; mes <= 12; ++mes)
        valores << QStringLiteral("INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) "
                                  "VALUES (%1, 'IGPM', '2024-%2-01', %3)")
                       .arg(9000 + mes)
                       .arg(mes, 2, 10, QLatin1Char('0'))
                       .arg(mes == 3 ? 1 : 0);
    m_db.Execute(valores);
    const qint64 chave = NovoContrato(100, QStringLiteral("W-1"), D("01/01/2024"), 1, 11);
    Status(chave, 8);

    TFrmContratoReajusteCalcular tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    // The reference date is 01/02/2025. The contract is listed as the single client to adjust.
    tela.edtData->setDate(D("01/02/2025"));
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsClientes);
    EXPECT_EQ(tela.lblClientes->text(), "1 cliente(s)");
    EXPECT_FALSE(tela.grdClientes->isEnabled());
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsReajustados);
    ASSERT_EQ(tela.Processo()->ContratosReajustados().size(), 1);
    // The adjusted value comes only from the March index, the one month that is not zero.
    EXPECT_EQ(tela.Processo()->ContratosReajustados()[0].valorAtual, TKxDecimal(10100, 2));
    // A simulation: nothing saved.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOITEMREAJUSTE"), "0");
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsImpressao);
    // The last page writes Reajuste.html and Pagina returns its path. The file must exist on disk.
    EXPECT_TRUE(tela.Pagina().endsWith(QStringLiteral("/Reajuste.html")));
    EXPECT_TRUE(QFileInfo::exists(tela.Pagina()));
}

} // namespace
} // namespace contratostest
