// The payables write-off screen, offscreen with scripted answers: the total
// or partial question and one posting, the closing date, the approval limit,
// receivables of the same party offset and settled in the same transaction,
// and the account AbreBaixaCPag gives back for each call.
#include "../cpag_fixture.h"
#include "mancpagdocbaixa.h"

#include "checkacess.h"
#include "checkautorizacao.h"
#include "chequeimpressao.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "formlauncher.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "grxmlprop.h"
#include "kxprintertext.h"
#include "grxmlreader.h"
#include "labeldbedit.h"
#include "manchequeconfirma.h"
#include "manconsadiantamentos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

using namespace cpagtest;

class CPagDocBaixaTest : public CPagTest {
protected:
    void SetUp() override
    {
        CPagTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        TCooperador* user = GetCooperador();
        user->SetId(1);
        user->SetStatus(QStringLiteral("2"));
        user->SetAdminLogin(false);
        FreeCheckAcess();
        CheckAcess()->Carrega(1, user->IsAdmin(), false);
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
    }

    void TearDown() override
    {
        KxSetModalRunner(m_runner);
        FreeCheckAcess();
        FreeCheckAutorizacao();
    }

    void Titulo_(qint64 chave, const char* valor, int situacao = 1)
    {
        Titulo t;
        t.chave = chave;
        t.numero = QStringLiteral("P-%1").arg(chave);
        t.valor = valor;
        t.situacao = situacao;
        NovoTitulo(t);
    }

    // A receivable of supplier 200, who is then also a client.
    void Receber(qint64 chave, const char* valor, const QDate& vencimento)
    {
        kxsql::Exec(C(), "UPDATE ALLCLIFOR SET CLIENTE = '1' WHERE PK_CLIFOR = 200");
        kxsql::Exec(C(),
                    "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                    "DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTVENCIMENTO, DTPREVISAOREC, "
                    "VALORPARCELA, FK_CONTACORRENTE) VALUES (:K, 1, 200, :NUM, 'RECEBER', 'R$', '1', 100, 1, 1000, "
                    "'2026-03-02', :VENC, :VENC, CAST(:V AS NUMERIC(18,4)), 1)",
                    {{"K", chave}, {"NUM", QStringLiteral("R-%1").arg(chave)}, {"VENC", vencimento},
                     {"V", QString::fromLatin1(valor)}});
    }

    std::unique_ptr<TmanCPagDocBaixa> Abre(qint64 titulo)
    {
        auto tela = std::make_unique<TmanCPagDocBaixa>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        tela->CarregaTitulo(titulo);
        tela->show();
        TKxDataSet* b = tela->Baixa();
        b->FieldByName("FK_TIPODOC")->SetAsInteger(40);
        b->FieldByName("VALORJUROSPAG")->SetAsBCD(Dec("0"));
        b->FieldByName("VALORMULTAPAG")->SetAsBCD(Dec("0"));
        return tela;
    }

    // "paid/situation" of the stored title.
    QString Estado(qint64 titulo) const
    {
        return Coluna("SELECT CAST(VALORBRUTOPAGO AS NUMERIC(18,2)) || '/' || FK_SITUACAO FROM FINCPAG "
                      "WHERE PK_CPAG = :K",
                      {{"K", titulo}});
    }

    // "receivable:gross:form" of each settlement, then the receivables' situations.
    QString Recebimentos() const
    {
        return Coluna("SELECT LIST(L.FK_CREC || ':' || CAST(B.VALORDOCTOREC AS NUMERIC(18,2)) || ':' || B.FK_TIPODOC, "
                      "',') FROM (SELECT * FROM FINCRECDOCBAIXA ORDER BY PK_CRECDOCBAIXA) B "
                      "JOIN FINCRECDOCBAIXALINK L ON L.FK_CRECDOCBAIXA = B.PK_CRECDOCBAIXA") +
               "|" + Coluna("SELECT LIST(FK_SITUACAO, ',') FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)");
    }

    TKxModalRunner m_runner;
};

