// The contract screen offscreen: a contract with two items made, saved,
// reopened and moved through its statuses; the items' save checks, the
// opening charge, the delete refusal and "Item Adicional"; the payment split
// dialog; the document dialog's refusals; the lot registers tied and untied.
#include "../contratos_fixture.h"

#include "contratotelas.h"
#include "fracontratoitem.h"
#include "frmcontrato.h"
#include "frmcontratoitemcondpagto.h"
#include "frmgerarcontratoword.h"
#include "frmdatavalor.h"
#include "frmlicencabuscacontrato.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "configuracaoinicial.h"
#include "contratoitemcobranca.h"
#include "contratoitemcondpgto.h"
#include "contratoitemprodutoloteregistrohandle.h"
#include "contratomanutencaofacade.h"
#include "dcmetamanager.h"
#include "formlauncher.h"
#include "frmshowerros.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "lookupfrm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

// Lets gtest print QString values in quotes when an assertion fails, instead of printing raw
// bytes.
inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace contratostest {
namespace {

// Fixture for the contract screen: cooperator 10 ("ANA") gets the level range 0 to 100000, and the
// seed adds reason 2 and payment conditions 30 and 60, which the item checks use as the matching
// and the differing condition.
class ContratoTelaTest : public ContratosTest {
protected:
    void SetUp() override
    {
        ContratosTest::SetUp();
        SemConfiguracaoInicial(m_db);
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
            "VALUES (6, 'NIVEL', 'NIVEL', 0, 100000, 6)",
            "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (6, 6, 10)",
            "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (6, 6)",
            "INSERT INTO FATMOTIVOCONTRATOSERVICO (PK_MOTIVOCONTRATOSERVICO, DESCRICAO, ATIVO) VALUES (2, 'PRECO', '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (30, '30 DIAS')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (60, '30/60 DIAS')",
        });
        FreeCheckAcess();
        // Access is loaded for cooperator 10 after the previous instance is freed, so rights from
        // an earlier test do not carry over.
        CheckAcess()->Carrega(10, false, false);
        m_direito = contratotelas::Direito;
        // Every right is granted, so no screen action is refused for lack of permission; the
        // original check is restored in TearDown.
        contratotelas::Direito = [](const QString&) { return true; };
        m_hooks = TContratoManutencaoFacade::Hooks;
        // The cancellation reason is answered without a dialog: observation "MOTIVO" and reason 2,
        // whatever the mode.
        TContratoManutencaoFacade::Hooks.ObterMotivo = [](QString& observacao, int& motivo, const QString&) {
            observacao = QStringLiteral("MOTIVO");
            motivo = 2;
            return true;
        };
        // Each error dialog's texts are gathered into m_erros and the dialog is cancelled, so
        // Clica and Executa can return refusals that were never thrown.
        TfrmShowErros::ModalRunner() = [this](TfrmShowErros* dialog) {
            for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
                m_erros << dialog->LV->topLevelItem(i)->text(2);
            dialog->btCancelarClick();
            return dialog->result();
        };
    }

    void TearDown() override
    {
        // The screen is destroyed first, while the hooks and the right check it may use on
        // teardown are still the test's own.
        tela.reset();
        contratotelas::Direito = m_direito;
        TContratoManutencaoFacade::Hooks = m_hooks;
        TfrmShowErros::ModalRunner() = nullptr;
        KxSetModalRunner(nullptr);
        TCheckAutorizacao::Telas = {};
        FreeCheckAlcada();
        FreeCheckAutorizacao();
        FreeCheckAcess();
        // A save that failed mid-way can leave a transaction open, so it is rolled back before the
        // next test reuses the connection.
        if (m_db.Connection()->InTransaction())
            m_db.Connection()->Rollback();
    }

    // Builds a fresh contract screen bound to an action with that object name and shows it; every
    // test that needs the screen calls this first.
    void Abre()
    {
        tela = std::make_unique<TFrmContrato>();
        tela->CreateForm();
        m_acao.setObjectName(QStringLiteral("actContratoManutencaoSoftware"));
        tela->SetAcao(&m_acao);
        tela->show();
    }

    // Opens the contract on the data page, as a pick in the search does.
    void Mostra(qint64 chave)
    {
        tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
        // The key is set as the search's selected value before actManutCons fires, so the consult
        // action loads that contract.
        tela->LookUpForm->ValorSelecionado = QString::number(chave);
        tela->actManutCons->trigger();
    }

    // The navigator's button pressed; the refusals and boxes it showed.
    QStringList Clica(TKxToolNavigator* navegador, int botao, std::initializer_list<int> respostas = {IDYES})
    {
        m_erros.clear();
        TKxScriptedMessageSink caixas(respostas);
        try {
            navegador->ButtonClick(botao);
        } catch (const EKxAbort&) {
        } catch (const EKxError& e) {
            m_erros << e.Message();
        }
        return m_erros + caixas.Texts();
    }

    // Runs any action and collects its refusals and boxes; unlike Clica, an EKxAbort is not caught
    // here.
    QStringList Executa(const std::function<void()>& acao, std::initializer_list<int> respostas = {IDYES})
    {
        m_erros.clear();
        TKxScriptedMessageSink caixas(respostas);
        try {
            acao();
        } catch (const EKxError& e) {
            m_erros << e.Message();
        }
        return m_erros + caixas.Texts();
    }

    TContratoItem* Itens() const { return tela->Contrato()->GetItems(); }

    // A new item in the frame: product S1, 1 × 100,00 from the contract's start.
    void NovoItem(int dia, int periodo, qint64 cond)
    {
        ASSERT_EQ(Clica(tela->fraItens->ToolNavigator, nbNovo), QStringList());
        Itens()->SetFieldAsString(TContratoItem::fk_Produto, QStringLiteral("S1"));
        Itens()->SetFieldDecimal(TContratoItem::quantidade, 1.0);
        Itens()->SetFieldDecimal(TContratoItem::precoUnitario, 100.0);
        Itens()->SetFieldAsInteger(TContratoItem::fk_tabPreco, 1);
        Itens()->SetFieldAsInteger(TContratoItem::diaVencimentoFatura, dia);
        Itens()->SetFieldAsString(TContratoItem::tipoDiaVencimento, QStringLiteral("2"));
        Itens()->SetFieldAsInteger(TContratoItem::fk_PeriodoCobranca, periodo);
        if (cond)
            Itens()->SetFieldAsInteger(TContratoItem::Fk_CondPagto, cond);
    }

    // A new contract of client 100 with one monthly item due on the 10th, saved.
    qint64 NovoPelaTela()
    {
        Abre();
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList());
        TContrato* c = tela->Contrato();
        c->SetFieldAsInteger(TContrato::fk_clifor, 100);
        c->SetFieldAsString(TContrato::fk_indice, QStringLiteral("IGPM"));
        c->SetFieldAsInteger(TContrato::fk_contratoTipo, 1);
        c->SetFieldAsString(TContrato::numeroContrato, QStringLiteral("T-1"));
        c->SetFieldAsDateTime(TContrato::dataInicioValidade, QDateTime(D("01/03/2024"), QTime()));
        // Period 5 is the monthly charge; the item-check table below uses 10 as annual.
        NovoItem(10, 5, 0);
        EXPECT_EQ(Clica(tela->fraItens->ToolNavigator, nbGravar), QStringList());
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList());
        return tela->PKAtual.toLongLong();
    }

    QStringList m_erros;
    QAction m_acao;
    std::unique_ptr<TFrmContrato> tela;
    std::function<bool(const QString&)> m_direito;
    TContratoManutencaoFacade::THooks m_hooks;
};

