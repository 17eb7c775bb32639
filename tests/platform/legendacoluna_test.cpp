/*
 * Tests that turn raw upper-case column names into readable captions. KxLegendaDaColuna derives a
 * caption from a name. KxPareceNomeDeColuna tells raw names apart from captions. KxLegendaDoCampo
 * chooses between a field's DisplayLabel and the caption derived from a raw name.
 */
#include "kxfield.h"
#include "kxclientdataset.h"
#include "kxlegendacoluna.h"

#include <gtest/gtest.h>

namespace {

// What a user reads where a grid or a message would show a column's name.
TEST(LegendaDaColuna, ColumnNamesReadAsCaptions)
{
    // The cases show how names become captions: every PK_ name reads "Código", FK_ drops its
    // prefix, and packed words such as NUMDOCTO or DTVENCIMENTO are split and spelled out. Text
    // that is not an upper-case name, including the empty string, comes back unchanged.
    const struct {
        const char* coluna;
        const char* legenda;
    } casos[] = {
        {"PK_CPAG", "Código"},
        {"PK_PEDIDONOTA", "Código"},
        {"FK_EMPRESAS", "Empresa"},
        {"FK_MACRO", "Macro"},
        {"FK_OPERFISICA", "Oper. Física"},
        {"NUMDOCTO", "Nº Docto."},
        {"VALORPARCELA", "Valor Parcela"},
        {"APELIDO", "Apelido"},
        {"DTVENCIMENTO", "Data Vencimento"},
        {"FK_CENTROCUSTO", "Centro Custo"},
        {"DATA_EMISSAO", "Data Emissão"},
        {"QUANTSOLICITADA", "Quant. Solicitada"},
        {"OBS", "Obs."},
        // Letters no word explains stay one word.
        {"MODELO", "Modelo"},
        {"XPTO", "Xpto"},
        // Captions and lower-case names come back as they are.
        {"Nome do cliente", "Nome do cliente"},
        {"dia_20260303", "dia_20260303"},
        {"", ""},
    };
    // Both sides go through fromUtf8 because the expected captions carry accented letters and "º".
    for (const auto& caso : casos)
        EXPECT_EQ(KxLegendaDaColuna(QString::fromUtf8(caso.coluna)), QString::fromUtf8(caso.legenda)) << caso.coluna;
}

TEST(LegendaDaColuna, RawNamesAreRecognised)
{
    // Each of these must count as a raw column name.
    for (const char* cru : {"PK_CPAG", "FK_EMPRESAS", "NUMDOCTO", "VALORPARCELA", "APELIDO", "FK_OPERFISICA"})
        EXPECT_TRUE(KxPareceNomeDeColuna(QString::fromLatin1(cru))) << cru;
    // All-capital captions such as "UF", "CNPJ" and "CFOP" must not count as raw, so upper case
    // alone does not make a name raw.
    for (const char* legenda : {"Código", "Valor Parcela", "UF", "CNPJ", "ICMS", "Nº Docto.", "CFOP"})
        EXPECT_FALSE(KxPareceNomeDeColuna(QString::fromUtf8(legenda))) << legenda;
}

// A field's own label wins unless it only repeats the column's name.
TEST(LegendaDaColuna, FieldLabelWinsUnlessItIsTheColumnName)
{
    TKxClientDataSet data;
    data.FieldDefs() = {{QStringLiteral("NUMDOCTO"), ftString, 10}, {QStringLiteral("VALOR"), ftCurrency, 4}};
    data.CreateDataSet();
    TKxField* numero = data.FieldByName(QStringLiteral("NUMDOCTO"));
    EXPECT_EQ(KxLegendaDoCampo(numero), QStringLiteral("Nº Docto."));
    // A label equal to the column name counts as no label, so the caption is still derived from
    // the name.
    numero->DisplayLabel = QStringLiteral("NUMDOCTO");
    EXPECT_EQ(KxLegendaDoCampo(numero), QStringLiteral("Nº Docto."));
    numero->DisplayLabel = QStringLiteral("Documento");
    EXPECT_EQ(KxLegendaDoCampo(numero), QStringLiteral("Documento"));
    TKxField* valor = data.FieldByName(QStringLiteral("VALOR"));
    // The caption comes from the raw-looking label, not from the field's own name: VALOR with
    // label VALORPARCELA reads "Valor Parcela".
    valor->DisplayLabel = QStringLiteral("VALORPARCELA");
    EXPECT_EQ(KxLegendaDoCampo(valor), QStringLiteral("Valor Parcela"));
}

} // namespace