TEST_F(CPagDocBaixaTest, AsksTotalOrPartialAndPostsOnce)
{
    Titulo_(1, "100.00");
    auto tela = Abre(1);
    TKxDataSet* b = tela->Baixa();
    EXPECT_EQ(b->FieldByName("VALORDOCTOPAG")->AsBCD(), Dec("100.00"));
    EXPECT_EQ(b->FieldByName("FK_CONTACORRENTE")->AsInteger(), 1);
    EXPECT_FALSE(tela->pgc->isTabVisible(tela->pgc->indexOf(tela->tsCompensacao)));

    struct Caso {
        const char* valor;
        const char* pergunta;
    };
    for (const Caso& c : {Caso{"60.00", "Confirma Baixa \"Parcial\"?"}, Caso{"100.00", "Confirma Baixa \"Total\"?"}}) {
        SCOPED_TRACE(c.valor);
        b->FieldByName("VALORDOCTOPAG")->SetAsBCD(Dec(c.valor));
        TKxScriptedMessageSink sink{IDNO};
        tela->btnBaixaLiquidClick();
        ASSERT_GE(sink.Count(), 1);
        EXPECT_EQ(sink.Asked()[0].Text, QString::fromUtf8(c.pergunta));
        EXPECT_EQ(Estado(1), "0.00/1");
    }

    TKxScriptedMessageSink sink{IDYES};
    tela->btnBaixaLiquidClick();
    EXPECT_TRUE(tela->Baixou());
    EXPECT_EQ(tela->ContaBaixa(), 1);
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Baixa   Realizada com Sucesso!"));
    EXPECT_EQ(Estado(1), "100.00/10");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXA"), "1");
    // A second press writes nothing more.
    tela->btnBaixaLiquidClick();
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXA"), "1");
}

// The header both write-off screens share: the payables side names the
// expected payment date, shown after the due date; the balance takes the
// side's caption.
TEST_F(CPagDocBaixaTest, HeaderShowsTheExpectedPaymentDateAfterTheDueDate)
{
    Titulo_(1, "100.00");
    kxsql::Exec(C(), "UPDATE FINCPAG SET DTVENCIMENTO = '2026-04-10', DTPREVISAOPAG = '2026-04-15' WHERE PK_CPAG = 1");
    auto tela = Abre(1);
    auto* grade = qobject_cast<QGridLayout*>(tela->edtTitulo->parentWidget()->layout());
    ASSERT_NE(grade, nullptr);
    QStringList rotulos, valores;
    for (int coluna = 0; coluna < 6; ++coluna) {
        auto* rotulo = qobject_cast<QLabel*>(grade->itemAtPosition(0, coluna)->widget());
        auto* valor = qobject_cast<QLineEdit*>(grade->itemAtPosition(1, coluna)->widget());
        ASSERT_TRUE(rotulo && valor) << coluna;
        rotulos << rotulo->text();
        valores << valor->text();
    }
    EXPECT_EQ(rotulos, QStringList({QString::fromUtf8("Título"), "Dt. Vencimento", QString::fromUtf8("Previsão Pagto."),
                                    QString::fromUtf8("Valor Título"), QString::fromUtf8("Valor Líquido Título"),
                                    QString::fromUtf8("Saldo à Pagar")}));
    EXPECT_EQ(valores.mid(0, 3), QStringList({"P-1", "10/04/2026", "15/04/2026"}));
    EXPECT_EQ(tela->edtPrevisao->objectName(), "edtPrevisao");
}

// From the menu the screen has no title: the user types its ID or its
// document; a title not open, or not found, is said so and asked again.
TEST_F(CPagDocBaixaTest, OpenedFromTheMenuLoadsTheTypedTitle)
{
    Titulo_(1, "100.00", 10);  // already paid
    Titulo_(2, "80.00");
    const std::function<QString()> antes = TmanCPagDocBaixa::PedeTitulo;
    QStringList respostas = {QStringLiteral("1"), QStringLiteral("P-2")};
    TmanCPagDocBaixa::PedeTitulo = [&] { return respostas.isEmpty() ? QString() : respostas.takeFirst(); };
    TKxScriptedMessageSink sink;
    auto tela = std::make_unique<TmanCPagDocBaixa>();
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->CreateForm();
    tela->show();
    TmanCPagDocBaixa::PedeTitulo = antes;
    EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("Nenhum título a pagar em aberto com o ID ou documento \"1\".")});
    EXPECT_EQ(tela->Titulo()->DataSet()->FieldByName("PK_CPAG")->AsInteger(), 2);
    EXPECT_EQ(tela->edtTitulo->text(), "P-2");
    EXPECT_EQ(tela->Baixa()->FieldByName("VALORDOCTOPAG")->AsBCD(), Dec("80.00"));
    EXPECT_TRUE(tela->btnBaixaLiquid->isEnabled());
}

