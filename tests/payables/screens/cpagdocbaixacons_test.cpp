// The write-off list of the payables screen, offscreen with scripted answers:
// which titles offer the cancelling (renegotiated, reconciled, administrator,
// the right to cancel), a single cancelling, and a cheque of three
// write-offs cancelled together.
#include "../cpag_fixture.h"
#include "mancpagdocbaixacons.h"

#include "chequeimpressao.h"
#include "checkacess.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "manchequeconfirma.h"
#include "manconsdoctoscheque.h"
#include "dlgselprinter.h"
#include "formlauncher.h"
#include "kxedit.h"
#include "kxprintertext.h"
#include "procbordero.h"
#include "cooperador.h"
#include "fincpagdocbaixa.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTreeWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace cpagtest;

class CPagDocBaixaConsTest : public CPagTest {
protected:
    void SetUp() override
    {
        CPagTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        Administrador();
    }

    void TearDown() override
    {
        Administrador();
        FreeCheckAcess();
    }

    void Administrador()
    {
        TCooperador* user = GetCooperador();
        user->SetId(1);
        user->SetStatus(QStringLiteral("2"));
        user->SetAdminLogin(false);
        FreeCheckAcess();
        CheckAcess()->Carrega(1, user->IsAdmin(), false);
    }

    // Users 30 and 31 of cells 2 and 3, not administrators; only cell 3 has
    // the right to cancel write-offs.
    void Usuarios()
    {
        m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (30, 'ANA', 'ANA', '1')",
                      "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (31, 'BIA', 'BIA', '1')",
                      "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (2, 'Financeiro')",
                      "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (3, 'Tesouraria')",
                      "INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) VALUES (2, 2, 30)",
                      "INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) VALUES (3, 3, 31)",
                      "INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) VALUES (2, 2, 1)",
                      "INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) VALUES (3, 3, 1)",
                      "INSERT INTO WFCELULAATIVIDADE (PK_CelulaAtividade, FK_Celula, FK_Atividade, Parametros) "
                      "SELECT 900, 3, PK_ATIVIDADE, '' FROM WFATIVIDADE WHERE APELIDO = 'actFinCpagCancBaixa'"});
    }

    void Entra(int usuario)
    {
        if (usuario == 1) {
            Administrador();
            return;
        }
        TCooperador* user = GetCooperador();
        user->SetId(usuario);
        user->SetStatus(QStringLiteral("1"));
        user->SetAdminLogin(false);
        FreeCheckAcess();
        CheckAcess()->Carrega(usuario, user->IsAdmin(), false);
    }

    // Title `chave` paid by one write-off of the same key and value, counted
    // (10) unless a kind is given.
    void Paga(qint64 chave, const char* valor = "100.00", int tipoDoc = 40, int situacao = 10)
    {
        Titulo t;
        t.chave = chave;
        t.numero = QStringLiteral("P-%1").arg(chave);
        t.valor = valor;
        t.situacao = situacao == 20 || situacao == 22 ? situacao : 10;
        t.pago = situacao == 10 ? valor : "0";
        NovoTitulo(t);
        const QVariantMap p{{"K", chave}, {"V", QString::fromLatin1(valor)}, {"T", tipoDoc}, {"S", situacao}};
        kxsql::Exec(C(),
                    "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_CONTACORRENTE, FK_TIPODOC, FK_SITUACAO, "
                    "FK_USUARIOS, DTPAGAMENTO, NUMDOCTOPAG, VALORDOCTOPAG) VALUES (:K, 1, :T, :S, 1, "
                    "'2026-03-10', 'D-1', CAST(:V AS NUMERIC(18,4)))",
                    p);
        kxsql::Exec(C(), "INSERT INTO FINCPAGDOCBAIXALINK (FK_CPAG, FK_CPAGDOCBAIXA) VALUES (:K, :K)", p);
    }

    // The write-off's movement on account 1, reconciled or not.
    void Movimento(qint64 baixa, bool conciliado)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                    "TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_TIPODOC, NUMDOCTO, DTCONCILIACAO) "
                    "VALUES (:K, 1, 1, '2026-03-10', 100, 'D', 1, 60, :K, 40, 'D-1', :C)",
                    {{"K", baixa}, {"C", conciliado ? QVariant(QDate(2026, 3, 31)) : QVariant()}});
    }

    // The frame as the payables screen holds it on title `chave`.
    std::unique_ptr<TmanCPagDocBaixaCons> Abre(qint64 chave)
    {
        m_titulo = Carrega(chave);
        auto frame = std::make_unique<TmanCPagDocBaixaCons>(nullptr, m_titulo.get());
        frame->SetPkTitulo(chave);
        frame->SetValorTitulo(m_titulo->DataSet()->FieldByName("VALORPARCELA")->AsBCD());
        frame->SetSaldoPagar(m_titulo->SaldoAPagar());
        frame->Atualizar();
        return frame;
    }

    QString Estado(qint64 titulo) const
    {
        return Coluna("SELECT CAST(VALORPAGO AS NUMERIC(18,2)) || '/' || FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = :K",
                      {{"K", titulo}});
    }

    TEntidadeCustom::Ptr<TfinCPag> m_titulo;
};

