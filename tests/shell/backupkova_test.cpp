#include "backupkovahandle.h"
#include "frmbackupkova.h"

#include "fbservice.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::string Std(const QString& text)
{
    return text.toStdString();
}

// A company database of its own in a private folder, so that its "Backup"
// folder is nobody else's; one row tells the restored copy apart.
class BackupKovaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::make_unique<QTemporaryDir>(TKxTestDatabase::WorkDir() + QStringLiteral("/backup-XXXXXX"));
        ASSERT_TRUE(m_dir->isValid());
        QDir().mkpath(m_dir->filePath(QStringLiteral("dados")));
        m_banco = m_dir->filePath(QStringLiteral("dados/kova.fdb"));
        ASSERT_TRUE(QFile::copy(TKxTestDatabase::TemplatePath(), m_banco));
        QFile::setPermissions(m_banco, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_conexao = Conecta(m_banco);
        m_conexao->Database().ExecuteImmediate(QStringLiteral(
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (77, 'COPIADO', 'COPIADO', '0')"));
    }

    void TearDown() override
    {
        m_restaurada.reset();
        m_conexao.reset();
    }

    static std::unique_ptr<TKxConnection> Conecta(const QString& banco)
    {
        auto conexao = std::make_unique<TKxConnection>();
        conexao->SetDataBase(banco);
        conexao->SetUserName(QStringLiteral("SYSDBA"));
        return conexao;
    }

    QString PastaBackup() const { return m_dir->filePath(QStringLiteral("dados/Backup")); }
    QStringList ArquivosBackup() const { return QDir(PastaBackup()).entryList(QDir::Files); }

    // Firebird's own restore of the file into a new database; the login of row 77 there.
    QString RestauraELe(const QString& arquivo)
    {
        const QString destino = m_dir->filePath(QStringLiteral("restaurado.fdb"));
        TFbService service;
        service.Attach(QString(), QStringLiteral("SYSDBA"), QString());
        TFbServiceRequest request(isc_action_svc_restore);
        request.AddString(isc_spb_bkp_file, arquivo);
        request.AddString(isc_spb_dbname, destino);
        request.AddFlag(isc_spb_verbose);
        request.AddInt(isc_spb_options, isc_spb_res_create);
        service.Start(request);
        QString linha;
        while (service.NextLine(linha)) {
        }
        service.Detach();
        m_restaurada = Conecta(destino);
        TKxDataSet query;
        query.SetConnection(m_restaurada.get());
        query.SetCommandText(QStringLiteral("SELECT LOGIN FROM WFCOOPERADOR WHERE PK_COOPERADOR = 77"));
        query.Open();
        return query.IsEmpty() ? QString() : query.FieldByName(QStringLiteral("LOGIN"))->AsString().trimmed();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_banco;
    std::unique_ptr<TKxConnection> m_conexao;
    std::unique_ptr<TKxConnection> m_restaurada;
};

TEST(BackupKovaNames, FileGoesIntoTheBackupFolderBesideTheDatabase)
{
    struct Caso {
        const char* banco;
        const char* arquivo;
    };
    const Caso casos[] = {
        {"/srv/dados/kova.fdb", "/srv/dados/Backup/BKP_05012024.gbk"},
        // A Windows server's path keeps its own separator.
        {"C:\\Kova\\Dados\\KOVA.FDB", "C:\\Kova\\Dados\\Backup\\BKP_05012024.gbk"},
        // An alias without a folder: the server's own folder.
        {"kova", "Backup/BKP_05012024.gbk"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(Std(TBackupKovaHandle::ArquivoBackup(QString::fromUtf8(caso.banco), QDate(2024, 1, 5))), caso.arquivo)
            << caso.banco;
}

TEST_F(BackupKovaTest, BackupIsWrittenWholeAndFirebirdRestoresIt)
{
    QStringList linhas;
    TBackupKovaHandle handle(m_conexao.get());
    const QString arquivo =
        handle.Executa([&linhas](const QString& linha) { linhas << linha; }, QDate(2024, 1, 5));

    EXPECT_EQ(arquivo, PastaBackup() + QStringLiteral("/BKP_05012024.gbk"));
    EXPECT_EQ(ArquivosBackup(), QStringList{QStringLiteral("BKP_05012024.gbk")});
    EXPECT_EQ(QFileInfo(arquivo).permissions(), QFileInfo(m_banco).permissions());
    EXPECT_GT(linhas.size(), 10);
    // The database stayed in use by this connection the whole time.
    EXPECT_TRUE(m_conexao->Connected());
    EXPECT_EQ(Std(RestauraELe(arquivo)), "COPIADO");
}

TEST_F(BackupKovaTest, FailureKeepsTheEarlierBackupOfTheDayAndLeavesNoPartialFile)
{
    QDir().mkpath(PastaBackup());
    const QString arquivo = PastaBackup() + QStringLiteral("/BKP_05012024.gbk");
    {
        QFile anterior(arquivo);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("backup anterior");
    }
    TBackupKovaHandle handle(m_conexao.get());
    int linhas = 0;
    // The backup breaks off after the file was begun.
    EXPECT_THROW(handle.Executa(
                     [&linhas](const QString&) {
                         if (++linhas == 20)
                             throw EKxError(QStringLiteral("interrompido"));
                     },
                     QDate(2024, 1, 5)),
                 EKxError);
    EXPECT_EQ(ArquivosBackup(), QStringList{QStringLiteral("BKP_05012024.gbk")});
    QFile anterior(arquivo);
    ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
    EXPECT_EQ(anterior.readAll(), QByteArray("backup anterior"));
}

TEST_F(BackupKovaTest, MissingDatabaseLeavesNoBackupFile)
{
    auto ausente = Conecta(m_dir->filePath(QStringLiteral("dados/nao-existe.fdb")));
    TBackupKovaHandle handle(ausente.get());
    EXPECT_THROW(handle.Executa(nullptr, QDate(2024, 1, 5)), EKxError);
    EXPECT_TRUE(ArquivosBackup().isEmpty()) << Std(ArquivosBackup().join(QLatin1Char(',')));
}

// The wizard reaches its progress page as a user would, once shown and activated.
class FrmBackupKovaTest : public BackupKovaTest {
protected:
    void Executa(TFrmBackupKova& wizard)
    {
        wizard.DataBackup = QDate(2024, 1, 5);
        wizard.CreateForm();
        wizard.show();
        QEvent ativa(QEvent::WindowActivate);
        QApplication::sendEvent(&wizard, &ativa);
        wizard.btnNext->click();
    }

    TKxScriptedMessageSink m_sink;
};

TEST_F(FrmBackupKovaTest, ProgressPageRunsTheBackupOnceAndTellsWhereTheFileIs)
{
    // The administrator's password of the connection goes nowhere but the service.
    m_conexao->SetPassword(QStringLiteral("SegredoDoBanco"));
    TFrmBackupKova wizard;
    wizard.Conexao = m_conexao.get();
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Kova Backup"));
    EXPECT_EQ(wizard.PageCaption(wizard.tsBegin), QStringLiteral("Backup Kova ERP"));
    EXPECT_EQ(wizard.PageCaption(wizard.TbsProgresso), QStringLiteral("Executando"));
    Executa(wizard);

    ASSERT_TRUE(wizard.Executado());
    const QString memo = wizard.Memo1->toPlainText();
    const QString arquivo = PastaBackup() + QStringLiteral("/BKP_05012024.gbk");
    EXPECT_TRUE(memo.endsWith(QString(61, QLatin1Char('-')) + QStringLiteral("\nO arquivo de Backup gerado está em: ")
                              + arquivo))
        << Std(memo.right(300));
    EXPECT_FALSE(memo.contains(QStringLiteral("SegredoDoBanco")));
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(wizard.Gauge1->value(), wizard.Gauge1->maximum());
    EXPECT_TRUE(wizard.btnFinish->isEnabled());

    // Back and forward again: nothing runs a second time.
    const int linhas = wizard.Memo1->blockCount();
    wizard.btnBack->click();
    wizard.btnNext->click();
    EXPECT_EQ(wizard.Memo1->blockCount(), linhas);
    EXPECT_EQ(m_sink.Count(), 0);
}

TEST_F(FrmBackupKovaTest, FailureIsWrittenIntoTheMemoAndNoFileIsLeft)
{
    auto ausente = Conecta(m_dir->filePath(QStringLiteral("dados/nao-existe.fdb")));
    TFrmBackupKova wizard;
    wizard.Conexao = ausente.get();
    Executa(wizard);

    const QStringList linhas = wizard.Memo1->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(linhas.size(), 4);
    EXPECT_TRUE(linhas.contains(QStringLiteral("Ocorreu um erro no processo de Backup.")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Verifique se a pasta ") + m_dir->filePath(QStringLiteral("dados/"))
                                + QStringLiteral("Backup foi criada.")));
    EXPECT_EQ(linhas.constLast(), QStringLiteral("Verifique se não existem outros usuarios conectados a base."));
    EXPECT_FALSE(wizard.Memo1->toPlainText().contains(QStringLiteral("O arquivo de Backup gerado")));
    EXPECT_TRUE(ArquivosBackup().isEmpty());
    // The wizard stays open and may be closed.
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_TRUE(wizard.btnFinish->isEnabled());
}

} // namespace