TEST_F(CPagDocBaixaTest, ChequeWriteOffWaitsAndOffersToReturn)
{
    Titulo_(1, "100.00");
    auto tela = Abre(1);
    tela->Baixa()->FieldByName("FK_TIPODOC")->SetAsInteger(20);
    tela->FK_TIPODOCClick();
    EXPECT_FALSE(tela->NUMDOCTOPAG->isEnabled());
    TKxScriptedMessageSink sink{IDYES};
    tela->btnBaixaLiquidClick();
    EXPECT_TRUE(tela->Baixou());
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Baixa   Realizada! Aguardando Emissão de Cheque!"));
    EXPECT_EQ(tela->btnCancelar->text(), "&Retornar");
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(Estado(1), "0.00/20");
}

// The write-off that waits for its cheque prints it: the issue form and the
// confirmation answer, the cheque is recorded with the write-off completed,
// and the screen closes.
TEST_F(CPagDocBaixaTest, WaitingChequeIsPrintedRecordedAndTheScreenCloses)
{
    TGRXMLReader layout;
    layout.SetActive(true);
    layout.ForceProp(QStringLiteral("TypePrinter"))->SetTypedValue(QStringLiteral("String"), QStringLiteral("M"));
    kxsql::Exec(C(), "INSERT INTO GRLAYOUT (PK_LAYOUT, DESCRICAO, GRUPO, DATA) VALUES (1, 'CHEQUE', 'CHEQUE', :D)",
                {{"D", layout.GetXMLText()}});
    kxsql::Exec(C(), "UPDATE ALLCONTACORRENTE SET FK_LAYOUT = 1 WHERE PK_CONTACORRENTE = 1");
    Titulo_(1, "100.00");
    auto tela = Abre(1);
    tela->Baixa()->FieldByName("FK_TIPODOC")->SetAsInteger(20);
    tela->FK_TIPODOCClick();
    {
        TKxScriptedMessageSink sink{IDYES};
        tela->btnBaixaLiquidClick();
    }
    ASSERT_TRUE(tela->btnImprimirCheque->isVisible());
    ASSERT_TRUE(tela->btnImprimirCheque->isEnabled());

    QTemporaryDir dir;
    const QString saida = dir.filePath(QStringLiteral("cheque.prn"));
    QFile(saida).open(QIODevice::WriteOnly);
    QStringList telas;
    KxSetModalRunner([&](QDialog* d) {
        if (auto* emissao = qobject_cast<TChequeImpressao*>(d)) {
            telas << emissao->FAVORECIDO->text();
            emissao->cbImpressora->addItem(saida);
            emissao->cbImpressora->setCurrentIndex(emissao->cbImpressora->count() - 1);
            emissao->NUMCHEQUE->setText(QStringLiteral("321"));
            emissao->btnImprimir->click();
        } else if (auto* confirma = qobject_cast<TmanChequeConfirma*>(d)) {
            telas << confirma->lvCheque->topLevelItem(0)->text(0);
            confirma->chkImprimirCopia->setChecked(true);
            confirma->btnConfirmar->click();
        }
        return d->result();
    });
    QStringList dialogos;
    const QString copia = dir.filePath(QStringLiteral("copia.prn"));
    QFile(copia).open(QIODevice::WriteOnly);
    TKxPrinterText::SetSelecaoImpressoraHook([&dialogos, &copia](const QString& caption, QString& impressora, int&) {
        dialogos << caption;
        impressora = copia;
        return true;
    });
    TKxScriptedMessageSink sink{IDYES};
    tela->btnImprimirCheque->click();
    TKxPrinterText::SetSelecaoImpressoraHook(nullptr);
    // The copy asked for in the confirmation follows, on its own dialog.
    EXPECT_EQ(dialogos, QStringList{QString::fromUtf8("Impressão de Cópia de Cheques")});
    QFile impresso(copia);
    ASSERT_TRUE(impresso.open(QIODevice::ReadOnly));
    EXPECT_EQ(impresso.readAll().count("\r\n"), 19 + 1);
    EXPECT_EQ(telas, QStringList({"FORNECEDOR TESTE", "321"}));
    EXPECT_EQ(sink.Texts(), QStringList());
    EXPECT_EQ(Coluna("SELECT NUMCHEQUE || '/' || CAST(VALORCHEQUE AS NUMERIC(18,2)) || '/' || FAVORECIDO "
                     "FROM FINCHEQUE"),
              "321/100.00/FORNECEDOR TESTE");
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM FINCPAGDOCBAIXA"), "10");
    EXPECT_GT(QFile(saida).size(), 0);
    EXPECT_FALSE(tela->isVisible());
}

