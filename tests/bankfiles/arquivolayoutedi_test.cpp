// ".lay" files: the definition's text comes back as it went, accents
// included, from the file written or from one saved in UTF-8; a character
// the file's code page lacks is refused and leaves no file.
#include "arquivolayoutedi.h"

#include "kxexception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace arquivolayoutedi_test {

TEST(ArquivoLayoutEDI, TextComesBackAsItWent)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("itaú.lay"));
    const QString texto = QStringLiteral("<InfoGeral>\r\nDescrição=Remessa Itaú\r\n</InfoGeral>\r\n");
    TArquivoLayoutEDI::Grava(caminho, texto);
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = arquivo.readAll();
    EXPECT_TRUE(bytes.contains("Descri\xe7\xe3o"));  // one byte per character
    EXPECT_EQ(TArquivoLayoutEDI::Le(caminho), texto);

    QFile utf8(dir.filePath(QStringLiteral("utf8.lay")));
    ASSERT_TRUE(utf8.open(QIODevice::WriteOnly));
    utf8.write(texto.toUtf8());
    utf8.close();
    EXPECT_EQ(TArquivoLayoutEDI::Le(utf8.fileName()), texto);
}

TEST(ArquivoLayoutEDI, CharacterOutsideTheCodePageIsRefused)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("x.lay"));
    try {
        TArquivoLayoutEDI::Grava(caminho, QStringLiteral("Descricao=Ω"));
        FAIL() << "caractere fora da página de código aceito";
    } catch (const EKxError& erro) {
        EXPECT_TRUE(erro.IsRefusal());
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_THROW(TArquivoLayoutEDI::Le(dir.filePath(QStringLiteral("nao.lay"))), EKxError);
}

}  // namespace arquivolayoutedi_test
