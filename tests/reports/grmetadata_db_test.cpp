// The report generator's variables: kept, read without regard to case,
// updated under their name, deleted; names are bound, never pasted.
#include "dmgr.h"
#include "grmetadata.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// Fixture that pairs a test database with the report generator's metadata object, whose variables
// it reads back as text.
class GRMetaDataTest : public ::testing::Test {
protected:
    // Lists every row of OpenVariables as "PK_VARS=VALOR" in the order the dataset returns them.
    // QString::number prints 10 as "10" and 1.5 as "1.5".
    QStringList Nomes()
    {
        QStringList nomes;
        TKxDataSet* lista = meta.OpenVariables();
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
    // An unknown variable reads as 0.
    EXPECT_EQ(meta.GetVariable(QStringLiteral("TAXA")), 0);
    meta.SetVariable(QStringLiteral("TAXA"), 1.5);
    meta.SetVariable(QStringLiteral("BASE"), 10);
    // Rows come back in name order, BASE before TAXA although TAXA was set first. The name keeps
    // the case it was first written in.
    EXPECT_EQ(Nomes(), QStringList({"BASE=10", "TAXA=1.5"}));
    EXPECT_EQ(meta.GetVariable(QStringLiteral("taxa")), 1.5);
    meta.SetVariable(QStringLiteral("taxa"), 2.25);  // same variable, whatever the case
    EXPECT_EQ(Nomes(), QStringList({"BASE=10", "TAXA=2.25"}));
    meta.DeleteVariable(QStringLiteral("Taxa"));
    EXPECT_EQ(Nomes(), QStringList({"BASE=10"}));
}

TEST_F(GRMetaDataTest, NomeComApostrofoGravadoComoDigitado)
{
    // A name holding an apostrophe and statement text is stored, read and deleted as one ordinary
    // variable, and the other row survives.
    const QString nome = QStringLiteral("D'AGUA'); DELETE FROM GRVARS; --");
    meta.SetVariable(QStringLiteral("BASE"), 1);
    meta.SetVariable(nome, 3);
    EXPECT_EQ(meta.GetVariable(nome), 3);
    EXPECT_EQ(Nomes().size(), 2);
    meta.DeleteVariable(nome);
    EXPECT_EQ(Nomes(), QStringList({"BASE=1"}));
}

TEST_F(GRMetaDataTest, VariavelEmQualquerCaixaUmaLinhaSo)
{
    meta.SetVariable(QStringLiteral("JUROS"), 1);
    meta.SetVariable(QStringLiteral("juros"), 2);
    meta.SetVariable(QStringLiteral("Juros"), 3);
    // Three spellings end in a single row, upper case as first written, holding the last value, 3.
    EXPECT_EQ(Nomes(), QStringList({"JUROS=3"}));
    EXPECT_EQ(meta.GetVariable(QStringLiteral("jUROS")), 3);
    auto uma = meta.OpenVariable(QStringLiteral("juros"));
    EXPECT_EQ(uma->RecordCount(), 1);
    EXPECT_EQ(meta.OpenVariable(QStringLiteral(" "))->RecordCount(), 1);
}

// A lost table (or connection) is an error, never a variable worth 0.
TEST_F(GRMetaDataTest, ErroDoBancoLevantadoNaoLidoComoZero)
{
    meta.SetVariable(QStringLiteral("TAXA"), 1);
    // Once the table is gone, reads raise EKxError instead of returning a value.
    m_db.Execute({QStringLiteral("DROP TABLE GRVARS")});
    EXPECT_THROW(meta.GetVariable(QStringLiteral("TAXA")), EKxError);
    EXPECT_THROW(meta.OpenVariable(QStringLiteral("TAXA")), EKxError);
    EXPECT_THROW(meta.OpenSQL(QStringLiteral("SELECT * FROM GRVARS")), EKxError);
}

// An empty list gives false and no message. Otherwise one message is shown and the list is
// cleared. Items beginning with a space continue the previous line, while the others open a new "
// - " entry after a blank line. So the three items give two entries, the first of them spread over
// two lines.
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
    EXPECT_EQ(mensagens.Last().Text,
              QStringLiteral("Foi(ram) encontrada(s) inconsistência(s), apontada(s) abaixo.\n"
                             "É necessário resolve-la(s) antes de continuar.\n\n - Conta inexistente\n na linha 2"
                             "\n\n - Valor zero"));
}

}  // namespace