TEST_F(CPagDocBaixaConsTest, CancelButtonByRenegotiationReconcilingAndRights)
{
    Usuarios();
    struct Caso {
        const char* nome;
        int tipoDoc;
        int movimento;  // 0 none, 1 open, 2 reconciled
        int usuario;    // 1 administrator, 30 without the right, 31 with it
        int situacaoTitulo;
        bool habilitado;
    } casos[] = {
        {"administrador, sem movimento", 40, 0, 1, 10, true},
        {"administrador, movimento aberto", 40, 1, 1, 10, true},
        {"administrador, movimento conciliado", 40, 2, 1, 10, false},
        {"renegociação", 160, 0, 1, 10, false},
        {"sem o direito", 40, 0, 30, 10, false},
        {"com o direito", 40, 0, 31, 10, true},
        {"com o direito, conciliado", 40, 2, 31, 10, false},
        {"com o direito, título cancelado", 40, 0, 31, 3, false},
    };
    qint64 chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Paga(++chave, "100.00", caso.tipoDoc);
        if (caso.movimento)
            Movimento(chave, caso.movimento == 2);
        if (caso.situacaoTitulo == 3)
            kxsql::Exec(C(), "UPDATE FINCPAG SET FK_SITUACAO = 3 WHERE PK_CPAG = :K", {{"K", chave}});
        Entra(caso.usuario);
        auto frame = Abre(chave);
        EXPECT_EQ(frame->qCPagDocBaixa->IsEmpty(), caso.situacaoTitulo == 3);
        EXPECT_EQ(frame->btnCancelarLanctoBaixa->isEnabled(), caso.habilitado);
        if (!caso.habilitado) {
            // Called without the button, the cancelling is refused all the same.
            TKxScriptedMessageSink sink{IDYES, IDYES};
            frame->btnCancelarLanctoBaixaClick();
            EXPECT_EQ(sink.Count(), 0);
            EXPECT_NE(Coluna("SELECT FK_SITUACAO FROM FINCPAGDOCBAIXA WHERE PK_CPAGDOCBAIXA = :K", {{"K", chave}}),
                      "3");
        }
    }
}

