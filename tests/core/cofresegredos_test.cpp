/*
 * Tests TCofreSegredos, which stores secrets in a prefixed, encrypted form under a key file and
 * still reads values kept in older forms: plain text, the digit encoding, or either. Cifra needs
 * the key and raises a refusal when the key file is damaged. PreparaChave makes the key on first
 * need with owner-only permissions. Decifra and Atualiza never make a key and return an empty
 * optional for anything they cannot open. The fixture's m_chave gives the key file and folder the
 * tests inspect on disk.
 */
#include "cofresegredos.h"

#include "chavesegredosteste.h"
#include "codifica.h"
#include "kxexception.h"
#include "kxsysutils.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>
#include <vector>

namespace {

using F = TCofreSegredos::TFormaAntiga;

// Permission bits masked to 07777, so the file type is dropped; -1 when stat fails, which never
// equals an expected mode.
int ModeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The whole file, or an empty array when it cannot be opened, such as after the key was removed.
QByteArray Conteudo(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites the file with the given bytes; a failed open stops the calling test at once.
void Grava(const QString& path, const QByteArray& conteudo)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(conteudo);
}

class CofreSegredosTest : public ::testing::Test {
protected:
    TChaveSegredosTeste m_chave;
};

TEST_F(CofreSegredosTest, SecretsComeBackAsTypedAndNeverShowInTheStoredForm)
{
    const QString segredos[] = {
        QStringLiteral("a"),
        QStringLiteral("s3nh@-da-prefeitura"),
        QStringLiteral("  espaços nas pontas  "),
        QStringLiteral("São Paulo, ação ÂÊÔÇ € ϧ 😀"),
        QString(500, QLatin1Char('x')),
    };
    for (const QString& segredo : segredos) {
        // Each secret must come back exactly, including spaces at its ends and characters outside
        // the basic plane, whatever older form is named.
        const QString guardado = TCofreSegredos::Cifra(segredo);
        EXPECT_TRUE(guardado.startsWith(TCofreSegredos::Prefixo));
        // Random base64 holds any one or two letters by chance: only a longer
        // run of the secret says it leaked.
        if (segredo.trimmed().size() >= 8)
            EXPECT_FALSE(guardado.contains(segredo.trimmed().left(8)));
        // TamanhoCifrado predicts the exact stored length from the secret alone.
        EXPECT_EQ(guardado.size(), TCofreSegredos::TamanhoCifrado(segredo));
        EXPECT_TRUE(TCofreSegredos::FormaAtual(guardado));
        for (F antiga : {F::Clara, F::Codificada, F::CodificadaOuClara})
            EXPECT_EQ(TCofreSegredos::Decifra(guardado, antiga), segredo) << segredo.toStdString();
    }
    // The empty secret is stored as empty, without the prefix, and reads back as empty.
    EXPECT_EQ(TCofreSegredos::Cifra(QString()), QString());
    EXPECT_EQ(TCofreSegredos::Decifra(QString(), F::Codificada), QString());

    // A random IV each time: equal secrets are not told apart by their stored form.
    QSet<QString> vistos;
    for (int i = 0; i < 20; ++i)
        vistos.insert(TCofreSegredos::Cifra(QStringLiteral("mesmo")));
    EXPECT_EQ(vistos.size(), 20);
}

TEST_F(CofreSegredosTest, KeyIsMadeAtFirstUseReadableByItsOwnerOnly)
{
    EXPECT_FALSE(QFile::exists(m_chave.Arquivo()));
    // Reading makes no key: a key made then could open nothing stored before it.
    EXPECT_EQ(TCofreSegredos::Decifra(TCofreSegredos::Prefixo + QStringLiteral("AAAA"), F::Clara), std::nullopt);
    EXPECT_FALSE(QFile::exists(m_chave.Arquivo()));

    ASSERT_TRUE(TCofreSegredos::PreparaChave());
    EXPECT_EQ(ModeOf(m_chave.Arquivo()), 0600);
    const QByteArray chave = Conteudo(m_chave.Arquivo());
    // The key file holds base64 text, possibly with trailing whitespace, that decodes to 32 bytes.
    EXPECT_EQ(QByteArray::fromBase64(chave.trimmed()).size(), 32);
    TCofreSegredos::Cifra(QStringLiteral("x"));
    // A later Cifra reuses the key on disk rather than writing a new one.
    EXPECT_EQ(Conteudo(m_chave.Arquivo()), chave) << "the key was made again";
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(m_chave.Pasta()).entryList(QDir::Files), QStringList{QStringLiteral("kova.chave")});

