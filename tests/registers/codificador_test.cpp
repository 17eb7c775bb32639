// The product-code generator and the codifier tables, and the folder of the
// vehicle-model pictures.
#include "codificador.h"
#include "veiculosmodelos.h"

#include "kxexception.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

QString Mensagem(const std::function<void()>& work)
{
    try {
        work();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return QString();
}

TEST(CodificadorTest, PartesFormatadasPelaLarguraDaTabela)
{
    const struct {
        int Tabela;
        const char* Codigo;
        const char* Esperado;
    } casos[] = {
        {TCodificador::Origem, "3", "03"},  {TCodificador::Tipo, "7", "07"}, {TCodificador::Marca, "12", "12"},
        {TCodificador::Item, "45", "00045"}, {TCodificador::Origem, "abc", "00"}, {TCodificador::Item, "", "00000"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Codigo);
        EXPECT_EQ(TCodificador::FormataParte(caso.Tabela, QString::fromLatin1(caso.Codigo)),
                  QString::fromLatin1(caso.Esperado));
    }
}

// The products registered before each case, and the code generated for the
// prefix 03 07 12 00045.
TEST(CodificadorTest, ProximoCodigoDoPrefixo)
{
    const QString prefixo = QStringLiteral("03071200045");
    const struct {
        const char* Nome;
        QStringList Produtos;
        const char* Esperado;
    } casos[] = {
        {"nenhum produto com o prefixo", {QStringLiteral("03071200046"), QStringLiteral("0307120004")}, "030712000450001"},
        {"41 seguido de 42", {prefixo + QStringLiteral("0041"), prefixo + QStringLiteral("0007")}, "030712000450042"},
        {"chaves com letras ignoradas",
         {prefixo + QStringLiteral("0041"), prefixo + QStringLiteral("00A9"), prefixo + QStringLiteral("X")},
         "030712000450042"},
        {"chave mais longa ignorada", {prefixo + QStringLiteral("0041"), prefixo + QStringLiteral("10000")},
         "030712000450042"},
        {"9998 seguido de 9999", {prefixo + QStringLiteral("9998")}, "030712000459999"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TKxTestDatabase db;
        for (const QString& produto : caso.Produtos)
            kxsql::Exec(db.Connection(),
                        QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED) VALUES (:P, 'X')"),
                        {{QStringLiteral("P"), produto}});
        EXPECT_EQ(Mensagem([&] {
                      EXPECT_EQ(TCodificador::GeraCodigo(db.Connection(), prefixo), QString::fromLatin1(caso.Esperado));
                  }),
                  QString());
    }
}

TEST(CodificadorTest, PrefixoEsgotadoOuInvalidoRecusado)
{
    TKxTestDatabase db;
    kxsql::Exec(db.Connection(), QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED) "
                                                "VALUES ('030712000459999', 'X')"));
    EXPECT_EQ(Mensagem([&] { TCodificador::GeraCodigo(db.Connection(), QStringLiteral("03071200045")); }),
              QStringLiteral("-Não há mais códigos disponíveis para o prefixo 03071200045!"));
    // A part wider than its positions shifts the prefix; wildcards never reach the search.
    for (const char* prefixo : {"0307120004", "103071200045", "0307120004%"})
        EXPECT_TRUE(Mensagem([&] { TCodificador::GeraCodigo(db.Connection(), QString::fromLatin1(prefixo)); })
                        .startsWith(QStringLiteral("-O prefixo ")))
            << prefixo;
}

TEST(CodificadorTest, CadaTabelaNumeraSeusCodigosDesdeUm)
{
    TKxTestDatabase db;
    EXPECT_EQ(TCodificador::ProximoCodigo(db.Connection(), TCodificador::Marca), 1);
    db.Execute({"INSERT INTO FATPRODUTOCODIFICADOR (PK_PRODUTOCODIFICADOR, TIPO, CODIGO, DESCRICAO) VALUES (1, 2, 7, 'A')",
                "INSERT INTO FATPRODUTOCODIFICADOR (PK_PRODUTOCODIFICADOR, TIPO, CODIGO, DESCRICAO) VALUES (2, 2, 3, 'B')",
                "INSERT INTO FATPRODUTOCODIFICADOR (PK_PRODUTOCODIFICADOR, TIPO, CODIGO, DESCRICAO) VALUES (3, 0, 40, 'C')"});
    EXPECT_EQ(TCodificador::ProximoCodigo(db.Connection(), TCodificador::Marca), 8);
    EXPECT_EQ(TCodificador::ProximoCodigo(db.Connection(), TCodificador::Origem), 41);
    EXPECT_EQ(TCodificador::ProximoCodigo(db.Connection(), TCodificador::Item), 1);
}