TEST_F(CPagDocBaixaConsTest, SingleCancellingAsksAndGivesTheTitleBack)
{
    Paga(1);
    auto frame = Abre(1);
    int avisos = 0;
    frame->AoCancelarBaixa = [&](TmanCPagDocBaixaCons*) { ++avisos; };
    ASSERT_TRUE(frame->btnCancelarLanctoBaixa->isEnabled());

    // No leaves everything as it was.
    {
        TKxScriptedMessageSink sink;
        sink.Answer(IDNO);
        frame->btnCancelarLanctoBaixaClick();
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Confirma o \"Cancelamento da Baixa do documento\" ?"));
    }
    EXPECT_EQ(Estado(1), "100.00/10");
    EXPECT_FALSE(frame->qCPagDocBaixa->IsEmpty());
    EXPECT_FALSE(frame->BaixaCancelada());
    EXPECT_EQ(avisos, 0);

    {
        TKxScriptedMessageSink sink;
        sink.Answer(IDYES);
        frame->btnCancelarLanctoBaixaClick();
        EXPECT_EQ(sink.Count(), 1) << sink.Texts().join('|').toStdString();
    }
    EXPECT_EQ(Estado(1), "0.00/1");
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAGDOCBAIXA WHERE PK_CPAGDOCBAIXA = 1"), "3");
    EXPECT_TRUE(frame->qCPagDocBaixa->IsEmpty());
    EXPECT_TRUE(frame->BaixaCancelada());
    EXPECT_FALSE(frame->btnCancelarLanctoBaixa->isEnabled());
    EXPECT_EQ(frame->edtSaldoPagar->text(), "100,00");
    EXPECT_EQ(avisos, 1);
}

TEST_F(CPagDocBaixaConsTest, ChequeOfThreeWriteOffsCancelsThemAllWhenConfirmed)
{
    for (qint64 t = 1; t <= 3; ++t)
        Paga(t, "100.00", 20);
    m_db.Execute({"INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, VALORCHEQUE, FK_CONTACORRENTE, DTEMISSAO, "
                  "SITUACAOCHEQUE, FAVORECIDO, FK_TIPODOC) VALUES (7, '000123', 300, 1, '2026-03-10', 1, "
                  "'FORNECEDOR TESTE', 20)",
                  "INSERT INTO FINCPAGCHEQUELINK (FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (7, 1)",
                  "INSERT INTO FINCPAGCHEQUELINK (FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (7, 2)",
                  "INSERT INTO FINCPAGCHEQUELINK (FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (7, 3)"});
    auto frame = Abre(2);
    // The details show the cheque that paid it.
    EXPECT_EQ(frame->edtCheque->text(), "000123");
    EXPECT_EQ(frame->edtFavorecido->text(), "FORNECEDOR TESTE");
    EXPECT_EQ(frame->lblCheque->text(), QString::fromUtf8("Cheque número"));

    // The documents of the cheque: "Cancelar Todas" asks before it accepts.
    QStringList documentos;
    const TKxModalRunner anterior = KxSetModalRunner([&documentos](QDialog* d) {
        auto* lote = qobject_cast<TmanConsDoctosCheque*>(d);
        EXPECT_NE(lote, nullptr);
        if (!lote)
            return 0;
        documentos.clear();
        for (int i = 0; i < lote->grdDocumentos->rowCount(); ++i)
            documentos << lote->grdDocumentos->item(i, 0)->text();
        lote->btnCancelarTodas->click();
        return lote->result();
    });
    struct RestauraRunner {
        TKxModalRunner runner;
        ~RestauraRunner() { KxSetModalRunner(runner); }
    } restaura{anterior};

    // Not wanting to see the others cancels nothing; nor does refusing the list.
    for (int resposta : {IDNO, IDYES}) {
        TKxScriptedMessageSink sink;
        sink.Answer(resposta);
        sink.Answer(IDNO);
        frame->btnCancelarLanctoBaixaClick();
        EXPECT_TRUE(sink.Texts().value(0).startsWith("Existem outras baixas associadas ao documento."));
        EXPECT_EQ(sink.Count(), resposta == IDYES ? 2 : 1);
        EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM FINCPAGDOCBAIXA"), "10,10,10");
    }

    TKxScriptedMessageSink sink;
    sink.Answer(IDYES);
    sink.Answer(IDYES);
    frame->btnCancelarLanctoBaixaClick();
    ASSERT_EQ(sink.Count(), 2) << sink.Texts().join('|').toStdString();
    EXPECT_EQ(sink.Texts()[1], "Confirma o \"Cancelamento de todos as Baixas\" ?");
    // The list names the three titles paid by the cheque.
    EXPECT_EQ(documentos, QStringList({"P-1", "P-2", "P-3"}));
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM FINCPAGDOCBAIXA"), "3,3,3");
    for (qint64 t = 1; t <= 3; ++t)
        EXPECT_EQ(Estado(t), "0.00/1") << t;
    EXPECT_EQ(Coluna("SELECT SITUACAOCHEQUE FROM FINCHEQUE"), "3");
    EXPECT_TRUE(frame->BaixaCancelada());
    EXPECT_TRUE(frame->qCPagDocBaixa->IsEmpty());
}

