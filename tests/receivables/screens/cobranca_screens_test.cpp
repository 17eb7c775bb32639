// The collection wizards: overdue clients sent to the PBX dialler, and
// notices mailed per ticked title with the recipient and text rules.
#include "frmcobrancaemail.h"
#include "frmenviacobrancalis.h"

#include "discadorlishandle.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmemo.h"
#include "kxmessagesink.h"
#include "kxsendmail.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "smtpservidorteste.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace cobranca_screens_test {

// Clients 100 (phone, e-mail) and 101 (neither); titles written with plain SQL.
class CobrancaTelasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FONE, EMAIL) VALUES (100, 'ACME', '1', '1133334444', "
            "'acme@exemplo.com')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (101, 'SEM CONTATO', '1')",
        });
        m_hoje = m_db.Connection()->DATE();
    }

    void Titulo(qint64 chave, qint64 cliente, const QDate& vencimento, const char* valor = "100.00")
    {
        kxsql::Exec(m_db.Connection(),
                    "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, DTEMISSAO, "
                    "DTVENCIMENTO, DTPREVISAOREC, VALORPARCELA) VALUES (:K, 1, :C, :N, 1, :V, :V, :V, "
                    "CAST(:VAL AS NUMERIC(18,4)))",
                    {{"K", chave},
                     {"C", cliente},
                     {"N", QStringLiteral("T%1").arg(chave)},
                     {"V", vencimento},
                     {"VAL", QString::fromLatin1(valor)}});
    }

    static void MarcaTodos(TKxDbGrid* grade)
    {
        grade->SelectAllRows(true);
    }

    static QStringList Linhas(TKxMemo* memo)
    {
        return memo->toPlainText().split(QLatin1Char('\n'));
    }

    TKxTestDatabase m_db;
    QDate m_hoje;
};

class DiscadorTelaTest : public CobrancaTelasTest {
protected:
    void TearDown() override { TFrmEnviaCobrancaLis::Disca = nullptr; }
};

TEST_F(DiscadorTelaTest, EachTickedTitleIsOneCallAndOnlyAnsweredCallsAreLoggedAsSent)
{
    Titulo(1, 100, m_hoje.addDays(-1));
    Titulo(2, 100, m_hoje.addDays(-5));
    Titulo(3, 101, m_hoje.addDays(-2));
    Titulo(4, 100, m_hoje);
    QStringList chamadas;
    TFrmEnviaCobrancaLis::Disca = [&chamadas](const QString& fone) {
        chamadas << fone;
        TDiscagem d;
        d.Atendeu = true;
        return d;
    };
    TKxScriptedMessageSink sink;
    TFrmEnviaCobrancaLis tela;
    tela.CreateForm();
    tela.TbsTitulosShow();
    EXPECT_EQ(tela.Titulos()->RecordCount(), 3);
    MarcaTodos(tela.DbgTitulos);
    tela.TbsDiscarShow();
    EXPECT_EQ(chamadas, (QStringList{"1133334444", "1133334444"}));
    EXPECT_EQ(Linhas(tela.vMemo).count("Chamada encaminhada para o Cliente: ACME, no numero: 1133334444"), 2);
    EXPECT_TRUE(Linhas(tela.vMemo).contains("Telefone não definico para o Cliente: SEM CONTATO"));

    // "Dias de atraso" keeps the titles at least that late.
    tela.EdtDiasAtraso->setText(QStringLiteral("2"));
    tela.TbsTitulosShow();
    EXPECT_EQ(tela.Titulos()->RecordCount(), 2);
    EXPECT_EQ(sink.Count(), 0);
}

TEST_F(DiscadorTelaTest, MissingDiallerSettingsAreReportedOnceWithNoSuccessLine)
{
    Titulo(1, 100, m_hoje.addDays(-1));
    Titulo(2, 100, m_hoje.addDays(-3));
    // The company's preferences have no extension: the real dialler refuses.
    TKxScriptedMessageSink sink;
    TFrmEnviaCobrancaLis tela;
    tela.CreateForm();
    tela.TbsTitulosShow();
    MarcaTodos(tela.DbgTitulos);
    tela.TbsDiscarShow();
    EXPECT_EQ(tela.vMemo->toPlainText(), TDiscadorLisHandle::MsgSemRamal);
    EXPECT_EQ(sink.Count(), 0);
}

