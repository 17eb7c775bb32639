// The NF-e settings screen offscreen: values saved only by "OK", the
// certificate choices, and the unlocking of the sending screen behind the
// consultant's key.
#include "frmconfignfesefaz.h"

#include "cofresegredos.h"
#include "cooperador.h"
#include "empresa.h"
#include "frmselectcertificate.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "nfewebservice.h"
#include "runtimesession.h"
#include "session.h"
#include "chavesegredosteste.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

class ConfigNFeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
        empresa->LoadByPk(1);
        m_pk = empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia);
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("UPDATE FATPREFERENCIA SET AMBIENTENFE = '2', TIPODANFE = '1', CERTIFICADONFE = 'ANTIGO', "
                                   "SERIALCERT = 'AB12', ASSUNTONFE = 'NF-e ', COPIAREMAILDANFE = '0', VERSAONFE = 'vm40' "
                                   "WHERE PK_PREFERENCIA = :PK"),
                    {{QStringLiteral("PK"), m_pk}});
        m_chave = TFrmConfigNFeSefaz::ChaveConsultor;
        m_seleciona = TFrmConfigNFeSefaz::SelecionaCertificado;
        // An administrator, unless a test says otherwise.
        m_status = GetCooperador()->Status();
        m_adminLogin = GetCooperador()->AdminLogin();
        Administrador(true);
    }
    void TearDown() override
    {
        TFrmConfigNFeSefaz::ChaveConsultor = m_chave;
        TFrmConfigNFeSefaz::SelecionaCertificado = m_seleciona;
        GetCooperador()->SetStatus(m_status);
        GetCooperador()->SetAdminLogin(m_adminLogin);
    }

    static void Administrador(bool sim)
    {
        GetCooperador()->SetStatus(sim ? QStringLiteral("2") : QStringLiteral("1"));
        GetCooperador()->SetAdminLogin(false);
    }

    QString Coluna(const char* coluna)
    {
        const auto linhas = kxsql::Select(m_db.Connection(),
                                          QStringLiteral("SELECT %1 FROM FATPREFERENCIA WHERE PK_PREFERENCIA = :PK").arg(coluna),
                                          {{QStringLiteral("PK"), m_pk}});
        return linhas.isEmpty() ? QStringLiteral("<sem linha>") : kxsql::Text(linhas[0][0]);
    }

    TKxTestDatabase m_db;
    TChaveSegredosTeste m_chaveSegredos;
    int m_pk = 0;
    std::function<bool()> m_chave;
    std::function<int(QWidget*, QString*, QString*)> m_seleciona;
    QString m_status;
    bool m_adminLogin = false;
};

// A company without the environment setting was shown a blank "Ambiente" and
// sent to production; it works in homologation until production is chosen.
TEST_F(ConfigNFeTest, BlankEnvironmentIsHomologationAndIsSavedAsSuch)
{
    for (const char* vazio : {"NULL", "''"}) {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("UPDATE FATPREFERENCIA SET AMBIENTENFE = %1 WHERE PK_PREFERENCIA = :PK").arg(vazio),
                    {{QStringLiteral("PK"), m_pk}});
        TFrmConfigNFeSefaz tela;
        tela.CreateForm();
        tela.Carrega();
        EXPECT_EQ(tela.cbAmbiente->currentText(), "Homologação") << vazio;
        tela.OkClick();
        EXPECT_EQ(Coluna("AMBIENTENFE"), "2") << vazio;
    }
}

TEST_F(ConfigNFeTest, OnlyAnAdministratorChoosesProduction)
{
    auto producaoHabilitada = [](TFrmConfigNFeSefaz& tela) {
        return qobject_cast<QStandardItemModel*>(tela.cbAmbiente->model())->item(1)->isEnabled();
    };
    Administrador(false);
    {
        TKxScriptedMessageSink mensagens;
        TFrmConfigNFeSefaz tela;
        tela.CreateForm();
        tela.Carrega();
        EXPECT_FALSE(producaoHabilitada(tela));
        // Even chosen past the list, saving refuses it and writes nothing.
        tela.cbAmbiente->setCurrentIndex(1);
        tela.edAssunto->setText("Outro assunto");
        tela.BitBtn1->click();
        EXPECT_EQ(mensagens.Texts().join('|').toStdString(),
                  "-Somente um administrador pode passar a NF-e para o Ambiente de PRODUÇÃO.");
        EXPECT_NE(tela.result(), QDialog::Accepted);
        EXPECT_EQ(Coluna("AMBIENTENFE"), "2");
        EXPECT_EQ(Coluna("ASSUNTONFE"), "NF-e ");
    }

    Administrador(true);
    {
        TFrmConfigNFeSefaz tela;
        tela.CreateForm();
        tela.Carrega();
        EXPECT_TRUE(producaoHabilitada(tela));
        tela.cbAmbiente->setCurrentText("Produção");
        tela.OkClick();
        EXPECT_EQ(Coluna("AMBIENTENFE"), "1");
    }

    // A company already in production: another user still edits the other
    // settings, and may go back to homologation.
    Administrador(false);
    {
        TFrmConfigNFeSefaz tela;
        tela.CreateForm();
        tela.Carrega();
        EXPECT_TRUE(producaoHabilitada(tela));
        tela.edAssunto->setText("Novo assunto");
        tela.OkClick();
        EXPECT_EQ(Coluna("AMBIENTENFE"), "1");
        EXPECT_EQ(Coluna("ASSUNTONFE"), "Novo assunto");
    }
    {
        TFrmConfigNFeSefaz tela;
        tela.CreateForm();
        tela.Carrega();
        tela.cbAmbiente->setCurrentText("Homologação");
        tela.OkClick();
        EXPECT_EQ(Coluna("AMBIENTENFE"), "2");
    }
}

