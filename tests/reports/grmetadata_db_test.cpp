// The report generator's variables: kept, read without regard to case,
// updated under their name, deleted; names are bound, never pasted.
#include "dmgr.h"
#include "grmetadata.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

class GRMetaDataTest : public ::testing::Test {
protected:
    QStringList Nomes()
    {
        QStringList nomes;
        TKxDataSet* lista = meta.ListaVariaveis();
        for (lista->First(); !lista->Eof(); lista->Next())
            nomes << lista->FieldByName(QStringLiteral("PK_VARS"))->AsString() + QLatin1Char('=') +
                         QString::number(lista->FieldByName(QStringLiteral("VALOR"))->AsFloat());
        return nomes;
    }

    TKxTestDatabase m_db;
    TGRMetaData meta;
};

TEST_F(GRMetaDataTest, VariavelGravadaLidaAlteradaEExcluida)
{
    EXPECT_EQ(meta.ValorVariavel(QStringLiteral("TAXA")), 0);
    meta.GravaVariavel(QStringLiteral("TAXA"), 1.5);
    meta.GravaVariavel(QStringLiteral("BASE"), 10);
    EXPECT_EQ(Nomes(), QStringList({"BASE=10", "TAXA=1.5"}));
    EXPECT_EQ(meta.ValorVariavel(QStringLiteral("taxa")), 1.5);
    meta.GravaVariavel(QStringLiteral("taxa"), 2.25);  // same variable, whatever the case
    EXPECT_EQ(Nomes(), QStringList({"BASE=10", "TAXA=2.25"}));
    meta.ExcluiVariavel(QStringLiteral("Taxa"));
    EXPECT_EQ(Nomes(), QStringList({"BASE=10"}));
}

TEST_F(GRMetaDataTest, NomeComApostrofoGravadoComoDigitado)
{
    const QString nome = QStringLiteral("D'AGUA'); DELETE FROM GRVARS; --");
    meta.GravaVariavel(QStringLiteral("BASE"), 1);
    meta.GravaVariavel(nome, 3);
    EXPECT_EQ(meta.ValorVariavel(nome), 3);
    EXPECT_EQ(Nomes().size(), 2);
    meta.ExcluiVariavel(nome);
    EXPECT_EQ(Nomes(), QStringList({"BASE=1"}));
}

TEST(DMGRTest, InconsistenciasNumaMensagemQueEsvaziaALista)
{
    TKxScriptedMessageSink mensagens;
    QStringList lista;
    EXPECT_FALSE(TDMGR::ShowInconsistencies(lista));
    EXPECT_EQ(mensagens.Count(), 0);
    lista << QStringLiteral("Conta inexistente") << QStringLiteral(" na linha 2") << QStringLiteral("Valor zero");
    EXPECT_TRUE(TDMGR::ShowInconsistencies(lista));
    EXPECT_TRUE(lista.isEmpty());
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_TRUE(mensagens.Last().Text.startsWith(QStringLiteral("Foi(ram) encontrada(s) inconsistência(s)")));
    EXPECT_TRUE(mensagens.Last().Text.endsWith(QStringLiteral("\nConta inexistente na linha 2\nValor zero")));
}

}  // namespace