class CobrancaEmailTelaTest : public CobrancaTelasTest {
protected:
    void SetUp() override
    {
        CobrancaTelasTest::SetUp();
        m_usuarioAnterior = TKxSendMail::UserSource;
        TKxSendMail::UserSource = [] {
            TKxMailUserSettings u;
            u.Nome = QStringLiteral("Financeiro");
            u.Email = QStringLiteral("fin@empresa.com");
            u.MailHost = QStringLiteral("127.0.0.1");
            return u;
        };
        TFrmCobrancaEmail::EnviaEmail = [this](TKxSendMail& mail) {
            if (m_falhaNo > 0 && m_enviados.size() + 1 == m_falhaNo)
                throw EKxError(QStringLiteral("Falha no envio"));
            m_enviados << mail.EmailDestinatario() + "|" + mail.CC + "|" + mail.Assunto() + "|" + mail.Corpo();
        };
    }

    void TearDown() override
    {
        TFrmCobrancaEmail::EnviaEmail = nullptr;
        TKxSendMail::UserSource = m_usuarioAnterior;
    }

    void Prepara(TFrmCobrancaEmail& tela)
    {
        tela.CreateForm();
        tela.DtIni->setDate(m_hoje.addDays(-10));
        tela.DtFin->setDate(m_hoje.addDays(10));
        tela.EdtAssuntoAberto->setText(QStringLiteral("A vencer <numtitulo>"));
        tela.MAberto->setPlainText(QStringLiteral("Prezado <CLIENTE>, <VlrTitulo> em <DtVencto>"));
        tela.EdtAssuntoVenc->setText(QStringLiteral("Vencido <NumTitulo>"));
        tela.MVencidos->setPlainText(QStringLiteral("<cliente> em atraso"));
    }

    std::function<TKxMailUserSettings()> m_usuarioAnterior;
    QStringList m_enviados;
    int m_falhaNo = 0;
};

TEST_F(CobrancaEmailTelaTest, OverdueTitlesTakeTheOverdueTextsAndClientsWithoutMailAreLogged)
{
    Titulo(1, 100, m_hoje.addDays(-1));
    Titulo(2, 100, m_hoje, "98765.4");
    Titulo(3, 101, m_hoje);
    TKxScriptedMessageSink sink;
    TFrmCobrancaEmail tela;
    Prepara(tela);
    tela.TabSheet1Show();
    ASSERT_EQ(tela.Titulos()->RecordCount(), 3);
    MarcaTodos(tela.DbgCli);
    tela.TbsEnvioShow();
    EXPECT_EQ(m_enviados,
              (QStringList{"acme@exemplo.com|fin@empresa.com|Vencido T1|100 - ACME em atraso",
                           "acme@exemplo.com|fin@empresa.com|A vencer T2|Prezado 100 - ACME, 98.765,40 em "
                               + m_hoje.toString("dd/MM/yyyy")}));
    const QStringList linhas = Linhas(tela.Memo);
    EXPECT_TRUE(linhas.contains("Cliente: 101 - SEM CONTATO - Sem E-mail cadastrado."));
    EXPECT_EQ(linhas.last(), "Processo finalizado.");
    EXPECT_EQ(sink.Count(), 0);
}

TEST_F(CobrancaEmailTelaTest, TheDepartmentsContactIsTheRecipientWhenItHasAnAddress)
{
    m_db.Execute({"INSERT INTO DEPARTCONTATO (PK_DEPARTAMENTO, DESCRICAO) VALUES (5, 'FINANCEIRO')",
                  "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, EMAIL, FK_DPTO) "
                  "VALUES (1, 100, 'ANA', 'ana@acme.com', 5)",
                  "INSERT INTO DEPARTCONTATO (PK_DEPARTAMENTO, DESCRICAO) VALUES (6, 'COMPRAS')"});
    Titulo(1, 100, m_hoje);
    TKxScriptedMessageSink sink;
    TFrmCobrancaEmail tela;
    Prepara(tela);
    tela.CkbCopia->setChecked(false);
    for (const auto& [departamento, destino] : {std::pair{5, "ana@acme.com"}, std::pair{6, "acme@exemplo.com"}}) {
        m_enviados.clear();
        tela.FK_DPTO->setCurrentIndex(tela.FK_DPTO->findData(departamento));
        tela.TabSheet1Show();
        MarcaTodos(tela.DbgCli);
        tela.TbsEnvioShow();
        ASSERT_EQ(m_enviados.size(), 1);
        EXPECT_TRUE(m_enviados.at(0).startsWith(QString::fromLatin1(destino) + "||")) << m_enviados.at(0).toStdString();
    }
}