TEST_F(ContratoTelaTest, ContractWithTwoItemsGoesThroughItsStatuses)
{
    const qint64 chave = NovoPelaTela();
    ASSERT_GT(chave, 0);
    // Once the contract is saved, the registration group is disabled until Editar is pressed.
    EXPECT_FALSE(tela->grpDadosCadastrais->isEnabled());
    // A second item, in the same save rules.
    ASSERT_EQ(Clica(tela->ToolNavigator1, nbEditar), QStringList());
    NovoItem(10, 5, 0);
    ASSERT_EQ(Clica(tela->fraItens->ToolNavigator, nbGravar), QStringList());
    ASSERT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList());
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM CONTRATOITEM WHERE FK_CONTRATO = %1").arg(chave)), "2");
    // One opening charge each, one month before the start, of 0.
    EXPECT_EQ(Texto("SELECT DATACOBRANCA, VALORCOBRADO FROM CONTRATOITEMCOBRANCA"), "2024-02-01 0.00|2024-02-01 0.00");

    // Reopening from the search checks that both items were saved, not just kept in memory.
    tela.reset();
    Abre();
    Mostra(chave);
    EXPECT_EQ(Itens()->RecordCount(), 2);
    EXPECT_TRUE(tela->actContratoStatusLiberado->isEnabled());
    EXPECT_FALSE(tela->actContratoStatusSuspender->isEnabled());
    EXPECT_EQ(Executa([&] { tela->actContratoStatusLiberado->trigger(); }),
              QStringList{QString::fromUtf8("Confirma Liberação do contrato ?")});
    // The confirmation is answered Yes by the default script; releasing sets the saved status to
    // 3, approving the charge sets 8, suspending sets 6, unblocking returns to 8, and cancelling
    // sets 5.
    EXPECT_EQ(StatusGravado(chave), 3);
    EXPECT_TRUE(tela->actContratoAprovarCobranca->isEnabled());
    Executa([&] { tela->actContratoAprovarCobranca->trigger(); });
    EXPECT_EQ(StatusGravado(chave), 8);
    EXPECT_TRUE(tela->actContratoStatusSuspender->isEnabled());
    EXPECT_TRUE(tela->actContratoStatusFinalizado->isEnabled());
    Executa([&] { tela->actContratoStatusSuspender->trigger(); });
    EXPECT_EQ(StatusGravado(chave), 6);
    EXPECT_TRUE(tela->actContratoStatusDesbloquear->isEnabled());
    // A suspended contract refuses both editing and deleting, and each refusal arrives as one
    // text.
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbEditar),
              QStringList{QString::fromUtf8("-Alteração não permitida, contrato bloqueado !")});
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbDeletar), QStringList{QString::fromUtf8("-Operação não permitida!")});
    Executa([&] { tela->actContratoStatusDesbloquear->trigger(); });
    EXPECT_EQ(StatusGravado(chave), 8);
    // Cancelling takes its reason from the fixture's hook, so no dialog opens.
    Executa([&] { tela->actContratoStatusCancelado->trigger(); });
    EXPECT_EQ(StatusGravado(chave), 5);
    EXPECT_TRUE(tela->grpMotivoCancelamento->isVisibleTo(tela.get()));
}

