// The reader of character-grid layouts as cheque printing uses it: macro
// entries found by name in any case or by their number among the macros.
#include "grxmlreportreader.h"

#include "grxmlprop.h"
#include "grxmlreader.h"

#include <gtest/gtest.h>

namespace {

// Plain texts before and between the macros, one macro flag written as "1".
const char* const kLayout = R"(<ROOT>
  <Objects>
    <Count ValueType="Integer" Value="5"/>
    <Object0>
      <IsMacro ValueType="Boolean" Value="0"/>
      <Text ValueType="String" Value="PAGUE POR ESTE CHEQUE"/>
    </Object0>
    <Object1>
      <IsMacro ValueType="Boolean" Value="0"/>
      <Text ValueType="String" Value="[Favorecido]"/>
    </Object1>
    <Object2>
      <Position><Line ValueType="Integer" Value="3"/><Column ValueType="Integer" Value="55"/></Position>
      <Size><Columns ValueType="Integer" Value="14"/></Size>
      <IsMacro ValueType="Boolean" Value="-1"/>
      <Text ValueType="String" Value="[VALOR]"/>
    </Object2>
    <Object3>
      <IsMacro ValueType="Boolean" Value="1"/>
      <Text ValueType="String" Value="[Dia]"/>
    </Object3>
    <Object4>
      <IsMacro ValueType="Boolean" Value="-1"/>
      <Text ValueType="String" Value="[valor]"/>
    </Object4>
  </Objects>
</ROOT>)";

class GRXMLReportReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reader is activated and then given the layout text before each test.
        doc.SetActive(true);
        doc.SetXMLText(QString::fromUtf8(kLayout));
    }

    // A null object or a Text property that is absent both map to "<nada>", so a case table can
    // list a miss as text.
    QString TextoDe(TGRXMLProp* objeto) const
    {
        TGRXMLProp* texto = objeto ? objeto->FindProp(QStringLiteral("Text")) : nullptr;
        return texto ? texto->Value() : QStringLiteral("<nada>");
    }

    TGRXMLReader doc;
};

TEST_F(GRXMLReportReaderTest, FindsMacrosByNameOrNumber)
{
    const TGRXMLReportReader reader(&doc);
    // Objects 2, 3 and 4 have the flag -1, 1 and -1, while objects 0 and 1 have 0, so "1" counts
    // as a macro just as "-1" does.
    EXPECT_EQ(reader.MacroCount(), 3);
    struct Case {
        const char* name;
        const char* text;
    };
    // Names are matched without regard to case against the bracketed text. "Valor" finds Object2
    // before Object4, so the first macro in object order wins. Numbers count macros only: "0" is
    // Object2 and "3" is past the last.
    const Case cases[] = {
        {"Valor", "[VALOR]"},  {"vALOR", "[VALOR]"}, {"dia", "[Dia]"},
        // A plain text is no macro, whatever it says.
        {"Favorecido", "<nada>"}, {"PAGUE POR ESTE CHEQUE", "<nada>"}, {"", "<nada>"},
        // By number: the first macro even after plain texts.
        {"0", "[VALOR]"}, {"1", "[Dia]"}, {"2", "[valor]"}, {"3", "<nada>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextoDe(reader.FindObject(QString::fromUtf8(c.name))), QString::fromUtf8(c.text)) << c.name;

    // Macro reads the found object's Position.Line, Position.Column and Size.Columns.
    const auto valor = reader.Macro(QStringLiteral("valor"));
    ASSERT_TRUE(valor);
    EXPECT_EQ(valor->Linha, 3);
    EXPECT_EQ(valor->Coluna, 55);
    EXPECT_EQ(valor->Colunas, 14);
    // A plain text yields no macro, even when its text matches.
    EXPECT_FALSE(reader.Macro(QStringLiteral("Favorecido")));
}

TEST_F(GRXMLReportReaderTest, NothingWithoutObjects)
{
    TGRXMLReader vazio;
    vazio.SetActive(true);
    // A document with no Objects node and a null document both give no macros and no objects.
    const TGRXMLReportReader reader(&vazio);
    EXPECT_EQ(reader.MacroCount(), 0);
    EXPECT_EQ(reader.FindObject(QStringLiteral("0")), nullptr);
    EXPECT_FALSE(reader.Macro(QStringLiteral("Valor")));
    const TGRXMLReportReader semDocumento(nullptr);
    EXPECT_EQ(semDocumento.MacroCount(), 0);
    EXPECT_EQ(semDocumento.FindObject(QStringLiteral("Valor")), nullptr);
}

// Labels kept as the children of one "Objects.Object", without the macro flag.
TEST_F(GRXMLReportReaderTest, MacroStillReadsGroupedLabels)
{
    TGRXMLReader grupo;
    grupo.SetActive(true);
    // ForceProp creates every node on the dotted path, building a labelled object without the
    // macro flag.
    grupo.ForceProp(QStringLiteral("Objects.Object.Obj1.Text"))
        ->SetTypedValue(QStringLiteral("String"), QStringLiteral("[Municipio]"));
    grupo.ForceProp(QStringLiteral("Objects.Object.Obj1.Position.Line"))
        ->SetTypedValue(QStringLiteral("Integer"), 12);
    const TGRXMLReportReader reader(&grupo);
    // FindObject does not see labels grouped under "Objects.Object".
    EXPECT_EQ(reader.FindObject(QStringLiteral("Municipio")), nullptr);
    // Macro still finds the grouped label regardless of case and reads its line from
    // Position.Line.
    const auto municipio = reader.Macro(QStringLiteral("MUNICIPIO"));
    ASSERT_TRUE(municipio);
    EXPECT_EQ(municipio->Linha, 12);
}

} // namespace
