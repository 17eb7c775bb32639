// The received-cheque screens offscreen with scripted answers: a client pays
// two titles with one cheque typed on the wizard, the control screen lists
// the cheques, refuses a status change over mixed states and deposits the
// marked ones in hand, and a supplier is paid with a cheque passed on.
#include "frmchequeterceirodeposito.h"
#include "frmcontrolechequeterceiro.h"
#include "frmcontrolechequeterceiromodificastatus.h"
#include "frmcpagchequeterceiro.h"
#include "frmcrecchequeterceiro.h"

#include "dcmetamanager.h"
#include "empresa.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace chequeterceiro_screens_test {

class ChequeTerceiroScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (100, 'CLIENTE TESTE', '1', '1')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES (1, 1, '1234-5', "
            "'CAIXA')",
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('001', 'BANCO DO BRASIL', 'BB')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (10, 'DEPOSITOS')",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
    }

    void TearDown() override { KxSetModalRunner(m_runner); }

    TKxConnection* C() const { return m_db.Connection(); }

    QString Coluna(const QString& sql) const
    {
        const auto linhas = kxsql::Select(C(), sql);
        return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("<null>")
                                                         : linhas[0][0].toString().trimmed();
    }

    // A title of this month, due today.
    void Titulo(const char* tabela, qint64 chave, const char* valor)
    {
        const bool receber = QString::fromLatin1(tabela) == QLatin1String("FINCREC");
        kxsql::Exec(C(),
                    receber ? "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                              "DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTVENCIMENTO, "
                              "DTPREVISAOREC, VALORPARCELA, FK_CONTACORRENTE) VALUES (:K, 1, 100, :NUM, 'TITULO', "
                              "'R$', '1', 100, 1, 1000, CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, "
                              "CAST(:V AS NUMERIC(18,4)), 1)"
                            : "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                              "DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, "
                              "DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, FK_CONTACORRENTE) VALUES (:K, 1, 100, :NUM, "
                              "'PAGAR', 'R$', '1', 100, 1, 1000, CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, "
                              "CURRENT_DATE, CAST(:V AS NUMERIC(18,4)), 1)",
                    {{"K", chave}, {"NUM", QStringLiteral("T-%1").arg(chave)}, {"V", QString::fromLatin1(valor)}});
    }

    void Cheque(qint64 chave, const char* numero, const char* valor, int status)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO, NUMERO, VALOR, CEDENTE, FK_BANCO, "
                    "FK_CHEQUETERCEIROSTATUS, DATAEMISSAO, DATARECEBIMENTO) VALUES (:K, :N, CAST(:V AS "
                    "NUMERIC(18,4)), 'MARIA', '001', :S, CURRENT_DATE, CURRENT_DATE)",
                    {{"K", chave}, {"N", numero}, {"V", valor}, {"S", status}});
    }

    TKxTestDatabase m_db;
    TKxModalRunner m_runner;
};

TEST_F(ChequeTerceiroScreensTest, ClientPaysTwoTitlesWithOneChequeTypedOnTheWizard)
{
    Titulo("FINCREC", 1, "100.00");
    Titulo("FINCREC", 2, "100.00");
    TFrmCRecChequeTerceiro wizard;
    wizard.setAttribute(Qt::WA_DeleteOnClose, false);
    wizard.CreateForm();
    wizard.show();
    {
        TKxScriptedMessageSink sink;
        wizard.Navega(2);
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("É obrigatório informar o cliente.")});
    }
    wizard.SetCliente(100);
    wizard.Navega(2);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsTitulos);
    ASSERT_EQ(wizard.qTitulos()->RecordCount(), 2);
    wizard.btMarcarTodosClick();
    wizard.Navega(2);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsCheques);
    wizard.edtNumero->setText("000123");
    wizard.edtValor->setText("250,00");
    wizard.edtCedente->setText("JOAO");
    wizard.SetBanco("001");
    ASSERT_TRUE(wizard.btAdicionar->isEnabled());
    wizard.btAdicionarClick();
    EXPECT_EQ(wizard.edtExcedente->text(), "50,00");
    {
        // The same number, bank and issuer again.
        TKxScriptedMessageSink sink;
        wizard.edtNumero->setText("000123");
        wizard.edtValor->setText("10,00");
        wizard.edtCedente->setText("JOAO");
        wizard.SetBanco("001");
        wizard.btAdicionarClick();
        EXPECT_EQ(sink.Texts(),
                  QStringList{QString::fromUtf8("Atenção, nºcheque, banco e cedente já informados anteriormente!")});
        EXPECT_EQ(wizard.Entradas().size(), 1);
    }
    TKxScriptedMessageSink sink{IDYES};
    wizard.Navega(2);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsProcesso);
    EXPECT_EQ(Coluna("SELECT COUNT(*) || ' ' || CAST(SUM(VALOR) AS NUMERIC(18,2)) FROM FINCHEQUETERCEIRO"),
              "1 250.00");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECCHEQUETERCEIROLINK"), "2");
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM FINCREC"), "10,10");
}