TEST_F(ContratoTelaTest, DateAndValueDialogPresetsOnlyWhatIsSet)
{
    struct TCaso {
        const char* nome;
        QDate data;
        TKxDecimal valor;
        // An empty QString leaves the edit as the dialog prefilled it.
        QString digitado;  // typed over the value; empty: left as shown
        int resposta;
        QString valorMostrado;
        bool ok;
        QString valorFinal;
    };
    // An invalid preset date makes the dialog show today, so today is taken once here for that
    // comparison.
    const QDate hoje = QDate::currentDate();
    const QVector<TCaso> casos = {
        {"preset date and value", D("05/03/2024"), TKxDecimal(1234500, 4), QString(), QDialog::Accepted,
         QStringLiteral("123,45"), true, QStringLiteral("123.45")},
        {"zero value left empty", D("05/03/2024"), TKxDecimal(), QStringLiteral("99,9"), QDialog::Accepted, QString(), true,
         QStringLiteral("99.9")},
        {"cancelled", QDate(), TKxDecimal(), QString(), QDialog::Rejected, QString(), false, QStringLiteral("0")},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QString mostrado;
        QDate dataMostrada;
        KxSetModalRunner([&](QDialog* d) {
            auto* dialogo = qobject_cast<TFrmDataValor*>(d);
            EXPECT_NE(dialogo, nullptr);
            if (!dialogo)
                return int(QDialog::Rejected);
            EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Data e valor do reajuste"));
            mostrado = dialogo->edtValor->text();
            dataMostrada = dialogo->Data();
            if (!caso.digitado.isEmpty())
                dialogo->edtValor->setText(caso.digitado);
            return caso.resposta;
        });
        QDate data = caso.data;
        TKxDecimal valor = caso.valor;
        EXPECT_EQ(TFrmDataValor::PedeDataValor(data, valor), caso.ok);
        EXPECT_EQ(mostrado, caso.valorMostrado);
        EXPECT_EQ(dataMostrada, caso.data.isValid() ? caso.data : hoje);
        // On a cancelled dialog the value is not checked, only that the call returned false.
        if (caso.ok)
            EXPECT_EQ(valor.ToString(), caso.valorFinal);
    }
    KxSetModalRunner(nullptr);
}

