// The user's certificate store: a certificate goes in only with its right
// password, its files stay readable by the owner alone, the password is never
// on disk as typed, and the list shows holder, CNPJ and validity.
#include "repositoriocertificados.h"

#include "../nfe/certificadoteste.h"
#include "certificadoa1.h"
#include "frmselectcertificate.h"
#include "kxexception.h"
#include "kxmessagesink.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using nfeteste::TCertificadoTeste;

// Returns the path's permission bits masked with 0777, or -1 when stat fails, for example when the
// path does not exist. 0700 means only the owner can read, write and enter; 0600 means only the
// owner can read and write.
int Modo(const QString& caminho)
{
    struct stat info {};
    if (::stat(QFile::encodeName(caminho).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

class CertificadosTest : public ::testing::Test {
protected:
    // The store's folder lies under the temporary root, and it need not exist before the
    // repository is built.
    QString Pasta() const { return QDir(m_raiz.path()).filePath("Certificados"); }
    // Hidden files are included and the names are sorted, so a stray dot file would make the
    // comparison fail.
    QStringList Arquivos() const { return QDir(Pasta()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // QTemporaryDir replaces XXXXXX with a unique suffix and removes the directory when the
    // fixture is destroyed.
    QTemporaryDir m_raiz{QDir(TKxTestDatabase::WorkDir()).filePath("certificados-XXXXXX")};
    const TCertificadoTeste& m_teste = TCertificadoTeste::Instancia();
};

TEST_F(CertificadosTest, InstalledCertificateIsListedAndItsFilesAreTheOwnersOnly)
{
    TRepositorioCertificados repositorio(Pasta());
    const TRepositorioCertificados::TInfo info = repositorio.Instala(m_teste.Pfx(), TCertificadoTeste::Senha);
    // The name joins the holder and the CNPJ with a colon, while the files are named after the
    // serial.
    EXPECT_EQ(info.Nome, "EMPRESA TESTE LTDA:12345678000195");
    EXPECT_EQ(info.Serie, "1A2B3C");

    EXPECT_EQ(Modo(Pasta()), 0700);
    // Each certificate produces exactly two files: the PFX and its password file, both named by
    // the serial.
    EXPECT_EQ(Arquivos(), (QStringList{"1A2B3C.pfx", "1A2B3C.senha"}));
    for (const QString& nome : Arquivos()) {
        const QString caminho = QDir(Pasta()).filePath(nome);
        EXPECT_EQ(Modo(caminho), 0600) << nome.toStdString();
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        const QByteArray conteudo = arquivo.readAll();
        // The typed password must not appear in either file, including the password file itself.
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
        // Abre accepts either the stored name or the serial as its key.
        repositorio.Abre(chave, certificado);
        EXPECT_TRUE(certificado.Carregado()) << chave.toStdString();
        EXPECT_EQ(certificado.Serie(), "1A2B3C");
    }

    // Installing it again replaces it; removing it empties the store.
    repositorio.Instala(m_teste.Pfx(), TCertificadoTeste::Senha);
    EXPECT_EQ(repositorio.Lista().size(), 1);
    EXPECT_TRUE(repositorio.Remove("1A2B3C"));
    EXPECT_TRUE(repositorio.Lista().isEmpty());
    // A second removal returns false, and a key that looks like a path leading out of the store is
    // refused.
    EXPECT_FALSE(repositorio.Remove("1A2B3C"));
    EXPECT_FALSE(repositorio.Remove("../1A2B3C"));
}

TEST_F(CertificadosTest, WrongPasswordOrMissingFileInstallsNothing)
{
    TRepositorioCertificados repositorio(Pasta());
    struct TCaso {
        QString arquivo;
        QString senha;
    };
    // The three cases are a wrong password, an empty password, and a file that does not exist.
    const TCaso casos[] = {
        {m_teste.Pfx(), QStringLiteral("senha-errada")},
        {m_teste.Pfx(), QString()},
        {QDir(m_raiz.path()).filePath("nao-existe.pfx"), TCertificadoTeste::Senha},
    };
    for (const TCaso& caso : casos) {
        try {
            repositorio.Instala(caso.arquivo, caso.senha);
            // Reaching this line means Instala returned without throwing, which is a failure in
            // every one of these cases.
            ADD_FAILURE() << "instalou com " << caso.senha.toStdString();
        } catch (const EKxError& erro) {
            // Each failure must be a refusal, the kind of error shown to the user, rather than
            // some other error.
            EXPECT_TRUE(erro.IsRefusal()) << erro.Message().toStdString();
            // The password typed never comes back in the message.
            if (!caso.senha.isEmpty()) {
                // The empty-password case is skipped, because every message contains the empty
                // string.
                EXPECT_FALSE(erro.Message().contains(caso.senha)) << erro.Message().toStdString();
            }
        }
    }
    // A failed install leaves no file behind, not even a partial one.
    EXPECT_TRUE(Arquivos().isEmpty());
    EXPECT_TRUE(repositorio.Lista().isEmpty());
    TCertificadoA1 certificado;
    // With nothing installed, opening by name throws.
    EXPECT_THROW(repositorio.Abre("EMPRESA TESTE LTDA:12345678000195", certificado), EKxError);
}

TEST_F(CertificadosTest, DamagedPasswordFileLeavesTheCertificateOutOfTheList)
{
    TRepositorioCertificados repositorio(Pasta());
    repositorio.Instala(m_teste.Pfx(), TCertificadoTeste::Senha);
    QFile senha(QDir(Pasta()).filePath("1A2B3C.senha"));
    ASSERT_TRUE(senha.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Replaces the password file's content, so it can no longer open the PFX.
    senha.write("123456789");
    senha.close();
    // A certificate whose password file cannot open it is left out of the list, and Lista still
    // returns normally.
    EXPECT_TRUE(repositorio.Lista().isEmpty());
}

TEST_F(CertificadosTest, SelectionListInstallsAndSelects)
{
    // The scripted sink collects messages instead of showing dialogs, so the test can count
    // refusals.
    TKxScriptedMessageSink mensagens;
    TfrmSelectCertificate lista{TRepositorioCertificados(Pasta())};
    lista.CreateForm();
    EXPECT_EQ(lista.windowTitle(), "Selecione o certificado");
    EXPECT_EQ(lista.lbList->count(), 0);
    EXPECT_TRUE(lista.Selecionado().isEmpty());

    // A wrong password makes Instala return false and report the refusal through the sink once; it
    // does not throw to the caller.
    EXPECT_FALSE(lista.Instala(m_teste.Pfx(), "errada"));
    EXPECT_EQ(mensagens.Count(), 1);  // the refusal was shown
    EXPECT_EQ(lista.lbList->count(), 0);

    ASSERT_TRUE(lista.Instala(m_teste.Pfx(), TCertificadoTeste::Senha));
    ASSERT_EQ(lista.lbList->count(), 1);
    const QString linha = lista.lbList->item(0)->text();
    EXPECT_TRUE(linha.contains("EMPRESA TESTE LTDA")) << linha.toStdString();
    EXPECT_TRUE(linha.contains(TCertificadoTeste::CnpjAlternativo)) << linha.toStdString();
    // The row text shows the holder, the CNPJ and the end of validity.
    EXPECT_TRUE(linha.contains("até")) << linha.toStdString();
    // The certificate just installed becomes the selected one.
    EXPECT_EQ(lista.Selecionado(), "EMPRESA TESTE LTDA:12345678000195");
    EXPECT_EQ(lista.SerieSelecionada(), "1A2B3C");

    lista.lbList->clearSelection();
    EXPECT_TRUE(lista.Selecionado().isEmpty());
    // Removing with nothing selected leaves the dialog with the Ignore result.
    lista.RemoverClick();
    EXPECT_EQ(lista.result(), TfrmSelectCertificate::Ignore);
}

}  // namespace
