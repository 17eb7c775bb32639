// The XML backup against an FTPS server on the loopback that the test starts
// (pyftpdlib with TLS demanded on control and data), its certificate issued by
// the test authority.
#include "backupxmlnfehandle.h"

#include "kxexception.h"
#include "soapservidorteste.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Serves the root given as first argument to one user with full rights and demands TLS on control
// and data. It binds port 0 on the loopback so the system picks a free port, and prints that port
// as its first line for SetUp to read.
const char* const ServidorPython = R"PY(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler
from pyftpdlib.servers import FTPServer
raiz, certificado, chave = sys.argv[1], sys.argv[2], sys.argv[3]
autorizador = DummyAuthorizer()
autorizador.add_user("backup", "s3nha-teste", raiz, perm="elradfmwMT")
# libcurl starts TLS on the data connection before it sends STOR; the
# library's data channel closes a connection that speaks before its command,
# so it is kept open while its handshake runs.
class Dados(TLS_DTPHandler):
    def readable(self):
        if getattr(self, "_ssl_accepting", False):
            return True
        return super().readable()
class Tratador(TLS_FTPHandler):
    dtp_handler = Dados
    certfile = certificado
    keyfile = chave
    tls_control_required = True
    tls_data_required = True
Tratador.authorizer = autorizador
Tratador.passive_ports = None
servidor = FTPServer(("127.0.0.1", 0), Tratador)
print(servidor.address[1], flush=True)
servidor.serve_forever(timeout=0.2)
)PY";