TEST_F(ContratoTelaTest, FromTheClientRegisterTheLicenceIsAskedAndTheSearchRestricted)
{
    const qint64 a = NovoContrato(100, QStringLiteral("A"));
    const qint64 b = NovoContrato(100, QStringLiteral("B"));
    NovoContrato(101, QStringLiteral("C"));
    const qint64 item = Texto(QStringLiteral("SELECT PK_CONTRATOITEM FROM CONTRATOITEM WHERE FK_CONTRATO = %1").arg(b))
                            .toLongLong();
    // The configuration flag makes opening the screen ask for a licence; register 'LIC''7' is the
    // SQL quoting of LIC'7 and is tied only to contract B's item.
    m_db.Execute({"UPDATE CONFIGGERAL SET HABILITARLICENCABUSCACONTRATO = '1'",
                  "INSERT INTO PRODUTOLOTE (PK_PRODUTOLOTE, FK_PRODUTO) VALUES (1, 'S1')",
                  "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO, "
                  "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (1, 1, 'LIC''7', 2)",
                  QStringLiteral("INSERT INTO CONTRATOITEMPRODLTREGISTRO (PK_CONTRATOITEMPRODLTREGISTRO, FK_CONTRATOITEM, "
                                 "FK_PRODUTOLOTEREGISTRO) VALUES (1, %1, 1)")
                      .arg(item)});
    int perguntas = 0;
    KxSetModalRunner([&](QDialog* d) {
        auto* busca = qobject_cast<TFrmLicencaBuscaContrato*>(d);
        EXPECT_NE(busca, nullptr);
        if (!busca)
            return int(QDialog::Rejected);
        ++perguntas;
        busca->edtLicenca->setText(QStringLiteral("LIC'7"));
        busca->Finaliza();
        return int(QDialog::Accepted);
    });
    tela = std::make_unique<TFrmContrato>();
    // The CliFor property must be set before CreateForm, so that the screen starts filtered to
    // client 100.
    tela->setProperty("CliFor", 100);
    tela->CreateForm();
    tela->show();
    // The licence prompt is asked from a queued event after show, so events are processed before
    // the runner is cleared and the count is checked.
    QApplication::processEvents();
    KxSetModalRunner(nullptr);
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(tela->FiltroCliFor, 100);
    EXPECT_EQ(tela->Registro(), QStringLiteral("LIC'7"));
    TLookUpFrm* busca = tela->LookUpForm->Form();
    ASSERT_NE(busca, nullptr);
    // Only contract B is listed: A belongs to the same client but has no tied register, and C
    // belongs to another client.
    ASSERT_EQ(busca->Query->RecordCount(), 1);
    EXPECT_EQ(busca->Query->FieldByName(QStringLiteral("PK_CONTRATO"))->AsLargeInt(), b);
    Q_UNUSED(a);
}

