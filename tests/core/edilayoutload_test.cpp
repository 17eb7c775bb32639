// A stored interchange layout loaded into the fixed-width engine by its row,
// and the refusal of a row that does not exist.
#include "edilayoutloadhandle.h"

#include "kxclientdataset.h"
#include "kxcolformatlist.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// A definition of one record "0": a text of five and a number of four.
QString Definicao()
{
    // The layout is produced by the engine's own definition tables and GetDefinicao, so the stored
    // text is in the format Carrega must read back.
    TKxFormatText e;
    e.CriaTabelasDefinicao();
    TKxClientDataSet* info = e.InfoGeral();
    info->Append();
    // Line length 9 equals the end of the last column (positions 1 to 5 and 6 to 9), and is
    // checked as TamLinha after loading.
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(9);
    info->FieldByName(QStringLiteral("ZerosEsquerda"))->SetAsString(QStringLiteral("1"));
    info->Post();
    const struct {
        int inicio, fim;
        const char* formato;
        const char* conteudo;
    } colunas[] = {{1, 5, "C", "#NUMERO_NF"}, {6, 9, "N", "#NUMERO_ITEM_NF"}};
    for (const auto& c : colunas) {
        TKxClientDataSet* cols = e.Colunas();
        cols->Append();
        cols->FieldByName(QStringLiteral("Linha"))->SetAsString(QStringLiteral("0"));
        cols->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(c.inicio);
        cols->FieldByName(QStringLiteral("Fim"))->SetAsInteger(c.fim);
        cols->FieldByName(QStringLiteral("Formato"))->SetAsString(QString::fromLatin1(c.formato));
        cols->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QString::fromLatin1(c.conteudo));
        cols->Post();
    }
    return e.GetDefinicao();
}

class EdiLayoutLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Single quotes in the definition are doubled so the text can sit inside the SQL string
        // literal.
        m_db.Execute({QStringLiteral("INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) "
                                     "VALUES (7, 'FISCAL', '%1')")
                           .arg(Definicao().replace(u'\'', QStringLiteral("''")))});
    }
    TKxTestDatabase m_db;
};

TEST_F(EdiLayoutLoad, RowIsLoadedAndApplied)
{
    TKxFormatText layout;
    // Carrega runs the query with L bound to 7 and applies the stored EDILAYOUT of the row found
    // to the layout.
    TEdiLayoutLoadHandle::Carrega(layout, QStringLiteral("SELECT * FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :L"),
                                  {{QStringLiteral("L"), 7}});
    // Registro returns the columns of record "0", or null if the definition had no such record.
    TKxColFormatList* registro = layout.Registro(QStringLiteral("0"));
    ASSERT_NE(registro, nullptr);
    EXPECT_NE(registro->ColByName(QStringLiteral("#NUMERO_NF")), nullptr);
    EXPECT_NE(registro->ColByName(QStringLiteral("#NUMERO_ITEM_NF")), nullptr);
    EXPECT_EQ(layout.TamLinha, 9);
}

TEST_F(EdiLayoutLoad, MissingRowIsRefused)
{
    TKxFormatText layout;
    try {
        // Key 8 matches no row, so Carrega throws instead of leaving the layout empty.
        TEdiLayoutLoadHandle::Carrega(layout, QStringLiteral("SELECT * FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :L"),
                                      {{QStringLiteral("L"), 8}});
        FAIL() << "no refusal";
    } catch (const EKxError& e) {
        // The message, including its leading '-', is compared exactly.
        EXPECT_EQ(e.Message(), QStringLiteral("-O Layout não foi encontrado."));
    }
}

} // namespace
