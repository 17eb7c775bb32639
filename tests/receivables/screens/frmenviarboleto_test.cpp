// The slips wizard, offscreen: the remittance's hand-over runs the log page
// at once with the remittance's numbers, and a run needs a profile under the
// sequence rule.
#include "../../finance/bancos_fixture.h"

#include "frmenviarboleto.h"

#include "../../support/smtpservidorteste.h"

#include "dcmetamanager.h"
#include "enviarboletohandle.h"
#include "impressaoboleto.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "kxsendmail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace frmenviarboleto_test {
namespace {

class EnviarBoletoTelaTest : public bancos_fixture::BancosTest {
protected:
    void SetUp() override
    {
        BancosTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        // One folder per test program: the shards of a run share the work folder and run at once.
        const QString pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/boletos_tela-")
                              + QString::number(QCoreApplication::applicationPid());
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
        m_tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", pasta.toLocal8Bit());
        CriaBancoEAgencia();
        Conta(7, 1, QStringLiteral("C7"), QStringLiteral("12345"));
        m_db.Execute({
            "UPDATE ALLCONTACORRENTE SET CODIGOCEDENTE = '00012345', CONVENIO = '1234567', DIGITO = '6' "
            "WHERE PK_CONTACORRENTE = 7",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, TIPOPESSOA) VALUES (101, 'ZULU', '12345678000195', 'J')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDDEFAULT, COBRANCA, ENDERECO) "
            "VALUES (1001, 101, 1, '1', '1', 'RUA A')",
        });
        for (int chave = 1; chave <= 3; ++chave)
            kxsql::Exec(Db(),
                        QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_CLIFOR, FK_EMPRESAS, FK_SITUACAO, NUMDOCTO, "
                                       "DTEMISSAO, DTVENCIMENTO, FK_CONTACORRENTE, VALORPARCELA) "
                                       "VALUES (:K, 101, 1, 4, :D, '2025-02-01', '2025-02-23', 7, 1000)"),
                        {{"K", chave}, {"D", QStringLiteral("D0%1").arg(chave)}});
    }

    void TearDown() override
    {
        if (m_tmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_tmp);
    }

    QByteArray m_tmp;
};

TEST_F(EnviarBoletoTelaTest, RemittanceHandOverRunsTheLogPageWithItsNumbers)
{
    TfrmEnviarBoleto tela;
    tela.CreateForm();
    {
        TKxScriptedMessageSink caixas{IDNO};  // no preview
        tela.RecebeRemessa({QStringLiteral("REMESSACNAB"), false, 0.0, QStringLiteral("V"), QDate(2025, 2, 1),
                            QDate(2025, 2, 28), QVariantList{1, 2},
                            QVariantList{QVariant(QVariantList{1, QStringLiteral("42")}),
                                         QVariant(QVariantList{2, QStringLiteral("43")})}});
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Deseja visualizar o(s) boleto(s) gerado(s) ?")});
    }
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsLogEnvio);
    EXPECT_EQ(tela.Handle()->Titulos()->RecordCount(), 2);  // only the remittance's titles
    QStringList numeros;
    for (const kxsql::TRow& linha :
         kxsql::Select(Db(), QStringLiteral("SELECT COALESCE(NUMBANCARIO, '-') FROM FINCREC ORDER BY PK_CREC")))
        numeros << kxsql::Text(linha.value(0)).trimmed();
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("00000000042"), QStringLiteral("00000000043"), QStringLiteral("-")}));
    EXPECT_TRUE(tela.mLogEnvio->toPlainText().startsWith(QString::fromUtf8("Não houve envio de boleto(s) por e-mail")));
    EXPECT_EQ(tela.Handle()->Arquivos().size(), 2);

    // A key that is not an integer never reaches the statement.
    EXPECT_ANY_THROW(tela.RecebeRemessa({QStringLiteral("REMESSACNAB"), false, 0.0, QStringLiteral("V"),
                                         QDate(2025, 2, 1), QDate(2025, 2, 28), QVariantList{QStringLiteral("1 OR 1=1")},
                                         QVariantList{}}));
}

TEST_F(EnviarBoletoTelaTest, SequenceRuleWithoutProfileStaysOnTheFilters)
{
    TfrmEnviarBoleto tela;
    tela.CreateForm();
    tela.show();
    tela.rgSequencial->setChecked(true);
    TKxScriptedMessageSink caixas;
    tela.btnNext->click();
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_TRUE(caixas.Texts().value(0).contains(QStringLiteral("Perfil CNAB")));
}