TEST_F(ChequeTerceiroScreensTest, ControlRefusesMixedStatesAndDepositsTheChequesInHand)
{
    Cheque(1, "C1", "100.00", 1);
    Cheque(2, "C2", "50.00", 1);
    Cheque(3, "C3", "70.00", 2);
    TFrmControleChequeTerceiro tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    tela.show();
    tela.Navega(2);
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsCheques);
    ASSERT_EQ(tela.qCheques()->RecordCount(), 3);
    EXPECT_TRUE(tela.Total() == TKxDecimal(22000, 2));
    tela.dbgCheques->SelectAllRows(true);
    {
        TKxScriptedMessageSink sink;
        tela.btModificarStatusClick();
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Selecione Apenas Cheques com mesmo Status.")});
    }
    QString total;
    KxSetModalRunner([&total](QDialog* dialogo) {
        auto* deposito = qobject_cast<TFrmChequeTerceiroDeposito*>(dialogo);
        if (!deposito)
            return 0;
        total = deposito->edtValorTotal->text();
        deposito->SetConta(1);
        deposito->SetApropriacao(10);
        deposito->btnFinishClick();
        return 1;
    });
    tela.btnDepositoClick();
    // The cheque already deposited is left out.
    EXPECT_EQ(total, "150,00");
    EXPECT_EQ(Coluna("SELECT LIST(FK_CHEQUETERCEIROSTATUS) FROM (SELECT * FROM FINCHEQUETERCEIRO ORDER BY 1)"),
              "2,2,2");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 110"), "2");
}

TEST_F(ChequeTerceiroScreensTest, SupplierIsPaidWithAChequePassedOn)
{
    Titulo("FINCPAG", 1, "100.00");
    Cheque(1, "C1", "100.00", 1);
    Cheque(2, "C2", "40.00", 2);
    TFrmCPagChequeTerceiro wizard;
    wizard.setAttribute(Qt::WA_DeleteOnClose, false);
    wizard.CreateForm();
    wizard.show();
    ASSERT_EQ(wizard.qCheques()->RecordCount(), 1);
    wizard.SetFornecedor(100);
    wizard.Navega(2);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsTitulos);
    wizard.dbgTitulos->SelectAllRows(true);
    wizard.Navega(2);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsCheques);
    {
        TKxScriptedMessageSink sink;
        wizard.Navega(2);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Insira ao menos 1 cheque para prosseguir.")});
    }
    wizard.dbgCheques->SelectAllRows(true);
    TKxScriptedMessageSink sink{IDYES};
    wizard.Navega(2);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsProcesso);
    EXPECT_EQ(Coluna("SELECT FK_CHEQUETERCEIROSTATUS FROM FINCHEQUETERCEIRO WHERE PK_CHEQUETERCEIRO = 1"), "3");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGCHEQUETERCEIROLINK"), "1");
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAG"), "10");
}

TEST_F(ChequeTerceiroScreensTest, SimpleModeRegistersTheChequesForTheClient)
{
    kxsql::Exec(C(), "UPDATE FATPREFERENCIA SET CHQTERCEIROSIMPLESCADASTRO = '1'");
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    TFrmCRecChequeTerceiro wizard;
    wizard.setAttribute(Qt::WA_DeleteOnClose, false);
    wizard.CreateForm();
    wizard.show();
    ASSERT_EQ(wizard.Paginas(), (QList<QWidget*>{wizard.tsFiltros, wizard.tsCheques, wizard.tsProcesso}));
    {
        TKxScriptedMessageSink sink;
        wizard.Navega(2);
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("É obrigatório informar o cliente.")});
    }
    wizard.SetCliente(100);
    wizard.Navega(2);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsCheques);
    wizard.edtNumero->setText("77");
    wizard.edtValor->setText("1.234,56");
    wizard.SetBanco("001");
    wizard.btAdicionarClick();
    TKxScriptedMessageSink sink{IDYES};
    wizard.Navega(2);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsProcesso);
    EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("Confirma gravação dos cheques preenchidos ?")});
    EXPECT_EQ(Coluna("SELECT NUMERO || ' ' || CAST(VALOR AS NUMERIC(18,2)) || ' ' || FK_CLIFOR FROM FINCHEQUETERCEIRO"),
              "77 1234.56 100");
    kxsql::Exec(C(), "UPDATE FATPREFERENCIA SET CHQTERCEIROSIMPLESCADASTRO = '0'");
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
}

TEST_F(ChequeTerceiroScreensTest, StatusChangeFromTheControlClearsTwoDepositedCheques)
{
    Cheque(1, "C1", "100.00", 2);
    Cheque(2, "C2", "50.00", 2);
    TFrmControleChequeTerceiro tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    tela.show();
    tela.Navega(2);
    ASSERT_EQ(tela.qCheques()->RecordCount(), 2);
    tela.dbgCheques->SelectAllRows(true);
    QStringList oferecidos;
    KxSetModalRunner([&oferecidos](QDialog* dialogo) {
        auto* status = qobject_cast<TFrmControleChequeTerceiroModificaStatus*>(dialogo);
        if (!status)
            return 0;
        for (int i = 0; i < status->cbNovoStatus->count(); ++i)
            oferecidos << status->cbNovoStatus->itemText(i);
        status->cbNovoStatus->setCurrentIndex(status->cbNovoStatus->findData(4));
        status->dataoperacao->setDate(QDate(2024, 3, 10));
        status->btnFinishClick();
        return 1;
    });
    tela.btModificarStatusClick();
    EXPECT_EQ(oferecidos, (QStringList{"Compensado", "Devolvido", "Devolvido ao cliente"}));
    EXPECT_EQ(Coluna("SELECT LIST(FK_CHEQUETERCEIROSTATUS || ' ' || DATACOMPENSACAO) FROM FINCHEQUETERCEIRO"),
              "4 2024-03-10,4 2024-03-10");
}

}  // namespace chequeterceiro_screens_test