// Binds a socket on the loopback to port 0, reads back the port the system chose and closes the
// socket without listening, so a later connection to that port finds nothing there.
int PortaFechada()
{
    const int sonda = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(sonda, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    socklen_t tamanho = sizeof endereco;
    ::getsockname(sonda, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    ::close(sonda);
    return ntohs(endereco.sin_port);
}

class BackupXmlNfeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        // The served root must exist before the server starts on it.
        QDir().mkpath(Raiz());
        QFile script(m_pasta.filePath("servidor.py"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(ServidorPython);
        script.close();
        const auto& c = kovateste::TCertificadosServidor::Instancia();
        // The system's interpreter: the Debian packages are installed for it.
        QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        // Falls back to a PATH lookup when the interpreter is not in /usr/bin.
        if (python.isEmpty())
            python = QStringLiteral("python3");
        // Arguments follow the script's order: root, server certificate, server key.
        m_servidor.start(python, {script.fileName(), Raiz(), c.Servidor, c.ServidorChave});
        ASSERT_TRUE(m_servidor.waitForStarted(10000));
        // The wait ends when the port line arrives; if it never does, the server's stderr goes
        // into the failure message.
        ASSERT_TRUE(m_servidor.waitForReadyRead(15000))
            << "servidor FTPS não subiu (pacotes python3-pyftpdlib e python3-openssl: scripts/kova.sh setup): "
            << m_servidor.readAllStandardError().toStdString();
        // toInt gives 0 for a line that is not a number, and ASSERT_GT rejects that.
        m_porta = m_servidor.readLine().trimmed().toInt();
        ASSERT_GT(m_porta, 0);
    }
    void TearDown() override
    {
        // The server runs until it is killed.
        m_servidor.kill();
        m_servidor.waitForFinished(5000);
    }

    QString Raiz() const { return m_pasta.filePath("raiz"); }
    TBackupXmlConfiguracao Configuracao() const
    {
        TBackupXmlConfiguracao c;
        c.Host = QStringLiteral("127.0.0.1");
        c.Porta = m_porta;
        c.Usuario = QStringLiteral("backup");
        c.Senha = QStringLiteral("s3nha-teste");
        c.Pasta = QStringLiteral("kova/empresa1");
        // The authority that issued the server's certificate, so the certificate check can pass.
        c.ArquivoCa = kovateste::TCertificadosServidor::Instancia().Ca;
        c.PastaTemporaria = m_pasta.filePath("tmp");
        c.SegundosConexao = 5;
        c.SegundosTotal = 20;
        return c;
    }
    QByteArray NoServidor(const QString& caminho) const
    {
        QFile arquivo(QDir(Raiz()).filePath(caminho));
        // A missing file reads as the marker <ausente>, so its absence shows as a plain value in
        // comparisons.
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("<ausente>");
    }

    // QTemporaryDir replaces the XXXXXX and removes the folder along with the fixture.
    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfe-backup-XXXXXX")};
    QProcess m_servidor;
    int m_porta = 0;
};

TEST(BackupXmlNfePastas, MesesComAbreviacoesFixas)
{
    const char* esperados[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    for (int mes = 1; mes <= 12; ++mes)
        EXPECT_EQ(TBackupXmlNfeHandle::PastaMes(QDate(2024, mes, mes == 2 ? 29 : 30)),
                  QString::fromLatin1(esperados[mes - 1]) + "2024");
    // Surrounding spaces are trimmed from the number: " 000123 " gives NFe_000123.xml.
    EXPECT_EQ(TBackupXmlNfeHandle::NomeArquivo(" 000123 "), "NFe_000123.xml");
}

TEST_F(BackupXmlNfeTest, DoisMesesDuasPastasEReenvioConstaComoPresente)
{
    QStringList log;
    TBackupXmlNfeHandle backup(Configuracao());
    backup.Log = [&log](const QString& linha) { log << linha; };
    const QByteArray janeiro = "<nfeProc>janeiro</nfeProc>";
    const QByteArray fevereiro = "<nfeProc>fevereiro, outro tamanho</nfeProc>";

    EXPECT_EQ(backup.EnviaNota("101", QDate(2024, 1, 31), janeiro), TBackupXmlNfeHandle::TSituacao::Enviada)
        << log.join('\n').toStdString();
    EXPECT_EQ(backup.EnviaNota("102", QDate(2024, 2, 1), fevereiro), TBackupXmlNfeHandle::TSituacao::Enviada);
    // Each note lands in a folder for its month under the configured folder.
    EXPECT_EQ(NoServidor("kova/empresa1/JAN2024/NFe_101.xml"), janeiro);
    EXPECT_EQ(NoServidor("kova/empresa1/FEV2024/NFe_102.xml"), fevereiro);
    EXPECT_TRUE(log.contains("Enviando para o Data Center a NF-e 101...")) << log.join('\n').toStdString();

    log.clear();
    // Sending the same content again is reported as JaConsta, and the temporary folder is left
    // with no files.
    EXPECT_EQ(backup.EnviaNota("101", QDate(2024, 1, 31), janeiro), TBackupXmlNfeHandle::TSituacao::JaConsta);
    EXPECT_EQ(backup.EnviaNota("102", QDate(2024, 2, 1), fevereiro), TBackupXmlNfeHandle::TSituacao::JaConsta);
    EXPECT_TRUE(log.contains("NF-e: 101, já consta no Data Center.")) << log.join('\n').toStdString();
    EXPECT_TRUE(QDir(m_pasta.filePath("tmp")).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty())
        << "the local copy goes away";
}

TEST_F(BackupXmlNfeTest, MesmoNomeComOutroTamanhoEFalhaENaoSubstitui)
{
    // A different file of the same name is already in the month's folder.
    QDir().mkpath(QDir(Raiz()).filePath("kova/empresa1/MAR2024"));
    QFile outro(QDir(Raiz()).filePath("kova/empresa1/MAR2024/NFe_7.xml"));
    ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
    outro.write("<nfeProc>nota 7 de outra série</nfeProc>");
    outro.close();

    QStringList log;
    TBackupXmlNfeHandle backup(Configuracao());
    backup.Log = [&log](const QString& linha) { log << linha; };
    EXPECT_EQ(backup.EnviaNota("7", QDate(2024, 3, 5), "<nfeProc>a nossa</nfeProc>"),
              TBackupXmlNfeHandle::TSituacao::Falha);
    EXPECT_EQ(NoServidor("kova/empresa1/MAR2024/NFe_7.xml"), "<nfeProc>nota 7 de outra série</nfeProc>");
    EXPECT_TRUE(log.join('\n').contains("outro tamanho")) << log.join('\n').toStdString();
    // The mismatch fails after one attempt, and the server's file stays as it was.
    EXPECT_EQ(backup.TentativasFeitas(), 1);
}

TEST_F(BackupXmlNfeTest, SenhaErradaOuCertificadoDeOutraAutoridadeNaoEnviam)
{
    TBackupXmlConfiguracao senha = Configuracao();
    senha.Senha = QStringLiteral("errada");
    TBackupXmlConfiguracao ca = Configuracao();
    ca.ArquivoCa = kovateste::TCertificadosServidor::Instancia().OutraCa;
    // A wrong password and a CA of another authority each end in failure after three attempts, and
    // no file reaches the server.
    for (const TBackupXmlConfiguracao& c : {senha, ca}) {
        TBackupXmlNfeHandle backup(c);
        EXPECT_EQ(backup.EnviaNota("9", QDate(2024, 4, 1), "<x/>"), TBackupXmlNfeHandle::TSituacao::Falha);
        EXPECT_EQ(backup.TentativasFeitas(), 3);
    }
    EXPECT_EQ(NoServidor("kova/empresa1/ABR2024/NFe_9.xml"), "<ausente>");
}

TEST(BackupXmlNfeForaDoAr, TresTentativasDepoisAProximaNota)
{
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath("nfe-backup-XXXXXX"));
    TBackupXmlConfiguracao c;
    c.Host = QStringLiteral("127.0.0.1");
    // Nothing listens on this port, so every connection is refused.
    c.Porta = PortaFechada();
    c.PastaTemporaria = pasta.path();
    c.SegundosConexao = 2;
    QStringList log;
    TBackupXmlNfeHandle backup(c);
    backup.Log = [&log](const QString& linha) { log << linha; };
    EXPECT_EQ(backup.EnviaNota("1", QDate(2024, 1, 2), "<x/>"), TBackupXmlNfeHandle::TSituacao::Falha);
    EXPECT_EQ(backup.TentativasFeitas(), 3);
    EXPECT_EQ(backup.EnviaNota("2", QDate(2024, 1, 2), "<x/>"), TBackupXmlNfeHandle::TSituacao::Falha);
    // The count restarts for each note: the second note again makes three attempts, and the log
    // holds the third-attempt failure once per note.
    EXPECT_EQ(backup.TentativasFeitas(), 3);
    EXPECT_EQ(log.filter("tentativa 3 de 3 falhou").size(), 2) << log.join('\n').toStdString();
}

TEST(BackupXmlNfeConfiguracao, RecusaPortaEPastaInvalidas)
{
    TBackupXmlConfiguracao c;
    c.Host = QStringLiteral("127.0.0.1");
    // 70000 is beyond the 16-bit port range.
    c.Porta = 70000;
    EXPECT_THROW(TBackupXmlNfeHandle{c}, EKxError);
    c.Porta = 21;
    // A folder that climbs out with .. is refused.
    c.Pasta = QStringLiteral("../fora");
    EXPECT_THROW(TBackupXmlNfeHandle{c}, EKxError);
    c.Host.clear();
    c.Pasta.clear();
    // With the folder cleared too, this last refusal comes from the empty host.
    EXPECT_THROW(TBackupXmlNfeHandle{c}, EKxError);
}

}  // namespace