// A remittance's run of the new model, with the slips shown or printed as
// answered; closing after a direct-print run removes the slip files unless
// the configuration keeps them.
TEST_F(EnviarBoletoTelaTest, NewModelSlipsGoToPreviewOrPrinterAndDirectPrintFilesFollowTheKeepSetting)
{
    int vistos = 0;
    int impressos = 0;
    TImpressaoBoleto::SetVisualizador([&vistos](const QList<const TFreeBoleto*>& b) { vistos += b.size(); });
    TImpressaoBoleto::SetImpressora([&impressos](const QList<const TFreeBoleto*>& b) { impressos += b.size(); });
    const struct {
        bool Direta;
        const char* Manter;
        int Vistos;
        int Impressos;
        bool Mantidos;
    } casos[] = {
        {false, "0", 2, 0, true},  // without direct printing the files stay for the mail
        {true, "0", 0, 2, false},
        {true, "1", 0, 2, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(caso.Direta).arg(QLatin1String(caso.Manter)).toStdString());
        vistos = impressos = 0;
        m_db.Execute({"UPDATE FINCREC SET NUMBANCARIO = NULL",
                      QStringLiteral("UPDATE CONFIGGERAL SET MANTERANEXOBOLETO = '%1'").arg(QLatin1String(caso.Manter))});
        TfrmEnviarBoleto tela;
        tela.CreateForm();
        tela.Handle()->TipoModelo = TEnviarBoletoHandle::ModeloNovo;
        tela.CkbImpressaoDireta->setChecked(caso.Direta);
        QStringList arquivos;
        {
            TKxScriptedMessageSink caixas{IDYES};
            tela.RecebeRemessa({QStringLiteral("REMESSACNAB"), false, 0.0, QStringLiteral("V"), QDate(2025, 2, 1),
                                QDate(2025, 2, 28), QVariantList{1, 2}, QVariantList{}});
            arquivos = tela.Handle()->Arquivos();
            ASSERT_EQ(arquivos.size(), 2);
            for (const QString& arquivo : arquivos)
                EXPECT_TRUE(arquivo.endsWith(QLatin1String(".pdf")) && QFileInfo::exists(arquivo)) << arquivo.toStdString();
            EXPECT_EQ(vistos, caso.Vistos);
            EXPECT_EQ(impressos, caso.Impressos);
        }
        TKxScriptedMessageSink caixas;
        tela.done(0);
        for (const QString& arquivo : arquivos)
            EXPECT_EQ(QFileInfo::exists(arquivo), caso.Mantidos);
        EXPECT_EQ(caixas.Count(), caso.Mantidos ? 0 : 1);
    }
    TImpressaoBoleto::SetVisualizador(nullptr);
    TImpressaoBoleto::SetImpressora(nullptr);
}

TEST_F(EnviarBoletoTelaTest, ChoicesOfTheFiltersComeBackForTheUser)
{
    {
        TfrmEnviarBoleto tela;
        tela.CreateForm();
        tela.FK_CONTACORRENTE->setCurrentIndex(tela.FK_CONTACORRENTE->findData(7));
        tela.percentualMoraDia->setText(QStringLiteral("3,00"));
        tela.enviarBoletoPorEmail->setChecked(false);
        tela.rgNumeroBancario->setChecked(true);
        tela.rgModeloNovo->setChecked(true);
        tela.EdtCedente->setText(QStringLiteral("CORRESPONDENTE"));
        TKxScriptedMessageSink caixas;
        ASSERT_TRUE(tela.CarregaTitulos());
    }
    TfrmEnviarBoleto tela;
    tela.CreateForm();
    EXPECT_EQ(tela.FK_CONTACORRENTE->currentData().toLongLong(), 7);
    EXPECT_EQ(tela.percentualMoraDia->text(), QStringLiteral("3,00"));
    EXPECT_FALSE(tela.enviarBoletoPorEmail->isChecked());
    EXPECT_TRUE(tela.rgNumeroBancario->isChecked());
    EXPECT_TRUE(tela.rgModeloNovo->isChecked());
    EXPECT_EQ(tela.EdtCedente->text(), QStringLiteral("CORRESPONDENTE"));
}

TEST_F(EnviarBoletoTelaTest, ContractTypeFilterWaitsForTheContractTypesScreen)
{
    TfrmEnviarBoleto tela;
    tela.CreateForm();
    EXPECT_TRUE(tela.pk_contratoTipo->isHidden());
    EXPECT_EQ(tela.pk_contratoTipo->currentData().toLongLong(), 0);  // no type: no condition
}

