// The user's certificate store: a certificate goes in only with its right
// password, its files stay readable by the owner alone, the password is never
// on disk as typed, and the list shows holder, CNPJ and validity.
#include "repositoriocertificados.h"

#include "../certificadoteste.h"
#include "certificadoa1.h"
#include "chavesegredosteste.h"
#include "codifica.h"
#include "frmselectcertificate.h"
#include "kxexception.h"
#include "kxmessagesink.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using nfeteste::TCertificadoTeste;

int Modo(const QString& caminho)
{
    struct stat info {};
    if (::stat(QFile::encodeName(caminho).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// Files the store must refuse or read differently from the good test
// certificate, made with the openssl command once per test process.
class TArquivosCertificado {
public:
    static constexpr const char* CnpjDoNome = "98765432000110";

    static const TArquivosCertificado& Instancia()
    {
        static TArquivosCertificado instancia;
        return instancia;
    }

    QString SemChave() const { return m_pasta.filePath("sem-chave.p12"); }
    QString SemCampoCnpj() const { return m_pasta.filePath("sem-campo-cnpj.pfx"); }
    QString Pem() const { return TCertificadoTeste::Instancia().CertificadoPem(); }
    QString Lixo() const { return m_pasta.filePath("lixo.pfx"); }

private:
    TArquivosCertificado() : m_pasta(QDir(TKxTestDatabase::WorkDir()).filePath("certificados-recusados-XXXXXX"))
    {
        const TCertificadoTeste& teste = TCertificadoTeste::Instancia();
        const QString p = m_pasta.path() + '/';
        const QString senha = QStringLiteral("pass:") + TCertificadoTeste::Senha;
        const QList<QStringList> passos = {
            // Only the certificate, without its private key.
            {"pkcs12", "-export", "-nokeys", "-in", teste.CertificadoPem(), "-out", SemChave(), "-passout", senha},
            // A certificate whose CNPJ is only in the common name.
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", p + "outra.key", "-out", p + "outra.pem",
             "-days", "5", "-subj", QStringLiteral("/C=BR/CN=OUTRA EMPRESA LTDA:") + CnpjDoNome},
            {"pkcs12", "-export", "-in", p + "outra.pem", "-inkey", p + "outra.key", "-out", SemCampoCnpj(), "-passout",
             senha},
        };
        for (const QStringList& passo : passos) {
            QString saida;
            if (TCertificadoTeste::Executa("openssl", passo, &saida) != 0)
                ADD_FAILURE() << "openssl " << passo.join(' ').toStdString() << ": " << saida.toStdString();
        }
        // Starts like DER, then is anything but a PKCS#12.
        static const char conteudo[] = "0\x82\x01\x00 nao e um PKCS#12";
        QFile lixo(Lixo());
        lixo.open(QIODevice::WriteOnly);
        lixo.write(conteudo, sizeof conteudo - 1);
    }

    QTemporaryDir m_pasta;
};

class CertificadosTest : public ::testing::Test {
protected:
    QString Pasta() const { return QDir(m_raiz.path()).filePath("Certificados"); }
    QStringList Arquivos() const { return QDir(Pasta()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir m_raiz{QDir(TKxTestDatabase::WorkDir()).filePath("certificados-XXXXXX")};
    const TCertificadoTeste& m_teste = TCertificadoTeste::Instancia();
    TChaveSegredosTeste m_chave;
};

TEST_F(CertificadosTest, InstalledCertificateIsListedAndItsFilesAreTheOwnersOnly)
{
    TRepositorioCertificados repositorio(Pasta());
    const TRepositorioCertificados::TInfo info = repositorio.Instala(m_teste.Pfx(), TCertificadoTeste::Senha);
    EXPECT_EQ(info.Nome, "EMPRESA TESTE LTDA:12345678000195");
    EXPECT_EQ(info.Serie, "1A2B3C");

    EXPECT_EQ(Modo(Pasta()), 0700);
    EXPECT_EQ(Arquivos(), (QStringList{"1A2B3C.pfx", "1A2B3C.senha"}));
    for (const QString& nome : Arquivos()) {
        const QString caminho = QDir(Pasta()).filePath(nome);
        EXPECT_EQ(Modo(caminho), 0600) << nome.toStdString();
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        const QByteArray conteudo = arquivo.readAll();
        EXPECT_FALSE(conteudo.contains(TCertificadoTeste::Senha)) << nome.toStdString();
    }

    const QVector<TRepositorioCertificados::TInfo> lista = repositorio.Lista();
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista[0].Nome, info.Nome);
    EXPECT_EQ(lista[0].Cnpj, TCertificadoTeste::CnpjAlternativo);
    EXPECT_TRUE(lista[0].ValidoDe.isValid());
    EXPECT_GT(lista[0].ValidoAte, lista[0].ValidoDe);

    // The sending side opens it by the name the preferences keep, or by serial.
    for (const QString& chave : {info.Nome, info.Serie}) {
        TCertificadoA1 certificado;
        repositorio.Abre(chave, certificado);
        EXPECT_TRUE(certificado.Carregado()) << chave.toStdString();
        EXPECT_EQ(certificado.Serie(), "1A2B3C");
    }

    // Installing it again replaces it; removing it empties the store.
    repositorio.Instala(m_teste.Pfx(), TCertificadoTeste::Senha);
    EXPECT_EQ(repositorio.Lista().size(), 1);
    EXPECT_TRUE(repositorio.Remove("1A2B3C"));
    EXPECT_TRUE(repositorio.Lista().isEmpty());
    EXPECT_FALSE(repositorio.Remove("1A2B3C"));
    EXPECT_FALSE(repositorio.Remove("../1A2B3C"));
}

TEST_F(CertificadosTest, WrongPasswordNotPkcs12OrNoPrivateKeyInstallsNothing)
{
    TRepositorioCertificados repositorio(Pasta());
    const TArquivosCertificado& arquivos = TArquivosCertificado::Instancia();
    struct TCaso {
        QString arquivo;
        QString senha;
        QString mensagem;
    };
    const TCaso casos[] = {
        {m_teste.Pfx(), QStringLiteral("senha-errada"), QStringLiteral("-Senha do certificado incorreta.")},
        {m_teste.Pfx(), QString(), QStringLiteral("-Senha do certificado incorreta.")},
        {QDir(m_raiz.path()).filePath("nao-existe.pfx"), TCertificadoTeste::Senha,
         QStringLiteral("-Arquivo de certificado não encontrado")},
        {arquivos.Pem(), TCertificadoTeste::Senha,
         QStringLiteral("-O arquivo informado não é um certificado A1 (PKCS#12).")},
        {arquivos.Lixo(), TCertificadoTeste::Senha,
         QStringLiteral("-O arquivo informado não é um certificado A1 (PKCS#12).")},
        {arquivos.SemChave(), TCertificadoTeste::Senha,
         QStringLiteral("-O certificado não contém a chave privada e o certificado do titular.")},
    };
    for (const TCaso& caso : casos) {
        try {
            repositorio.Instala(caso.arquivo, caso.senha);
            ADD_FAILURE() << "instalou " << caso.arquivo.toStdString();
        } catch (const EKxError& erro) {
            EXPECT_TRUE(erro.IsRefusal()) << erro.Message().toStdString();
            EXPECT_TRUE(erro.Message().startsWith(caso.mensagem))
                << caso.arquivo.toStdString() << ": " << erro.Message().toStdString();
            // The password typed never comes back in the message.
            if (!caso.senha.isEmpty()) {
                EXPECT_FALSE(erro.Message().contains(caso.senha)) << erro.Message().toStdString();
            }
        }
    }
    EXPECT_TRUE(Arquivos().isEmpty());
    EXPECT_TRUE(repositorio.Lista().isEmpty());
    TCertificadoA1 certificado;
    EXPECT_THROW(repositorio.Abre("EMPRESA TESTE LTDA:12345678000195", certificado), EKxError);
}

TEST_F(CertificadosTest, ExpiredCertificateIsRefused)
{
    TRepositorioCertificados repositorio(Pasta());
    TCertificadoA1 certificado;
    certificado.CarregaArquivo(m_teste.Pfx(), TCertificadoTeste::Senha);
    try {
        repositorio.Instala(m_teste.Pfx(), TCertificadoTeste::Senha, certificado.ValidoAte().addSecs(1));
        ADD_FAILURE() << "instalou um certificado vencido";
    } catch (const EKxError& erro) {
        EXPECT_TRUE(erro.Message().startsWith("-O certificado \"EMPRESA TESTE LTDA:12345678000195\" venceu em "))
            << erro.Message().toStdString();
    }
    EXPECT_TRUE(Arquivos().isEmpty());
    // On its last second it is still good.
    EXPECT_EQ(repositorio.Instala(m_teste.Pfx(), TCertificadoTeste::Senha, certificado.ValidoAte()).Serie, "1A2B3C");
}

// Holder, CNPJ and validity as the store shows them: the CNPJ from the
// ICP-Brasil field of the alternative names when there is one, else from the
// common name "NAME:CNPJ".
TEST_F(CertificadosTest, HolderCnpjAndValidityAreRead)
{
    TRepositorioCertificados repositorio(Pasta());
    const QDateTime antes = QDateTime::currentDateTimeUtc();
    repositorio.Instala(m_teste.Pfx(), TCertificadoTeste::Senha);
    repositorio.Instala(TArquivosCertificado::Instancia().SemCampoCnpj(), TCertificadoTeste::Senha);
    const QVector<TRepositorioCertificados::TInfo> lista = repositorio.Lista();
    ASSERT_EQ(lista.size(), 2);
    struct TCaso {
        QString nome;
        QString cnpj;
        int dias;
    };
    const TCaso casos[] = {
        {"EMPRESA TESTE LTDA:12345678000195", TCertificadoTeste::CnpjAlternativo, 20},
        {QStringLiteral("OUTRA EMPRESA LTDA:") + TArquivosCertificado::CnpjDoNome, TArquivosCertificado::CnpjDoNome, 5},
    };
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lista[i].Nome, casos[i].nome);
        EXPECT_EQ(lista[i].Cnpj, casos[i].cnpj) << casos[i].nome.toStdString();
        EXPECT_LE(qAbs(lista[i].ValidoDe.secsTo(antes)), 120) << casos[i].nome.toStdString();
        EXPECT_EQ(lista[i].ValidoDe.daysTo(lista[i].ValidoAte), casos[i].dias) << casos[i].nome.toStdString();
    }
}

TEST_F(CertificadosTest, DamagedPasswordFileLeavesTheCertificateOutOfTheList)
{
    TRepositorioCertificados repositorio(Pasta());
    repositorio.Instala(m_teste.Pfx(), TCertificadoTeste::Senha);
    QFile senha(QDir(Pasta()).filePath("1A2B3C.senha"));
    ASSERT_TRUE(senha.open(QIODevice::WriteOnly | QIODevice::Truncate));
    senha.write("123456789");
    senha.close();
    EXPECT_TRUE(repositorio.Lista().isEmpty());
}

// A password file of the older encoded form is read once and rewritten
// encrypted; under another installation's key the certificate is not opened,
// and the refusal says to install it again.
TEST_F(CertificadosTest, EncodedPasswordFileIsRewrittenAndAnotherKeyAsksToInstallAgain)
{
    TRepositorioCertificados repositorio(Pasta());
    const TRepositorioCertificados::TInfo info = repositorio.Instala(m_teste.Pfx(), TCertificadoTeste::Senha);
    const QString arquivo = QDir(Pasta()).filePath("1A2B3C.senha");
    const auto conteudo = [&arquivo] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    EXPECT_TRUE(conteudo().startsWith(TCofreSegredos::Prefixo));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Codifica(TCertificadoTeste::Senha).toLatin1());
    }
    ASSERT_EQ(repositorio.Lista().size(), 1);
    EXPECT_TRUE(conteudo().startsWith(TCofreSegredos::Prefixo));
    EXPECT_EQ(TCofreSegredos::Decifra(conteudo(), TCofreSegredos::TFormaAntiga::Codificada),
              QString(TCertificadoTeste::Senha));
    EXPECT_EQ(Modo(arquivo), 0600);

    QFile::remove(m_chave.Arquivo());
    ASSERT_TRUE(TCofreSegredos::PreparaChave());
    EXPECT_TRUE(repositorio.Lista().isEmpty());
    for (const QString& chave : {info.Nome, info.Serie}) {
        TCertificadoA1 certificado;
        try {
            repositorio.Abre(chave, certificado);
            ADD_FAILURE() << "opened under another key: " << chave.toStdString();
        } catch (const EKxError& erro) {
            EXPECT_EQ(erro.Message(), TRepositorioCertificados::MensagemSenhaIlegivel(chave));
        }
        EXPECT_FALSE(certificado.Carregado());
    }
    // Installed again with its password, it opens.
    repositorio.Instala(m_teste.Pfx(), TCertificadoTeste::Senha);
    TCertificadoA1 certificado;
    repositorio.Abre(info.Serie, certificado);
    EXPECT_TRUE(certificado.Carregado());
}

