// A file the fixed-width engine writes is seen under its own name only when
// it was closed whole; a writing cut short leaves nothing behind.
#include "kxcolformatlist.h"
#include "kxformattext.h"

#include "kxexception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace formattext_arquivo_test {

class FormatTextArquivo : public ::testing::Test {
protected:
    void Prepara(TKxFormatText& engine)
    {
        engine.Diretorio = m_dir.path();
        engine.NomeArquivo = QStringLiteral("remessa.txt");
        engine.TamLinha = 4;
        engine.AddRegistro(QStringLiteral("1"))->AddCol(QStringLiteral("A"), QStringLiteral("N"), 1, 4)->SetAsInteger(7);
    }

    QStringList Arquivos() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

TEST_F(FormatTextArquivo, FileTakesItsNameOnlyWhenClosedWhole)
{
    TKxFormatText engine;
    Prepara(engine);
    engine.CriaArquivo();
    engine.GravaRegistro(QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("remessa.txt"))));
    engine.FechaArquivo();
    EXPECT_EQ(Arquivos(), QStringList{QStringLiteral("remessa.txt")});
    QFile arquivo(m_dir.filePath(QStringLiteral("remessa.txt")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("0007\r\n"));
}

TEST_F(FormatTextArquivo, WritingCutShortLeavesNeitherFileNorTemporary)
{
    // An older file of that name stays as it was.
    {
        QFile antigo(m_dir.filePath(QStringLiteral("remessa.txt")));
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo");
    }
    try {
        TKxFormatText engine;
        Prepara(engine);
        engine.CriaArquivo();
        for (int i = 0; i < 5000; ++i)  // past the engine's buffer: part of it is already on disk
            engine.GravaRegistro(QStringLiteral("1"));
        throw std::runtime_error("falha no meio da gravação");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Arquivos(), QStringList{QStringLiteral("remessa.txt")});
    QFile arquivo(m_dir.filePath(QStringLiteral("remessa.txt")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("antigo"));

    // Dropped on purpose: nothing at all.
    QFile::remove(m_dir.filePath(QStringLiteral("remessa.txt")));
    TKxFormatText engine;
    Prepara(engine);
    engine.CriaArquivo();
    engine.GravaRegistro(QStringLiteral("1"));
    engine.DescartaArquivo();
    engine.FechaArquivo();
    EXPECT_TRUE(Arquivos().isEmpty());
}

}  // namespace formattext_arquivo_test