// The titles page takes the chosen filter's fields only: due period, emission
// period, or one title by its number (none when no open title has it).
TEST_F(EnviarBoletoTelaTest, TitlesPageFollowsTheChosenFilter)
{
    const struct {
        const char* Filtro;
        const char* Numero;
        int Titulos;
    } casos[] = {{"vencimento", "D02", 3}, {"emissao", "D02", 0}, {"numero", "D02", 1}, {"numero", "X99", 0}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Filtro);
        TfrmEnviarBoleto tela;
        tela.CreateForm();
        tela.FK_CONTACORRENTE->setCurrentIndex(tela.FK_CONTACORRENTE->findData(7));
        tela.dtVencimentoInicial->setDate(QDate(2025, 2, 20));
        tela.dtVencimentoFinal->setDate(QDate(2025, 2, 28));
        tela.dtInicial->setDate(QDate(2025, 2, 20));  // the titles were issued on 01/02
        tela.dtFinal->setDate(QDate(2025, 2, 28));
        tela.lbNumDocto->setText(QString::fromLatin1(caso.Numero));
        const QString filtro = QString::fromLatin1(caso.Filtro);
        (filtro == QLatin1String("vencimento") ? tela.chkFiltrarVencimento
         : filtro == QLatin1String("emissao")  ? tela.chkFiltrarEmissao
                                               : tela.chkFiltrarNumero)
            ->setChecked(true);
        EXPECT_EQ(tela.lbNumDocto->isEnabled(), filtro == QLatin1String("numero"));
        EXPECT_EQ(tela.dtInicial->isEnabled(), filtro == QLatin1String("emissao"));
        TKxScriptedMessageSink caixas;
        ASSERT_TRUE(tela.CarregaTitulos());
        EXPECT_EQ(tela.Handle()->Titulos()->RecordCount(), caso.Titulos);
    }

    // A number given before the form shows chooses the number filter.
    TfrmEnviarBoleto tela;
    tela.CreateForm();
    tela.lbNumDocto->setText(QStringLiteral("D01"));
    tela.show();
    EXPECT_TRUE(tela.chkFiltrarNumero->isChecked());
}

// A remittance's slip mailed through the program's mail client to a
// loopback server, the note's document along.
TEST_F(EnviarBoletoTelaTest, SlipMailsReachALoopbackServerWithTheNotesDocument)
{
    kovateste::TLoopbackSmtpServer servidor;
    const int porta = servidor.Port();
    const auto usuarioAnterior = TKxSendMail::UserSource;
    const auto envioAnterior = TEnvioBoletoKxSendMail::EnviaEmail;
    struct TRestaura {
        std::function<TKxMailUserSettings()> Usuario;
        std::function<void(TKxSendMail&)> Envio;
        ~TRestaura()
        {
            TKxSendMail::UserSource = Usuario;
            TEnvioBoletoKxSendMail::EnviaEmail = Envio;
            TEnviarBoletoHandle::ExportaRps = nullptr;
            TEnvioBoletoEmail::Instala(nullptr);
        }
    } restaura{usuarioAnterior, envioAnterior};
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
    TEnvioBoletoKxSendMail::EnviaEmail = [](TKxSendMail& mail) {
        mail.RequireTls = false;
        mail.Send();
    };
    TEnvioBoletoEmail::Instala(std::make_shared<TEnvioBoletoKxSendMail>());
    TEnviarBoletoHandle::ExportaRps = [](const QString&, qint64, const QString& arquivo) {
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly))
            f.write("%PDF-1.4 documento");
    };
    m_db.Execute({
        "UPDATE ALLCLIFOR SET EMAIL = 'financeiro@zulu.com.br' WHERE PK_CLIFOR = 101",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO) VALUES (900, 1, '000123')",
        "UPDATE FINCREC SET FK_ORIGEMDOC = 215, FK_ORIGEMDOCID = 900 WHERE PK_CREC = 1",
        "UPDATE FATPREFERENCIA SET ENVIARRPSCOMBOLETO = '1', LAYOUTRPS = 'RPS' "
        "WHERE PK_PREFERENCIA = (SELECT FK_PREFERENCIA FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1)",
    });
    TfrmEnviarBoleto tela;
    tela.CreateForm();
    TKxScriptedMessageSink caixas{IDNO};
    tela.RecebeRemessa({QStringLiteral("REMESSACNAB"), true, 0.0, QStringLiteral("V"), QDate(2025, 2, 1),
                        QDate(2025, 2, 28), QVariantList{1}, QVariantList{}});
    ASSERT_EQ(servidor.Sessions().size(), 1u);
    const auto sessao = servidor.Sessions().at(0);
    EXPECT_TRUE(sessao.Delivered);
    EXPECT_TRUE(sessao.Rcpt.join().contains("financeiro@zulu.com.br"));
    EXPECT_TRUE(sessao.Data.contains("Doc_000123.pdf"));
    EXPECT_EQ(tela.mLogEnvio->toPlainText(), QString::fromUtf8("Título D01 - Boleto enviado"));
}

} // namespace
} // namespace frmenviarboleto_test