TEST_F(CPagDocBaixaConsTest, WaitingWriteOffsShowWhatIsStillToBeIssued)
{
    struct Caso {
        int situacao;
        const char* aviso;
        const char* rotulo;
    } casos[] = {{20, "CHEQUE A EMITIR", "Cheque número"},
                 {22, "BORDERÔ A EMITIR", "Borderô número"},
                 {10, "", "Docto. número"}};
    qint64 chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.situacao);
        Paga(++chave, "100.00", 40, caso.situacao);
        auto frame = Abre(chave);
        frame->show();
        EXPECT_EQ(frame->lblObservacao->text(), QString::fromUtf8(caso.aviso));
        EXPECT_EQ(frame->lblCheque->text(), QString::fromUtf8(caso.rotulo));
        EXPECT_EQ(frame->lblObservacao->isVisible(), caso.situacao != 10);
        EXPECT_EQ(frame->dbg->model()->data(frame->dbg->model()->index(0, 11)).toString(),
                  caso.situacao == 10 ? QString() : QStringLiteral("Pendente"));
        EXPECT_EQ(frame->dbg->model()->data(frame->dbg->model()->index(0, 9)).toString(), "100,00");
    }
}

// A write-off waiting for its borderô opens the borderô wizard preset on its
// payment date, account and bank with its row selected; printing there
// records the borderô and completes the write-off.
TEST_F(CPagDocBaixaConsTest, WaitingBorderoOpensTheWizardPresetAndPrints)
{
    m_db.Execute({"UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('237', 'BANCO') "
                  "MATCHING (PK_BANCOS)",
                  "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, DIGITO) "
                  "VALUES (10, '237', '1234', '5')",
                  "UPDATE ALLCONTACORRENTE SET FK_AGENCIABANCARIA = 10 WHERE PK_CONTACORRENTE = 1"});
    Paga(1, "100.00", 125, 22);
    auto frame = Abre(1);
    frame->show();
    ASSERT_TRUE(frame->btnImprimirCheque->isVisible());
    ASSERT_TRUE(frame->btnImprimirCheque->isEnabled());
    QTemporaryDir dir;
    TDlgSelPrinter::ModalRunner = [](QComboBox*, QComboBox*) { return true; };
    QStringList vistos;
    const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* d) {
        auto* wizard = qobject_cast<TprocBordero*>(d);
        EXPECT_NE(wizard, nullptr);
        if (!wizard)
            return 0;
        vistos << wizard->DtInicial->text() << wizard->DtEmissao->text() << wizard->Banco()
               << QString::number(wizard->ContaCorrente()) << QString::number(wizard->grdTitulos->rowCount())
               << QString::number(wizard->grdTitulos->item(0, 0)->checkState());
        wizard->SetPastaLayout(dir.path());
        wizard->Impressora().FileName = dir.filePath(QStringLiteral("bordero.prn"));
        wizard->NumBorderoImp->setText(QStringLiteral("40"));
        wizard->btImprimir->click();
        return 1;
    });
    TKxScriptedMessageSink sink{IDYES};
    frame->btnImprimirCheque->click();
    KxSetModalRunner(anterior);
    TDlgSelPrinter::ModalRunner = nullptr;
    EXPECT_EQ(vistos, QStringList({"10/03/2026", "10/03/2026", "237", "1", "1", QString::number(Qt::Checked)}));
    EXPECT_TRUE(frame->ChequeImpresso());
    EXPECT_EQ(Coluna("SELECT NUMCHEQUE || '/' || FK_TIPODOC FROM FINCHEQUE"), "40/125");
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAGDOCBAIXA WHERE PK_CPAGDOCBAIXA = 1"), "10");
}