// A code wider than its table's positions is refused on save; the widest allowed passes.
TEST(CodificadorTest, CodigoMaisLargoQueSuasPosicoesRecusado)
{
    TKxTestDatabase db;
    const struct {
        int Tabela;
        int Codigo;
        bool Aceito;
    } casos[] = {
        {TCodificador::Origem, 99, true},  {TCodificador::Origem, 100, false}, {TCodificador::Marca, 100, false},
        {TCodificador::Item, 99999, true}, {TCodificador::Item, 100000, false}, {TCodificador::Tipo, -1, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Codigo);
        TCodificador codificador;
        codificador.LoadNew();
        codificador.SetFieldAsInteger(TCodificador::TIPO, caso.Tabela);
        codificador.SetFieldAsInteger(TCodificador::CODIGO, caso.Codigo);
        codificador.SetFieldAsString(TCodificador::DESCRICAO, QStringLiteral("X"));
        EXPECT_EQ(codificador.IsValid(), caso.Aceito);
    }
}

TEST(VeiculosModelosTest, ImagemCopiadaParaAPastaCriadaQuandoFalta)
{
    QTemporaryDir dir;
    const QString pasta = QDir(dir.path()).filePath(QStringLiteral("sub/Imagens"));
    TVeiculosModelos::SetPastaImagens(pasta);
    const QString origem = QDir(dir.path()).filePath(QStringLiteral("carro.bmp"));
    {
        QFile f(origem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BM123");
    }
    const QString destino = TVeiculosModelos::CopiaImagem(origem, 3, 12);
    EXPECT_EQ(destino, QDir(pasta).filePath(QStringLiteral("3_12.bmp")));
    EXPECT_TRUE(QFileInfo::exists(destino));
    EXPECT_FALSE(QFileInfo::exists(destino + QStringLiteral(".tmp")));
    // A missing source is told as such, and the picture already there stays.
    EXPECT_EQ(Mensagem([&] { TVeiculosModelos::CopiaImagem(origem + QStringLiteral("x"), 3, 12); }),
              QStringLiteral("-O arquivo ") + QDir::toNativeSeparators(origem + QStringLiteral("x"))
                  + QStringLiteral(" não existe!"));
    EXPECT_TRUE(QFileInfo::exists(destino));
    TVeiculosModelos::SetPastaImagens(QString());
}

TEST(VeiculosModelosTest, CopiaQueFalhaDitaComoTal)
{
    QTemporaryDir dir;
    // The pictures folder is a file: nothing can be written into it.
    const QString pasta = QDir(dir.path()).filePath(QStringLiteral("Imagens"));
    {
        QFile f(pasta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TVeiculosModelos::SetPastaImagens(pasta);
    EXPECT_TRUE(Mensagem([] { TVeiculosModelos::ArquivoImagem(1, 2); }).startsWith(QStringLiteral("-Não foi possível criar a pasta ")));
    TVeiculosModelos::SetPastaImagens(QString());
}

// Without a folder given, the pictures go beside the program while its folder
// can be written.
TEST(VeiculosModelosTest, PastaAoLadoDoProgramaQuandoGravavel)
{
    TVeiculosModelos::SetPastaImagens(QString());
    const QString programa = QCoreApplication::applicationDirPath();
    if (!QFileInfo(programa).isWritable())
        GTEST_SKIP() << "pasta do programa sem escrita";
    const QString pasta = TVeiculosModelos::PastaImagens();
    EXPECT_EQ(pasta, QDir(programa).filePath(QStringLiteral("Imagens")));
    EXPECT_TRUE(QFileInfo(pasta).isDir());
}

}  // namespace