TEST_F(ConfigNFeTest, OkSavesTheEditedSettingsAndClosingWithoutOkSavesNothing)
{
    {
        TFrmConfigNFeSefaz tela;
        tela.CreateForm();
        tela.Carrega();
        EXPECT_EQ(tela.cbAmbiente->currentText(), "Homologação");
        EXPECT_TRUE(tela.rbRetrato->isChecked());
        tela.cbAmbiente->setCurrentText("Produção");
        tela.reject();
    }
    EXPECT_EQ(Coluna("AMBIENTENFE"), "2");

    TFrmConfigNFeSefaz tela;
    tela.CreateForm();
    tela.Carrega();
    tela.cbAmbiente->setCurrentText("Produção");
    tela.rbPaisagem->setChecked(true);
    tela.edAssunto->end(false);
    tela.InsereTag(tela.edAssunto, "<NumeroNF>");
    tela.mmCorpoEmail->setPlainText("Prezado ");
    tela.mmCorpoEmail->moveCursor(QTextCursor::End);
    tela.InsereTag(tela.mmCorpoEmail, "<NomeCliente>");
    tela.ckCopiaEmail->setChecked(true);
    tela.edLogo->setText("/opt/logos/empresa.bmp");
    tela.OkClick();
    EXPECT_EQ(tela.result(), QDialog::Accepted);

    EXPECT_EQ(Coluna("AMBIENTENFE"), "1");
    EXPECT_EQ(Coluna("TIPODANFE"), "2");
    EXPECT_EQ(Coluna("ASSUNTONFE"), "NF-e <NumeroNF>");
    EXPECT_EQ(Coluna("MSGEMAILNFE"), "Prezado <NomeCliente>");
    EXPECT_EQ(Coluna("COPIAREMAILDANFE"), "1");
    EXPECT_EQ(Coluna("PATHLOGODANFE"), "/opt/logos/empresa.bmp");
    EXPECT_EQ(Coluna("CERTIFICADONFE"), "ANTIGO");
    EXPECT_EQ(Coluna("VERSAONFE"), "vm40");
}

TEST_F(ConfigNFeTest, CertificateChoicesWriteNameOrSerialAsTheListCloses)
{
    struct TCaso {
        int resultado;
        QString nome;
        QString serie;
        QString certificado;  // CERTIFICADONFE after "OK"
        QString serial;       // SerialCert after "OK"
    };
    const TCaso casos[] = {
        {QDialog::Accepted, "EMPRESA X:123", "1A2B", "EMPRESA X:123", "1A2B"},
        {TfrmSelectCertificate::Ignore, "", "", "", ""},  // "Remover" with nothing selected clears
        {QDialog::Rejected, "OUTRA", "FFFF", "ANTIGO", "AB12"},
    };
    for (const TCaso& caso : casos) {
        TFrmConfigNFeSefaz::SelecionaCertificado = [&](QWidget*, QString* nome, QString* serie) {
            *nome = caso.nome;
            *serie = caso.serie;
            return caso.resultado;
        };
        TFrmConfigNFeSefaz tela;
        tela.CreateForm();
        tela.Carrega();
        tela.CertificadoNFeClick();
        tela.CertificadoMDFeClick();
        tela.OkClick();
        EXPECT_EQ(Coluna("CERTIFICADONFE"), caso.certificado) << caso.resultado;
        EXPECT_EQ(Coluna("SERIALCERT"), caso.serial) << caso.resultado;
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("UPDATE FATPREFERENCIA SET CERTIFICADONFE = 'ANTIGO', SERIALCERT = 'AB12' WHERE PK_PREFERENCIA = :PK"),
                    {{QStringLiteral("PK"), m_pk}});
    }
}

TEST_F(ConfigNFeTest, UnlockingTheSendingScreenNeedsTheConsultantKey)
{
    auto travas = [&] {
        return kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM SEMAFORONFE"))[0][0].toInt();
    };
    m_db.Execute({QStringLiteral("INSERT INTO SEMAFORONFE (UNICO) VALUES (1)")});
    TKxScriptedMessageSink mensagens;
    TFrmConfigNFeSefaz tela;
    tela.CreateForm();

    TFrmConfigNFeSefaz::ChaveConsultor = [] { return false; };
    tela.DestravarEnvioClick();
    EXPECT_EQ(travas(), 1);
    EXPECT_EQ(mensagens.Count(), 0);

    TFrmConfigNFeSefaz::ChaveConsultor = [] { return true; };
    tela.DestravarEnvioClick();
    EXPECT_EQ(travas(), 0);
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_EQ(mensagens.Last().Text, "Tela de Envio liberada.");

    tela.btnVerClick();
    EXPECT_TRUE(mensagens.Last().Text.startsWith("Versão Dep.:")) << mensagens.Last().Text.toStdString();
}