TEST_F(CertificadosTest, SelectionListInstallsAndSelects)
{
    TKxScriptedMessageSink mensagens;
    TfrmSelectCertificate lista{TRepositorioCertificados(Pasta())};
    lista.CreateForm();
    EXPECT_EQ(lista.windowTitle(), "Selecione o certificado");
    EXPECT_EQ(lista.lbList->count(), 0);
    EXPECT_TRUE(lista.Selecionado().isEmpty());

    EXPECT_FALSE(lista.Instala(m_teste.Pfx(), "errada"));
    EXPECT_EQ(mensagens.Count(), 1);  // the refusal was shown
    EXPECT_EQ(lista.lbList->count(), 0);

    ASSERT_TRUE(lista.Instala(m_teste.Pfx(), TCertificadoTeste::Senha));
    ASSERT_EQ(lista.lbList->count(), 1);
    const QString linha = lista.lbList->item(0)->text();
    EXPECT_TRUE(linha.contains("EMPRESA TESTE LTDA")) << linha.toStdString();
    EXPECT_TRUE(linha.contains(TCertificadoTeste::CnpjAlternativo)) << linha.toStdString();
    EXPECT_TRUE(linha.contains("até")) << linha.toStdString();
    EXPECT_EQ(lista.Selecionado(), "EMPRESA TESTE LTDA:12345678000195");
    EXPECT_EQ(lista.SerieSelecionada(), "1A2B3C");

    lista.lbList->clearSelection();
    EXPECT_TRUE(lista.Selecionado().isEmpty());
    lista.RemoverClick();
    EXPECT_EQ(lista.result(), TfrmSelectCertificate::Ignore);
}