TEST_F(ContratoTelaTest, LicenceButtonFiltersTheSearchList)
{
    const qint64 a = NovoContrato(100, QStringLiteral("A"));
    const qint64 b = NovoContrato(101, QStringLiteral("B"));
    // Only B's item carries licence L-1; A belongs to client 100 and B to client 101, so the
    // client is not what filters here.
    m_db.Execute({QStringLiteral("UPDATE CONTRATOITEM SET LICENCA = 'L-1' WHERE FK_CONTRATO = %1").arg(b)});
    Abre();
    QApplication::processEvents();
    TLookUpFrm* busca = tela->LookUpForm->Form();
    ASSERT_NE(busca, nullptr);
    TKxDataSet* lista = busca->Query;
    ASSERT_EQ(lista->RecordCount(), 2);
    const auto chaves = [&] {
        QStringList valores;
        for (lista->First(); !lista->Eof(); lista->Next())
            valores << lista->FieldByName(QStringLiteral("PK_CONTRATO"))->AsString();
        return valores;
    };
    struct TCaso {
        const char* nome;
        QString licenca;
        QStringList esperado;
    };
    const QVector<TCaso> casos = {
        {"licence of one contract", QStringLiteral("L-1"), {QString::number(b)}},
        {"licence of none: an empty list", QStringLiteral("L-9"), {}},
        {"empty edit: no filter", QString(), {QString::number(b), QString::number(a)}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tela->edtLicenca->setText(caso.licenca);
        tela->btnLicencaClick();
        EXPECT_EQ(chaves(), caso.esperado);
    }
}

TEST_F(ContratoTelaTest, ItemSaveChecksAsATable)
{
    // The first item is due on the 10th, is monthly and has no condition; each case below is
    // compared against it.
    NovoPelaTela();
    struct TCaso {
        const char* nome;
        int dia, periodo;
        qint64 cond;
        QStringList caixas;
        bool grava;
    };
    const QVector<TCaso> casos = {
        {"another due day", 15, 5, 0, {QStringLiteral("Vencimento da fatura dever ser dia 10!")}, false},
        {"annual beside monthly", 10, 10, 30,
         {QStringLiteral("Neste contrato devem existir apenas itens de cobrança Anual, verifique!")}, false},
        {"annual without condition", 10, 10, 0,
         {QString::fromUtf8("Tipo de cobrança Anual deve possuir uma condição de pagamento!")}, false},
        {"another condition warns and saves", 10, 5, 60,
         {QString::fromUtf8("Atenção, Todos itens devem possuir uma mesma condição de pagamento, verifique!")}, true},
    };
    ASSERT_EQ(Clica(tela->ToolNavigator1, nbEditar), QStringList());
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        NovoItem(caso.dia, caso.periodo, caso.cond);
        EXPECT_EQ(Clica(tela->fraItens->ToolNavigator, nbGravar), caso.caixas);
        // A refused save leaves the item in edit mode, so it is cancelled before the next case
        // starts a new one.
        EXPECT_EQ(Itens()->IsEditing(), !caso.grava);
        if (Itens()->IsEditing())
            Itens()->Cancel();
    }
    // The first item plus the one case that saved gives 2.
    EXPECT_EQ(Itens()->RecordCount(), 2);
}