TEST_F(CPagDocBaixaTest, PaymentOnTheClosingDateIsRefused)
{
    Titulo_(1, "100.00");
    auto tela = Abre(1);
    TKxDataSet* b = tela->Baixa();
    const QDate pagamento = b->FieldByName("DTPAGAMENTO")->AsDate();
    kxsql::Exec(C(), "INSERT INTO ALLFECHAMENTO (PK_FECHAMENTO, DATA) VALUES (1, :D)", {{"D", pagamento}});
    TKxScriptedMessageSink sink{IDYES};
    EXPECT_EQ(MensagemDe([&] { tela->btnBaixaLiquidClick(); }),
              QString::fromUtf8("-Não é possível fazer a baixa com esta data de \rpagamento. A data de fechamento do "
                                "sistema é ") +
                  pagamento.toString("dd/MM/yyyy") + ".");
    EXPECT_EQ(Estado(1), "0.00/1");
    b->FieldByName("DTPAGAMENTO")->SetAsDate(pagamento.addDays(1));
    EXPECT_TRUE(tela->ValidaDados());
}

TEST_F(CPagDocBaixaTest, BeyondTheApprovalLimitClosesWithoutWriteOff)
{
    m_db.Execute({"INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
                  "VALUES (1, 'NIVEL', 'NIVEL', 0, 100, 1)",
                  "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (1, 1, 1)",
                  "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, 1)"});
    Titulo_(1, "500.00");
    Titulo_(2, "80.00");
    {
        auto tela = Abre(1);
        // Yes to the question, No to asking for an authorisation.
        TKxScriptedMessageSink sink{IDYES, IDNO};
        tela->btnBaixaLiquidClick();
        EXPECT_FALSE(tela->Baixou());
        EXPECT_FALSE(tela->isVisible());
        EXPECT_EQ(Estado(1), "0.00/1");
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXA"), "0");
    }
    auto tela = Abre(2);
    TKxScriptedMessageSink sink{IDYES};
    tela->btnBaixaLiquidClick();
    EXPECT_TRUE(tela->Baixou());
    EXPECT_EQ(Estado(2), "80.00/10");
}

TEST_F(CPagDocBaixaTest, ChosenAdvanceIsDeductedFromThePayment)
{
    Titulo_(1, "100.00");
    auto tela = Abre(1);
    QString tipo;
    KxSetModalRunner([&](QDialog* dialogo) {
        if (auto* consulta = qobject_cast<TmanConsAdiantamentos*>(dialogo)) {
            tipo = consulta->TipoCliFor;
            EXPECT_EQ(consulta->PkCliFor, 200);
            consulta->SaldoSelecionado = Dec("40.00");
        }
        return 1;
    });
    tela->btnConsAdiantamentosClick();
    EXPECT_EQ(tipo, "F");
    EXPECT_EQ(tela->Baixa()->FieldByName("VALORADIANTAMENTO")->AsBCD(), Dec("40.00"));
    EXPECT_EQ(tela->edtPagamentoLiquido->text(), "60,00");
}

class CompensacaoCPagTest : public CPagDocBaixaTest {
protected:
    void SetUp() override
    {
        CPagDocBaixaTest::SetUp();
        Titulo_(1, "600.00");
        Receber(7, "500.00", QDate(2026, 5, 10));
        Receber(6, "300.00", QDate(2026, 4, 10));
    }
};

TEST_F(CompensacaoCPagTest, TwoReceivablesOffsetAndSettledWithThePayment)
{
    auto tela = Abre(1);
    ASSERT_TRUE(tela->pgc->isTabVisible(tela->pgc->indexOf(tela->tsCompensacao)));
    ASSERT_EQ(tela->cdsCompensacao->RecordCount(), 2);
    // By due date: the 300,00 first.
    EXPECT_EQ(tela->cdsCompensacao->FieldByName("pk_crec")->AsInteger(), 6);
    tela->btnMarcarTodosClick();
    TKxDataSet* b = tela->Baixa();
    EXPECT_EQ(b->FieldByName("VALOROUTRASDEDUC")->AsBCD(), Dec("600.00"));
    EXPECT_EQ(b->FieldByName("FK_TIPODOC")->AsInteger(), 170);
    EXPECT_EQ(b->FieldByName("DESCRICAODEDUC")->AsString(), QString::fromUtf8("COMPENSAÇÃO DE TÍTULOS"));
    EXPECT_EQ(tela->lblTotaisCompensacao->text(),
              QString::fromUtf8("Qtd. Títulos selecionados 2   Total Compensado R$ 600,00"));

    TKxScriptedMessageSink sink{IDYES};
    tela->btnBaixaLiquidClick();
    EXPECT_TRUE(tela->Baixou()) << sink.Texts().join('|').toStdString();
    EXPECT_EQ(Recebimentos(), "6:300.00:170,7:300.00:170|10,9");
    EXPECT_EQ(Estado(1), "600.00/10");
    EXPECT_EQ(Coluna("SELECT FK_TIPODOC FROM FINCPAGDOCBAIXA"), "170");
}