    // A copy brought with wider permissions is closed again when read.
    QFile::setPermissions(m_chave.Arquivo(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                 | QFileDevice::ReadOther);
    TCofreSegredos::Cifra(QStringLiteral("x"));
    EXPECT_EQ(ModeOf(m_chave.Arquivo()), 0600);
}

TEST(CofreSegredosPasta, KeyLivesBesideKovaIni)
{
    QTemporaryDir pasta;
    KxSetArquivoKovaIni(pasta.filePath(QStringLiteral("kova.ini")));
    EXPECT_EQ(TCofreSegredos::ArquivoChave(), pasta.filePath(QStringLiteral("kova.chave")));
    KxSetArquivoKovaIni(QString());
}

TEST_F(CofreSegredosTest, ProcessesStartingTogetherKeepOneKey)
{
    std::vector<QString> guardados(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < guardados.size(); ++i)
        threads.emplace_back([&guardados, i] { guardados[i] = TCofreSegredos::Cifra(QStringLiteral("junto")); });
    for (std::thread& t : threads)
        t.join();
    for (const QString& guardado : guardados)
        EXPECT_EQ(TCofreSegredos::Decifra(guardado, F::Clara), QStringLiteral("junto"));
    EXPECT_EQ(QDir(m_chave.Pasta()).entryList(QDir::Files), QStringList{QStringLiteral("kova.chave")});
}

// Values kept before the store read as they were kept; one whose encoding
// fails its check is unknown, never the decoder's warning text.
TEST_F(CofreSegredosTest, OlderFormsReadAsTheyWereKept)
{
    QString adulterado = Codifica(QStringLiteral("kova"));
    // Looks for a one-digit change (adding 5 modulo 10) that fails the integrity check and stops
    // at the first; the assert below requires one.
    for (int i = 0; i < adulterado.size(); ++i) {
        QString candidato = adulterado;
        candidato[i] = QChar('0' + (adulterado.at(i).digitValue() + 5) % 10);
        if (!DecodificaIntegro(candidato)) {
            adulterado = candidato;
            break;
        }
    }
    ASSERT_FALSE(DecodificaIntegro(adulterado));
    // Each case gives a stored value, the older form it is said to be in and the expected reading.
    // CodificadaOuClara decodes a valid encoding and otherwise keeps the text as plain, as
    // "123456" shows. Codificada gives nothing for plain text, and spaces alone read as empty.
    const struct {
        QString Guardado;
        F Antiga;
        std::optional<QString> Lido;
    } casos[] = {
        {QStringLiteral("senha clara"), F::Clara, QStringLiteral("senha clara")},
        {Codifica(QStringLiteral("kova")), F::Codificada, QStringLiteral("kova")},
        {adulterado, F::Codificada, std::nullopt},
        {QStringLiteral("senha clara"), F::Codificada, std::nullopt},
        {Codifica(QStringLiteral("kova")), F::CodificadaOuClara, QStringLiteral("kova")},
        {QStringLiteral("123456"), F::CodificadaOuClara, QStringLiteral("123456")},
        {QStringLiteral("   "), F::Codificada, QString()},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TCofreSegredos::Decifra(c.Guardado, c.Antiga), c.Lido) << c.Guardado.toStdString();
        // Reading any older form must leave no key file behind.
        EXPECT_FALSE(QFile::exists(m_chave.Arquivo())) << "reading an older form made a key";
    }
}

TEST_F(CofreSegredosTest, OlderFormIsRewrittenOnceAndTheCurrentLeftAlone)
{
    // Atualiza gives the current form for a value in an older one. It gives an empty optional when
    // there is nothing to rewrite: the value is already current, empty, or not readable in the
    // named form.
    const std::optional<QString> novo = TCofreSegredos::Atualiza(Codifica(QStringLiteral("antiga")), F::Codificada);
    ASSERT_TRUE(novo.has_value());
    EXPECT_TRUE(novo->startsWith(TCofreSegredos::Prefixo));
    EXPECT_EQ(TCofreSegredos::Decifra(*novo, F::Codificada), QStringLiteral("antiga"));
    EXPECT_EQ(TCofreSegredos::Atualiza(*novo, F::Codificada), std::nullopt);
    EXPECT_EQ(TCofreSegredos::Atualiza(QStringLiteral("clara"), F::Clara).has_value(), true);
    EXPECT_EQ(TCofreSegredos::Atualiza(QString(), F::Clara), std::nullopt);
    EXPECT_EQ(TCofreSegredos::Atualiza(QStringLiteral("12a"), F::Codificada), std::nullopt);  // unreadable: kept
}