// A write-off waiting for its cheque prints it from the list: the payee the
// host gave, the number typed, the cheque recorded with the write-off
// completed, and the host told.
TEST_F(CPagDocBaixaConsTest, WaitingChequeIsPrintedFromTheList)
{
    TGRXMLReader layout;
    layout.SetActive(true);
    layout.ForceProp(QStringLiteral("TypePrinter"))->SetTypedValue(QStringLiteral("String"), QStringLiteral("M"));
    kxsql::Exec(C(), "INSERT INTO GRLAYOUT (PK_LAYOUT, DESCRICAO, GRUPO, DATA) VALUES (1, 'CHEQUE', 'CHEQUE', :D)",
                {{"D", layout.GetXMLText()}});
    kxsql::Exec(C(), "UPDATE ALLCONTACORRENTE SET FK_LAYOUT = 1 WHERE PK_CONTACORRENTE = 1");
    Paga(1, "100.00", 20, 20);
    auto frame = Abre(1);
    frame->SetFavorecido(QStringLiteral("PAGUE A"));
    int avisos = 0;
    frame->AoAlterarBaixa = [&avisos](TmanCPagDocBaixaCons*) { ++avisos; };
    QTemporaryDir dir;
    const QString saida = dir.filePath(QStringLiteral("cheque.prn"));
    QFile(saida).open(QIODevice::WriteOnly);
    QStringList telas;
    const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* d) {
        if (auto* emissao = qobject_cast<TChequeImpressao*>(d)) {
            telas << emissao->FAVORECIDO->text();
            emissao->cbImpressora->addItem(saida);
            emissao->cbImpressora->setCurrentIndex(emissao->cbImpressora->count() - 1);
            emissao->NUMCHEQUE->setText(QStringLiteral("88"));
            emissao->btnImprimir->click();
        } else if (auto* confirma = qobject_cast<TmanChequeConfirma*>(d)) {
            telas << confirma->lvCheque->topLevelItem(0)->text(0);
            confirma->btnConfirmar->click();
        }
        return d->result();
    });
    TKxScriptedMessageSink sink{IDYES};
    frame->btnImprimirChequeClick();
    KxSetModalRunner(anterior);
    EXPECT_EQ(telas, QStringList({"PAGUE A", "88"}));
    EXPECT_EQ(Coluna("SELECT NUMCHEQUE || '/' || FAVORECIDO FROM FINCHEQUE"), "88/PAGUE A");
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAGDOCBAIXA WHERE PK_CPAGDOCBAIXA = 1"), "10");
    EXPECT_TRUE(frame->ChequeImpresso());
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(frame->edtCheque->text(), "88");
}

}  // namespace

namespace {

using namespace cpagtest;

// A write-off another workstation cancelled while the list still showed it.
TEST_F(CPagDocBaixaConsTest, CancellingAWriteOffCancelledElsewhereSaysWhy)
{
    Paga(1);
    auto frame = Abre(1);
    kxsql::Exec(C(), "UPDATE FINCPAGDOCBAIXA SET FK_SITUACAO = 3 WHERE PK_CPAGDOCBAIXA = 1");
    TKxScriptedMessageSink sink{IDYES};
    EXPECT_EQ(MensagemDe([&] { frame->btnCancelarLanctoBaixaClick(); }),
              QString::fromUtf8("-Erro no cancelamento da Baixa !\r\nMensage: -Baixa já cancelada!"));
    EXPECT_FALSE(frame->BaixaCancelada());
    EXPECT_EQ(Estado(1), "100.00/10");
}

}  // namespace