TEST_F(CompensacaoCPagTest, AFailureAfterTheSettlementsRollsAllBack)
{
    m_db.Execute({"CREATE EXCEPTION E_TESTE_COMP 'recebimento recusado'",
                  "CREATE TRIGGER TESTE_COMP FOR FINCREC BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CREC = 7 AND NEW.FK_SITUACAO <> OLD.FK_SITUACAO) THEN EXCEPTION E_TESTE_COMP; END"});
    auto tela = Abre(1);
    tela->btnMarcarTodosClick();
    const QString antes = Recebimentos();
    TKxScriptedMessageSink sink{IDYES};
    tela->btnBaixaLiquidClick();
    EXPECT_FALSE(tela->Baixou());
    EXPECT_TRUE(sink.Last().Text.startsWith(QString::fromUtf8("Erro na baixa do título !\r\n>> ")));
    EXPECT_EQ(Recebimentos(), antes);
    EXPECT_EQ(Estado(1), "0.00/1");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXA"), "0");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINMOVCTACORR"), "0");
    EXPECT_FALSE(C()->InTransaction());
    // The typed write-off is still there to try again once the cause is gone.
    m_db.Execute({"DROP TRIGGER TESTE_COMP"});
    TKxScriptedMessageSink outra{IDYES};
    tela->btnBaixaLiquidClick();
    EXPECT_TRUE(tela->Baixou()) << outra.Texts().join('|').toStdString();
    EXPECT_EQ(Recebimentos(), "6:300.00:170,7:300.00:170|10,9");
    EXPECT_EQ(Estado(1), "600.00/10");
}

TEST_F(CompensacaoCPagTest, OffsetOfZeroOrLessIsRefused)
{
    auto tela = Abre(1);
    TKxDataSet* b = tela->Baixa();
    for (const char* deducoes : {"600.00", "650.00"}) {
        SCOPED_TRACE(deducoes);
        b->FieldByName("VALOROUTRASDEDUC")->SetAsBCD(Dec(deducoes));
        tela->cdsCompensacao->First();
        TKxScriptedMessageSink sink;
        tela->MarcaCompensacao(true);
        EXPECT_EQ(sink.Count(), 1);
        EXPECT_TRUE(tela->Selecionados().isEmpty());
        EXPECT_FALSE(tela->dbgCompensacao->GetRowSelected());
        EXPECT_EQ(b->FieldByName("VALOROUTRASDEDUC")->AsBCD(), Dec(deducoes));
    }
}

TEST_F(CPagDocBaixaTest, AbreBaixaCPagGivesTheAccountOfEachCall)
{
    Titulo_(1, "100.00");
    Titulo_(2, "100.00");
    Titulo_(3, "100.00", 10);
    bool paga = true;
    KxSetModalRunner([&](QDialog* dialogo) {
        auto* tela = qobject_cast<TmanCPagDocBaixa*>(dialogo);
        if (!tela)
            return 0;
        tela->show();
        if (paga) {
            tela->Baixa()->FieldByName("FK_TIPODOC")->SetAsInteger(40);
            TKxScriptedMessageSink sink{IDYES};
            tela->btnBaixaLiquidClick();
        } else {
            tela->btnCancelarClick();
        }
        return tela->result();
    });
    EXPECT_EQ(TmanCPagDocBaixa::AbreBaixaCPag(1), 1);
    paga = false;
    EXPECT_EQ(TmanCPagDocBaixa::AbreBaixaCPag(2), 0);
    EXPECT_EQ(Estado(2), "0.00/1");
    EXPECT_EQ(MensagemDe([] { TmanCPagDocBaixa::AbreBaixaCPag(3); }),
              QString::fromUtf8("-A situação do Título não permite que seja baixado!"));
    EXPECT_EQ(MensagemDe([] { TmanCPagDocBaixa::AbreBaixaCPag(99); }),
              QString::fromUtf8("-Título de ID 99 não localizado para efetuar a baixa!"));
}

}  // namespace
