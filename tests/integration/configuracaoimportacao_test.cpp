// The data-import layouts: the field catalogue each kind offers, the search
// captions, and a layout printed as its table, from the database.
#include "configuracaoimportacaolayout.h"

#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// Each listed kind must map to its two-letter catalogue table code, while kinds 0, 8, 14 and 21
// must give an empty string.
TEST(ConfiguracaoImportacaoLayout, EachKindOffersItsCatalogue)
{
    const struct {
        int Tipo;
        const char* Tabela;
    } casos[] = {{1, "CF"},  {2, "CF"},  {3, "PD"},  {4, "CF"},  {5, "CF"},  {6, "AP"},  {7, "CP"},
                 {10, "CP"}, {11, "CR"}, {12, "CP"}, {13, "CR"}, {15, "CP"}, {16, "CR"}, {17, "BP"},
                 {18, "BR"}, {19, "RF"}, {20, "DF"}, {0, ""},    {8, ""},    {14, ""},   {21, ""}};
    // Streaming the kind after the check names the failing case, since every row goes through the
    // same EXPECT.
    for (const auto& caso : casos)
        EXPECT_EQ(TConfiguracaoImportacaoLayout::TipoTabela(caso.Tipo), QString::fromLatin1(caso.Tabela)) << caso.Tipo;
    // ASSERT rather than EXPECT, because a shorter list would make at(9) below read past its end.
    ASSERT_EQ(TConfiguracaoImportacaoLayout::Tipos().size(), 11);
    // Index 9 holds kind 12, so this list is not indexed by kind; each text joins the kind number
    // and its name with " - ".
    EXPECT_EQ(TConfiguracaoImportacaoLayout::Tipos().at(9).Texto,
              QString::fromUtf8("12 - Baixa de Títulos em Contas à Pagar"));
    // Captions paired in order: the tenth key (12) takes the last one, 13 none.
    EXPECT_EQ(TConfiguracaoImportacaoLayout::CaptionPesquisa(7), QStringLiteral("CONTAS_PAGAR"));
    EXPECT_EQ(TConfiguracaoImportacaoLayout::CaptionPesquisa(12), QStringLiteral("BAIXA_TITULOS_CONTAS_RECEBER"));
    EXPECT_EQ(TConfiguracaoImportacaoLayout::CaptionPesquisa(13), QString());
}

TEST(ConfiguracaoImportacaoLayout, TwoFieldLayoutPrintsItsTable)
{
    TKxTestDatabase db;
    // These rows add two CP fields and layout 5 of kind 10, which TipoTabela maps to CP. VALOR's
    // adjustment row is inserted before CODIGO's, yet the expected text lists CODIGO first, so the
    // printed order is not the insertion order.
    db.Execute({"INSERT INTO ALLCAMPOSIMPORTACAODADOS (PK_CAMPOSIMPORTACAO, DESCRICAO, TAMANHO, CASADECIMAL, TIPOTABELA) "
                "VALUES (1, 'CODIGO', 6, 0, 'CP')",
                "INSERT INTO ALLCAMPOSIMPORTACAODADOS (PK_CAMPOSIMPORTACAO, DESCRICAO, TAMANHO, CASADECIMAL, TIPOTABELA) "
                "VALUES (2, 'VALOR', 12, 2, 'CP')",
                "INSERT INTO ALLCONFIGURACAOIMPORTACAO (PK_CONFIGIMPORTACAO, DESCRICAO, TIPOIMPORTACAO) "
                "VALUES (5, 'LAYOUT TITULOS', 10)",
                "INSERT INTO ALLCONFIGURACAOIMPORTACAOADJ (FK_CONFIGIMPORTACAO, FK_CAMPOSIMPORTACAO, POSICAOINICIAL, "
                "TAMANHO, CASADECIMAL) VALUES (5, 2, 7, 12, 2)",
                "INSERT INTO ALLCONFIGURACAOIMPORTACAOADJ (FK_CONFIGIMPORTACAO, FK_CAMPOSIMPORTACAO, POSICAOINICIAL, "
                "TAMANHO, CASADECIMAL) VALUES (5, 1, 1, 6, 0)"});
    QVector<TConfiguracaoImportacaoLayout::TCampo> campos;
    // CarregaLayout fills campos from layout 5's adjustment rows and returns its DESCRICAO, which
    // becomes the heading of the printed text.
    const QString descricao = TConfiguracaoImportacaoLayout::CarregaLayout(5, campos);
    ASSERT_EQ(campos.size(), 2);
    // Each field name is padded to 35 columns and each number to 7, with tab controls between
    // them. Fim is start plus size minus one: CODIGO gives 1 + 6 − 1 = 6 and VALOR gives 7 + 12 −
    // 1 = 18. The mask column stays blank and the last line ends without CRLF.
    const QString esperado = QString::fromUtf8(
        "\\cfBLUE\\ul\\b \\f1 LAYOUT TITULOS\r\n"
        "\\cfBLUE\\ul\\b \\f1 \r\n"
        "\\cfBLACK\\ul\\b0 \\f1 Campos                             "
        "\\tab\\b0 Início \\tab\\b0 Fim    \\tab\\b0 Tamanho\\tab\\b0 Decimal\\tab\\b0 Máscara\r\n"
        "\\cfBLACK\\ulnone\\b0 CODIGO                             "
        "\\tab\\b0 1      \\tab\\b0 6      \\tab\\b0 6      \\tab\\b0 0      \\tab\\b0        \r\n"
        "\\cfBLACK\\ulnone\\b0 VALOR                              "
        "\\tab\\b0 7      \\tab\\b0 18     \\tab\\b0 12     \\tab\\b0 2      \\tab\\b0        ");
    EXPECT_EQ(TConfiguracaoImportacaoLayout::TextoLayout(descricao, campos).toStdString(), esperado.toStdString());
    // Only the opening of the RTF document is checked.
    EXPECT_TRUE(TConfiguracaoImportacaoLayout::RtfLayout(descricao, campos).startsWith(QStringLiteral("{\\rtf1")));

    // Without fields the printed layout is empty.
    EXPECT_TRUE(TConfiguracaoImportacaoLayout::TextoLayout(descricao, {}).isEmpty());
    EXPECT_TRUE(TConfiguracaoImportacaoLayout::RtfLayout(descricao, {}).isEmpty());
}

} // namespace