TEST_F(ContratoTelaTest, ItemWithAChargeIsKeptAndTwoSavesOpenOneCharge)
{
    const qint64 chave = NovoPelaTela();
    ASSERT_EQ(Clica(tela->ToolNavigator1, nbEditar), QStringList());
    ASSERT_EQ(Clica(tela->fraItens->ToolNavigator, nbEditar), QStringList());
    // Editing and saving an existing item again must not open a second opening charge.
    ASSERT_EQ(Clica(tela->fraItens->ToolNavigator, nbGravar), QStringList());
    ASSERT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList());
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOITEMCOBRANCA"), "1");

    ASSERT_EQ(Clica(tela->ToolNavigator1, nbEditar), QStringList());
    // An item that already has a charge cannot be deleted, and the record count stays 1.
    EXPECT_EQ(Clica(tela->fraItens->ToolNavigator, nbDeletar), QStringList{QString::fromUtf8("Exclusão não permitida.")});
    EXPECT_EQ(Itens()->RecordCount(), 1);
    // A refused save adds no charge either.
    NovoItem(20, 5, 0);
    // A due day of 20 is refused against the 10th; the refusal texts are not asserted here, only
    // that no charge appears.
    Clica(tela->fraItens->ToolNavigator, nbGravar);
    Itens()->Cancel();
    ASSERT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList());
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM CONTRATOITEMCOBRANCA C JOIN CONTRATOITEM I "
                                   "ON I.PK_CONTRATOITEM = C.FK_ITEMCOBRANCA WHERE I.FK_CONTRATO = %1")
                        .arg(chave)),
              "1");
}

TEST_F(ContratoTelaTest, AdditionalItemPutsTheContractInStatusSevenAndLocksItsTab)
{
    const qint64 chave = NovoPelaTela();
    // Status 3 is set straight in the database, then the contract is reopened so the screen reads
    // it.
    Status(chave, 3);
    tela.reset();
    Abre();
    Mostra(chave);
    EXPECT_TRUE(tela->fraItens->btnItemAdicional->isEnabled());
    // The additional item puts status 7 on the record in memory, disables the contract tab and
    // leaves the items dataset in insert.
    tela->fraItens->btnItemAdicionalClick();
    EXPECT_EQ(tela->Contrato()->GetFieldAsInteger(TContrato::fk_ContratoStatus), 7);
    EXPECT_FALSE(tela->tsContrato->isEnabled());
    EXPECT_EQ(tela->fraItens->DataSetItens()->State(), dsInsert);
}

TEST_F(ContratoTelaTest, PaymentSplitClosesOnlyOnAWholeSplit)
{
    const qint64 chave = NovoPelaTela();
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    Mostra(chave);
    ASSERT_EQ(Clica(tela->ToolNavigator1, nbEditar), QStringList());
    ASSERT_EQ(Clica(tela->fraItens->ToolNavigator, nbEditar), QStringList());
    // The split dialog works on the item's condition dataset, and the item stays in edit while it
    // is open.
    TfrmContratoItemCondPagto dialogo(Itens()->GetInternalDataSet(), Itens());
    dialogo.show();
    TContratoItemCondPgto* parcelas = Itens()->GetCondPgto();
    const QDate hoje = GetDefaultConnection()->DATE();
    // Adds one instalment, runs the percentage exit check, then saves; any still-open refused row
    // is cancelled so the next call starts clean.
    const auto parcela = [&](int percentual, const QDate& data) {
        dialogo.ToolNavigator->ButtonClick(nbNovo);
        parcelas->SetFieldAsDateTime(TContratoItemCondPgto::datapagto, QDateTime(data, QTime()));
        parcelas->SetFieldDecimal(TContratoItemCondPgto::percentual, double(percentual));
        TKxScriptedMessageSink caixas;
        dialogo.PercentualExit();
        dialogo.ToolNavigator->ButtonClick(nbGravar);
        QStringList textos = caixas.Texts();
        if (parcelas->IsEditing())
            parcelas->Cancel();
        return textos;
    };
    EXPECT_EQ(parcela(40, hoje), QStringList());
    // 40 % of the item's 1 × 100,00 gives a value of 40.00.
    EXPECT_EQ(parcelas->GetFieldAsDecimal(TContratoItemCondPgto::valor).Rescaled(2).ToString(), QStringLiteral("40.00"));
    EXPECT_EQ(parcela(50, hoje.addDays(30)), QStringList());
    {
        TKxScriptedMessageSink caixas;
        // 40 % + 50 % = 90 %, so closing is refused with the difference message.
        EXPECT_FALSE(dialogo.PodeFechar());
        EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("Existe Diferença no Total do rateio das parcelas.")});
    }
    EXPECT_EQ(parcela(10, hoje.addDays(-1)), QStringList{QStringLiteral("Data de Pagamento Invalida.")});
    // 120 % shows the same refusal twice during one call, from the exit check and the save
    // together.
    EXPECT_EQ(parcela(120, hoje),
              QStringList({QString::fromUtf8("Percentual inválido !"), QString::fromUtf8("Percentual inválido !")}));
    // 40 % and 60 %: the split closes.
    parcelas->Last();
    parcelas->Edit();
    parcelas->SetFieldDecimal(TContratoItemCondPgto::percentual, 60.0);
    dialogo.PercentualExit();
    dialogo.ToolNavigator->ButtonClick(nbGravar);
    TKxScriptedMessageSink caixas;
    EXPECT_TRUE(dialogo.PodeFechar());
    EXPECT_EQ(dialogo.ValorLancado().Rescaled(2).ToString(), QStringLiteral("100.00"));
}