TEST_F(ConfigNFeTest, TheLockTableHoldsOneRowAtMost)
{
    m_db.Execute({QStringLiteral("INSERT INTO SEMAFORONFE (UNICO) VALUES (1)")});
    EXPECT_ANY_THROW(m_db.Execute({QStringLiteral("INSERT INTO SEMAFORONFE (UNICO) VALUES (1)")}));
    EXPECT_ANY_THROW(m_db.Execute({QStringLiteral("INSERT INTO SEMAFORONFE (UNICO) VALUES (2)")}));
}

}  // namespace

TEST_F(ConfigNFeTest, AuthoritiesBundleIsKeptInTheGeneralConfigurationForTheWebServices)
{
    kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE CONFIGGERAL SET ARQUIVOCANFE = '/etc/kova/antigo.pem'"));
    const auto escolhe = TFrmConfigNFeSefaz::EscolheArquivo;
    QString filtro;
    TFrmConfigNFeSefaz::EscolheArquivo = [&](QWidget*, const QString& f, const QString&) {
        filtro = f;
        return QStringLiteral("/etc/kova/icp-brasil.pem");
    };
    {
        TFrmConfigNFeSefaz tela;
        tela.CreateForm();
        tela.Carrega();
        EXPECT_EQ(tela.edArquivoCa->text(), "/etc/kova/antigo.pem");
        tela.ArquivoCaClick();
        EXPECT_TRUE(filtro.contains("*.pem"));
        tela.OkClick();
    }
    TFrmConfigNFeSefaz::EscolheArquivo = escolhe;
    EXPECT_EQ(TNfeWebService::ConfiguracaoDaSessao().ArquivoCa, "/etc/kova/icp-brasil.pem");

    TFrmConfigNFeSefaz tela;
    tela.CreateForm();
    tela.Carrega();
    tela.edArquivoCa->setText("  ");
    tela.OkClick();
    EXPECT_TRUE(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT ARQUIVOCANFE FROM CONFIGGERAL"))[0][0].isNull());
}

namespace {

// The city's NFS-e password is stored encrypted, never shown back, and an
// empty field keeps the stored one.
TEST_F(ConfigNFeTest, NfsePasswordIsStoredEncodedAndNeverShownBack)
{
    const auto guardada = [this] {
        return kxsql::Text(
            kxsql::Select(m_db.Connection(), QStringLiteral("SELECT SENHAWSNFSE FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1"))[0][0]);
    };
    kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE ALLEMPRESAS SET SENHAWSNFSE = NULL WHERE PK_EMPRESAS = 1"));
    {
        TFrmConfigNFeSefaz tela;
        tela.CreateForm();
        tela.Carrega();
        EXPECT_EQ(tela.edSenhaNFSe->placeholderText(), QString());
        tela.edSenhaNFSe->setText(QStringLiteral("s3nh@-da-prefeitura"));
        tela.OkClick();
    }
    const QString codificada = guardada();
    EXPECT_FALSE(codificada.contains(QStringLiteral("s3nh@")));
    EXPECT_TRUE(codificada.startsWith(TCofreSegredos::Prefixo));
    EXPECT_EQ(TCofreSegredos::Decifra(codificada, TCofreSegredos::TFormaAntiga::Codificada), "s3nh@-da-prefeitura");

    TFrmConfigNFeSefaz tela;
    tela.CreateForm();
    tela.Carrega();
    EXPECT_EQ(tela.edSenhaNFSe->text(), QString());
    EXPECT_EQ(tela.edSenhaNFSe->echoMode(), QLineEdit::Password);
    EXPECT_EQ(tela.edSenhaNFSe->placeholderText(), "(senha gravada)");
    tela.OkClick();
    EXPECT_EQ(guardada(), codificada);
}

// The password is saved with the other settings or not at all: one that
// cannot be stored leaves the settings as they were.
TEST_F(ConfigNFeTest, NfsePasswordThatCannotBeStoredSavesNothing)
{
    kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE ALLEMPRESAS SET SENHAWSNFSE = NULL WHERE PK_EMPRESAS = 1"));
    TFrmConfigNFeSefaz tela;
    tela.CreateForm();
    tela.Carrega();
    tela.edAssunto->setText(QStringLiteral("Outro assunto"));
    // Encrypted, 800 characters take more than the column's 1000.
    tela.edSenhaNFSe->setText(QString(800, QLatin1Char('x')));
    try {
        tela.OkClick();
        FAIL() << "an overlong password was accepted";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), "-A senha da NFS-e é longa demais para ser gravada.");
    }
    EXPECT_NE(tela.result(), QDialog::Accepted);
    EXPECT_EQ(Coluna("ASSUNTONFE"), "NF-e ");
    EXPECT_TRUE(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT SENHAWSNFSE FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1"))
                    [0][0]
                        .isNull());
}

} // namespace