TEST_F(CobrancaEmailTelaTest, ASendingFailureStopsTheRunWithEarlierMailsSent)
{
    Titulo(1, 100, m_hoje.addDays(-2));
    Titulo(2, 100, m_hoje.addDays(-1));
    Titulo(3, 100, m_hoje);
    m_falhaNo = 2;
    TKxScriptedMessageSink sink;
    TFrmCobrancaEmail tela;
    Prepara(tela);
    tela.TabSheet1Show();
    MarcaTodos(tela.DbgCli);
    EXPECT_THROW(tela.TbsEnvioShow(), EKxError);
    EXPECT_EQ(m_enviados.size(), 1);
    EXPECT_FALSE(tela.Memo->toPlainText().contains("Processo finalizado."));
}

TEST_F(CobrancaEmailTelaTest, TextsAreKeptPerUser)
{
    {
        TFrmCobrancaEmail tela;
        Prepara(tela);
        tela.ChkPapel->setChecked(false);
        tela.TabSheet1Show();
    }
    TFrmCobrancaEmail outra;
    outra.CreateForm();
    EXPECT_EQ(outra.EdtAssuntoVenc->text(), QStringLiteral("Vencido <NumTitulo>"));
    EXPECT_EQ(outra.MAberto->toPlainText(), QStringLiteral("Prezado <CLIENTE>, <VlrTitulo> em <DtVencto>"));
    EXPECT_FALSE(outra.ChkPapel->isChecked());
}

TEST_F(CobrancaEmailTelaTest, NoticesReachALoopbackMailServerAndARefusalStopsTheRun)
{
    kovateste::TLoopbackSmtpServer servidor;
    const int porta = servidor.Port();
    TKxSendMail::UserSource = [porta] {
        TKxMailUserSettings u;
        u.Nome = QStringLiteral("Financeiro");
        u.Email = QStringLiteral("fin@empresa.com");
        u.MailHost = QStringLiteral("127.0.0.1");
        u.MailPort = QString::number(porta);
        u.MailUserName = QStringLiteral("fin@empresa.com");
        u.MailPassword = QStringLiteral("senha-de-teste");
        return u;
    };
    // The loopback server offers no TLS.
    TFrmCobrancaEmail::EnviaEmail = [](TKxSendMail& mail) {
        mail.RequireTls = false;
        mail.Send();
    };
    Titulo(1, 100, m_hoje.addDays(-1));
    Titulo(2, 100, m_hoje);
    TKxScriptedMessageSink sink;
    TFrmCobrancaEmail tela;
    Prepara(tela);
    tela.ChkPapel->setChecked(false);
    tela.CkbCopia->setChecked(false);
    tela.TabSheet1Show();
    MarcaTodos(tela.DbgCli);
    tela.TbsEnvioShow();
    ASSERT_EQ(servidor.Sessions().size(), 2u);
    EXPECT_TRUE(servidor.Sessions().at(0).Delivered);
    EXPECT_TRUE(servidor.Sessions().at(0).Rcpt.join().contains("acme@exemplo.com"));

    // The server refuses every message from now on: the run ends at the first title.
    servidor.RejectData = 100;
    tela.TabSheet1Show();
    MarcaTodos(tela.DbgCli);
    EXPECT_THROW(tela.TbsEnvioShow(), EKxError);
    int entregues = 0;
    for (const auto& sessao : servidor.Sessions())
        entregues += sessao.Delivered ? 1 : 0;
    EXPECT_EQ(entregues, 2);
    EXPECT_FALSE(tela.Memo->toPlainText().contains("Processo finalizado."));
}

} // namespace cobranca_screens_test