// Another installation's key, a changed value or a damaged one: unknown,
// never garbage; the message says what to do.
TEST_F(CofreSegredosTest, WhatTheKeyCannotOpenIsUnknown)
{
    const QString guardado = TCofreSegredos::Cifra(QStringLiteral("segredo"));
    const QString corpo = guardado.mid(TCofreSegredos::Prefixo.size());
    QString trocado = corpo;
    // Swaps one base64 character of the body between A and B, so the value stays well formed but
    // altered.
    trocado[20] = trocado.at(20) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // An altered body, a cut one, text that is not base64, the bare prefix and the body under
    // another prefix must all read as unknown.
    const QString alterados[] = {
        TCofreSegredos::Prefixo + trocado,
        TCofreSegredos::Prefixo + corpo.left(corpo.size() - 4),
        TCofreSegredos::Prefixo + QStringLiteral("não é base64"),
        TCofreSegredos::Prefixo,
        QStringLiteral("KXS9:") + corpo,
    };
    for (const QString& alterado : alterados)
        EXPECT_EQ(TCofreSegredos::Decifra(alterado, F::Codificada), std::nullopt) << alterado.toStdString();

    // Another key in the file: what the first closed cannot be opened.
    const QByteArray primeira = Conteudo(m_chave.Arquivo());
    QFile::remove(m_chave.Arquivo());
    // Once the file is gone, PreparaChave writes a fresh key; the check below proves its bytes
    // differ.
    ASSERT_TRUE(TCofreSegredos::PreparaChave());
    ASSERT_NE(Conteudo(m_chave.Arquivo()), primeira);
    for (F antiga : {F::Clara, F::Codificada, F::CodificadaOuClara})
        EXPECT_EQ(TCofreSegredos::Decifra(guardado, antiga), std::nullopt);
    // The key gone: the same.
    QFile::remove(m_chave.Arquivo());
    EXPECT_EQ(TCofreSegredos::Decifra(guardado, F::Clara), std::nullopt);

    const QString mensagem =
        TCofreSegredos::MensagemRedigitar(QStringLiteral("a senha do teste"), QStringLiteral("na tela do teste"));
    // The message starts with the fixed retype request built from both arguments and names the key
    // file.
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("-É preciso digitar novamente a senha do teste na tela do teste")));
    EXPECT_TRUE(mensagem.contains(m_chave.Arquivo()));
}

// A damaged key file is never replaced: the administrator may bring the right
// one back. Saving a secret is refused, saying where the file is.
TEST_F(CofreSegredosTest, DamagedKeyFileRefusesToSaveAndIsKept)
{
    const QString guardado = TCofreSegredos::Cifra(QStringLiteral("segredo"));
    const QByteArray boa = Conteudo(m_chave.Arquivo());
    // Short text, nothing, 40 bytes that are not base64, and the first 20 bytes of the good key
    // each count as damaged.
    for (const QByteArray& danificada : {QByteArray("curta"), QByteArray(), QByteArray(40, '!'), boa.left(20)}) {
        Grava(m_chave.Arquivo(), danificada);
        EXPECT_FALSE(TCofreSegredos::PreparaChave());
        EXPECT_EQ(TCofreSegredos::Decifra(guardado, F::Clara), std::nullopt);
        try {
            TCofreSegredos::Cifra(QStringLiteral("novo"));
            ADD_FAILURE() << "saved under a damaged key";
        } catch (const EKxError& e) {
            // Cifra raises a refusal whose message carries the key file's path.
            EXPECT_TRUE(e.IsRefusal());
            EXPECT_TRUE(e.Message().contains(m_chave.Arquivo())) << e.what();
        }
        EXPECT_EQ(Conteudo(m_chave.Arquivo()), danificada);
    }
    // The right key brought back opens what it closed.
    Grava(m_chave.Arquivo(), boa);
    EXPECT_EQ(TCofreSegredos::Decifra(guardado, F::Clara), QStringLiteral("segredo"));
}

}  // namespace