TEST_F(ContratoTelaTest, DocumentDialogRefusals)
{
    const qint64 chave = NovoPelaTela();
    // The temporary folder sits under KOVA_TEST_DIR when it is set, otherwise under the system
    // temp path.
    QTemporaryDir pasta(QDir(qEnvironmentVariable("KOVA_TEST_DIR", QDir::tempPath())).filePath(QStringLiteral("docXXXXXX")));
    const QString modelo = pasta.filePath(QStringLiteral("modelo.docx"));
    {
        QFile f(modelo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QString existente = pasta.filePath(QStringLiteral("existente.docx"));
    {
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    struct TCaso {
        const char* nome;
        QString modelo, destino;
        std::initializer_list<int> respostas;
        QStringList caixas;
    };
    // A destination of only blanks counts as missing; the overwrite question is answered No, so
    // the existing file must keep its content.
    const QVector<TCaso> casos = {
        {"no template", pasta.filePath(QStringLiteral("falta.docx")), existente, {},
         {QStringLiteral("O Documento ") + pasta.filePath(QStringLiteral("falta.docx")) +
          QString::fromUtf8(" não foi encontrado!")}},
        {"same names", modelo, modelo, {}, {QString::fromUtf8("Os nomes dos arquivos de origem e destino devem ser diferentes !")}},
        {"no destination", modelo, QStringLiteral("  "), {}, {QString::fromUtf8("Obrigatório informar o nome do arquivo !")}},
        {"existing destination kept on No", modelo, existente, {IDNO},
         {QString::fromUtf8("Arquivo de destino já existe, o mesmo irá ser sobreposto, confirma ?")}},
    };
    TContrato contrato;
    ASSERT_TRUE(contrato.LoadByPk(chave));
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TfrmGerarContratoWord dialogo;
        dialogo.Contrato = &contrato;
        dialogo.edtModelo->setText(caso.modelo);
        dialogo.edtDestino->setText(caso.destino);
        TKxScriptedMessageSink caixas(caso.respostas);
        dialogo.btnExecutarClick();
        EXPECT_EQ(caixas.Texts(), caso.caixas);
        // After every refusal the execute button is left disabled.
        EXPECT_FALSE(dialogo.btnExecutar->isEnabled());
    }
    QFile f(existente);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "antigo" still being there proves that answering No did not overwrite the file.
    EXPECT_EQ(f.readAll(), QByteArray("antigo"));
}

TEST_F(ContratoTelaTest, LotRegistersTiedUntiedAndANumberNotRepeated)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("L-1"));
    const qint64 item = Texto(QStringLiteral("SELECT PK_CONTRATOITEM FROM CONTRATOITEM WHERE FK_CONTRATO = %1").arg(chave))
                            .toLongLong();
    m_db.Execute({"INSERT INTO PRODUTOLOTE (PK_PRODUTOLOTE, FK_PRODUTO) VALUES (1, 'S1')",
                  "INSERT INTO PRODUTOLOTE (PK_PRODUTOLOTE, FK_PRODUTO) VALUES (2, 'S1')",
                  "ALTER SEQUENCE PRODUTOLOTEREGISTRO RESTART WITH 1000",
                  "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO, "
                  "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (11, 1, 'A1', 1)",
                  "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO, "
                  "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (21, 2, 'B1', 1)"});
    TContratoItemProdutoLoteRegistroHandle handle;
    // Both registers have status 1 and so are listed as available for product S1.
    handle.AbreDisponiveis(QStringLiteral("S1"), 1);
    EXPECT_EQ(handle.Disponiveis()->RecordCount(), 2);
    // Registers of two lots: each tied in its own.
    handle.VinculaRegistros({11, 21}, item);
    // Tying moves each register to status 2 and leaves it in its own lot, 1 and 2.
    EXPECT_EQ(Texto("SELECT PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, FK_PRODUTOLOTEREGISTROSTATUS FROM PRODUTOLOTEREGISTRO "
                    "ORDER BY 1"),
              "11 1 2|21 2 2");
    handle.AbreSelecionados(QStringLiteral("S1"), 100, item);
    ASSERT_EQ(handle.Selecionados()->RecordCount(), 2);
    handle.Selecionados()->First();
    const qint64 vinculo = handle.Selecionados()->FieldByName(QStringLiteral("PK_CONTRATOITEMPRODLTREGISTRO"))->AsLargeInt();
    const qint64 registro = handle.Selecionados()->FieldByName(QStringLiteral("PK_PRODUTOLOTEREGISTRO"))->AsLargeInt();
    // Untying removes only that link and returns the register to status 1, so one link is left.
    handle.DesvinculaRegistros({vinculo});
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTOLOTEREGISTROSTATUS FROM PRODUTOLOTEREGISTRO WHERE "
                                   "PK_PRODUTOLOTEREGISTRO = %1")
                        .arg(registro)),
              "1");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOITEMPRODLTREGISTRO"), "1");

    using TI = TContratoItemProdutoLoteRegistroHandle::TInclusao;
    // "a1" matches the existing A1 regardless of case; a blank number is refused as Vazio; a new
    // number is created with status 2 and tied to the item.
    EXPECT_EQ(handle.IncluiRegistro(QStringLiteral("S1"), 1, QStringLiteral("a1"), QString(), item), TI::Existente);
    EXPECT_EQ(handle.IncluiRegistro(QStringLiteral("S1"), 1, QStringLiteral("  "), QString(), item), TI::Vazio);
    EXPECT_EQ(handle.IncluiRegistro(QStringLiteral("S1"), 1, QStringLiteral("N'9"), QStringLiteral("NOVO"), item),
              TI::Incluido);
    EXPECT_EQ(Texto("SELECT R.REGISTRO, R.FK_PRODUTOLOTEREGISTROSTATUS, L.FK_CONTRATOITEM FROM PRODUTOLOTEREGISTRO R "
                    "JOIN CONTRATOITEMPRODLTREGISTRO L ON L.FK_PRODUTOLOTEREGISTRO = R.PK_PRODUTOLOTEREGISTRO "
                    "WHERE R.REGISTRO = 'N''9'"),
              QStringLiteral("N'9 2 %1").arg(item));
}

TEST_F(ContratoTelaTest, QuadroHorarioOpensTheWorkingHourTables)
{
    Abre();
    EXPECT_TRUE(tela->btnQuadroHorario->isVisible());
    QString aberta;
    // The runner records which dialog opened and returns 0 without running it.
    KxSetModalRunner([&](QDialog* dialogo) {
        aberta = QString::fromLatin1(dialogo->metaObject()->className());
        return 0;
    });
    tela->btnQuadroHorario->trigger();
    EXPECT_EQ(aberta, QStringLiteral("TFrmQuadroHorario"));
}

} // namespace
} // namespace contratostest