// The store's buttons sat outside the bottom bar, all in one corner under one
// another, so "Instalar" could not be reached.
TEST_F(CertificadosTest, StoreButtonsAreLaidOutInTheBottomBar)
{
    TfrmSelectCertificate lista{TRepositorioCertificados(Pasta())};
    lista.CreateForm();
    lista.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lista));
    QList<QRect> lugares;
    for (QPushButton* botao : {lista.btnInstalar, lista.btnSelecionar, lista.btnCancelar, lista.btnRemover}) {
        EXPECT_GE(lista.pnlTop->layout()->indexOf(botao), 0) << botao->text().toStdString();
        EXPECT_TRUE(botao->isVisible()) << botao->text().toStdString();
        const QRect lugar(botao->mapTo(&lista, QPoint(0, 0)), botao->size());
        EXPECT_TRUE(lista.rect().contains(lugar)) << botao->text().toStdString();
        for (const QRect& outro : lugares)
            EXPECT_FALSE(lugar.intersects(outro)) << botao->text().toStdString();
        lugares.append(lugar);
    }
    EXPECT_LT(lista.btnInstalar->x(), lista.btnSelecionar->x());
}

// "Instalar" asks for the file and its password; cancelling either installs
// nothing, a refusal is shown in Portuguese and the password never appears.
TEST_F(CertificadosTest, InstallButtonAsksForFileAndPassword)
{
    TKxScriptedMessageSink mensagens;
    QString arquivo;
    QString senha;
    bool confirmaSenha = true;
    int perguntasSenha = 0;
    const auto escolheAntes = TfrmSelectCertificate::EscolheArquivo;
    const auto pedeAntes = TfrmSelectCertificate::PedeSenha;
    TfrmSelectCertificate::EscolheArquivo = [&](QWidget*) { return arquivo; };
    TfrmSelectCertificate::PedeSenha = [&](QWidget*, QString* digitada) {
        ++perguntasSenha;
        *digitada = senha;
        return confirmaSenha;
    };
    struct TRestaura {
        std::function<QString(QWidget*)> escolhe;
        std::function<bool(QWidget*, QString*)> pede;
        ~TRestaura()
        {
            TfrmSelectCertificate::EscolheArquivo = escolhe;
            TfrmSelectCertificate::PedeSenha = pede;
        }
    } restaura{escolheAntes, pedeAntes};

    TfrmSelectCertificate lista{TRepositorioCertificados(Pasta())};
    lista.CreateForm();
    lista.show();

    // No file chosen: the password is not even asked.
    QTest::mouseClick(lista.btnInstalar, Qt::LeftButton);
    EXPECT_EQ(perguntasSenha, 0);
    // The password dialog cancelled.
    arquivo = m_teste.Pfx();
    senha = TCertificadoTeste::Senha;
    confirmaSenha = false;
    QTest::mouseClick(lista.btnInstalar, Qt::LeftButton);
    EXPECT_EQ(perguntasSenha, 1);
    EXPECT_EQ(lista.lbList->count(), 0);
    EXPECT_EQ(mensagens.Count(), 0);

    confirmaSenha = true;
    senha = QStringLiteral("segredo-errado");
    QTest::mouseClick(lista.btnInstalar, Qt::LeftButton);
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_TRUE(mensagens.Last().Text.contains("Senha do certificado incorreta.")) << mensagens.Last().Text.toStdString();
    EXPECT_FALSE(mensagens.Last().Text.contains(senha));
    EXPECT_EQ(lista.lbList->count(), 0);
    EXPECT_TRUE(Arquivos().isEmpty());

    senha = TCertificadoTeste::Senha;
    QTest::mouseClick(lista.btnInstalar, Qt::LeftButton);
    EXPECT_EQ(mensagens.Count(), 1);
    ASSERT_EQ(lista.lbList->count(), 1);
    EXPECT_EQ(lista.Selecionado(), "EMPRESA TESTE LTDA:12345678000195");
    const QString linha = lista.lbList->item(0)->text();
    const QString validade = lista.Certificados()[0].ValidoAte.toLocalTime().toString("dd/MM/yyyy");
    EXPECT_TRUE(linha.contains(TCertificadoTeste::CnpjAlternativo)) << linha.toStdString();
    EXPECT_TRUE(linha.contains("até " + validade)) << linha.toStdString();
    EXPECT_EQ(Arquivos(), (QStringList{"1A2B3C.pfx", "1A2B3C.senha"}));
}

}  // namespace
