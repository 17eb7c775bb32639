// The designer's property sheet: what each kind of layout object shows, in
// which order, and how the values go back into the object, all or nothing.
#include "dataext.h"

#include "datasetgroup.h"
#include "kxexception.h"
#include "xmllayout.h"

#include <gtest/gtest.h>

namespace {

// Lists the names in sheet order, so the comparisons check order as well as membership.
QStringList Names(const TXMLLayoutProperties& sheet)
{
    QStringList names;
    for (int i = 0; i < sheet.Count(); ++i)
        names << sheet.GetProperty(i)->Name();
    return names;
}

// ASSERT_NE in a void helper returns only from the helper: a missing property fails the test, but
// the caller runs on.
void Set(TXMLLayoutProperties& sheet, const QString& name, const QString& value)
{
    TXMLLayoutProperty* property = sheet.FindProperty(name);
    ASSERT_NE(property, nullptr) << name.toStdString();
    property->Value = value;
}

// A layout with a band on ITENS holding a field and a label, a band without
// data set holding a field, and a label on the root; the group describes ITENS.
class DataExtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetBounds takes left, top, width, height; the sheet's Posicao.Esquerda and
        // Tamanho.Largura below echo 1 and 15 for the label.
        m_layout.SetBounds(0, 0, 80, 66);
        m_itens = m_layout.Bands()->AddBand();
        m_itens->SetBounds(0, 10, 80, 20);
        m_itens->SetDataSetName("ITENS");
        m_field = m_itens->Objects()->AddField();
        m_field->SetBounds(2, 1, 20, 1);
        m_field->SetText("DESCRICAO");
        m_label = m_layout.Objects()->AddLabel();
        m_label->SetBounds(1, 1, 15, 1);
        m_label->SetText("Título");
        m_semTabela = m_layout.Bands()->AddBand();
        m_semTabela->SetBounds(0, 40, 80, 5);
        m_group.SetName("NF SAIDA (COMPLETO)");
        // Each field name is paired with a description, and the Campo property shows and accepts
        // the descriptions.
        TDataSetSpecification* itens = m_group.AddDataSet("ITENS");
        itens->Fields()->Add("CODIGO", "Código do produto");
        itens->Fields()->Add("DESCRICAO", "Descrição do produto");
        // CABECALHO has no fields but must still be offered as a Tabela choice.
        m_group.AddDataSet("CABECALHO");
    }

    TXMLLayout m_layout;
    TLayoutBand* m_itens = nullptr;
    TLayoutBand* m_semTabela = nullptr;
    TLayoutField* m_field = nullptr;
    TLayoutLabel* m_label = nullptr;
    TDataSetGroup m_group;
    // Used by tests that fill just one sheet.
    TXMLLayoutProperties m_sheet;
};

TEST_F(DataExtTest, EachKindShowsItsPropertiesInOrder)
{
    // Every kind starts with these four. The field swaps Texto for Campo and adds Formatacao and
    // Wrap. The layout root shows the same list as a band.
    const QStringList area{"Posicao.Topo", "Posicao.Esquerda", "Tamanho.Altura", "Tamanho.Largura"};
    const QStringList label = area + QStringList{"Al. Horizontal", "Al. Vertical", "Texto", "#Imprimir",
                                                 "#Texto Alt.", "Fonte.Nome", "Fonte.Tamanho"};
    QStringList field = label;
    field[field.indexOf("Texto")] = "Campo";
    field << "Formatacao" << "Wrap";
    const QStringList band = area + QStringList{"Loop", "Salto Linha", "Tabela"};
    const struct {
        TLayoutArea* area;
        QStringList expected;
    } cases[] = {{m_label, label}, {m_field, field}, {m_itens, band}, {&m_layout, band}};
    for (const auto& c : cases) {
        TXMLLayoutProperties sheet;
        TDataExt::Fill(c.area, &sheet, &m_group);
        EXPECT_EQ(Names(sheet), c.expected) << c.area->ClassName().toStdString();
    }
}

TEST_F(DataExtTest, ValuesAndChoicesShown)
{
    // The numbers must be shown by name: 3 as "Quebra de Linha", 1 as "Centro" and print mode 2 as
    // "Ultima Página".
    m_label->SetHorzAlign(3);
    m_label->SetVertAlign(1);
    m_label->PrintMode = 2;
    TDataExt::Fill(m_label, &m_sheet, &m_group);
    EXPECT_EQ(m_sheet.FindProperty("Al. Horizontal")->Value, "Quebra de Linha");
    EXPECT_EQ(m_sheet.FindProperty("Al. Vertical")->Value, "Centro");
    EXPECT_EQ(m_sheet.FindProperty("#Imprimir")->Value, "Ultima Página");
    EXPECT_EQ(m_sheet.FindProperty("Posicao.Esquerda")->Value, "1");
    EXPECT_EQ(m_sheet.FindProperty("Tamanho.Largura")->Value, "15");
    // The font size is offered as a choice of these three.
    EXPECT_EQ(m_sheet.FindProperty("Fonte.Tamanho")->Ranges, (QStringList{"8", "10", "12"}));

    TXMLLayoutProperties band;
    TDataExt::Fill(m_itens, &band, &m_group);
    EXPECT_EQ(band.FindProperty("Tabela")->Value, "ITENS");
    // "<nenhuma>" comes first, then the group's data sets in the order they were added.
    EXPECT_EQ(band.FindProperty("Tabela")->Ranges, (QStringList{"<nenhuma>", "ITENS", "CABECALHO"}));
    TXMLLayoutProperties semTabela;
    TDataExt::Fill(m_semTabela, &semTabela, &m_group);
    // A band with no data set name shows "<nenhuma>".
    EXPECT_EQ(semTabela.FindProperty("Tabela")->Value, "<nenhuma>");
}

TEST_F(DataExtTest, AnEmptyLineSpacingIsShownEmptyAndTheBandTakesOneSixth)
{
    ASSERT_TRUE(m_itens->LineForInch().isEmpty());
    // Fill shows the empty spacing as empty yet gives the band "1/6".
    TDataExt::Fill(m_itens, &m_sheet, &m_group);
    EXPECT_EQ(m_sheet.FindProperty("Salto Linha")->Value, "");
    EXPECT_EQ(m_itens->LineForInch(), "1/6");
    // Applying the still empty value leaves "1/6" rather than clearing it.
    TDataExt::Apply(m_itens, &m_sheet, &m_group);
    EXPECT_EQ(m_itens->LineForInch(), "1/6");
}

TEST_F(DataExtTest, FieldShowsDescriptionsAndStoresTheChosenDescriptionsFieldName)
{
    TDataExt::Fill(m_field, &m_sheet, &m_group);
    const TXMLLayoutProperty* campo = m_sheet.FindProperty("Campo");
    // The field's text DESCRICAO is shown as its description.
    EXPECT_EQ(campo->Value, "Descrição do produto");
    EXPECT_EQ(campo->Ranges, (QStringList{"Código do produto", "Descrição do produto"}));
    Set(m_sheet, "Campo", "código do PRODUTO");  // found without regard to case
    TDataExt::Apply(m_field, &m_sheet, &m_group);
    // Apply maps the chosen description back to its field name.
    EXPECT_EQ(m_field->Text(), "CODIGO");
}

TEST_F(DataExtTest, FieldOfABandWithoutDataSetKeepsItsTypedName)
{
    // A band whose data set the group lacks: the field's name is free text.
    m_itens->SetDataSetName("OUTRO");
    // OUTRO is not in the group, so there is no list to choose from and the raw text is shown and
    // stored.
    TDataExt::Fill(m_field, &m_sheet, &m_group);
    const TXMLLayoutProperty* campo = m_sheet.FindProperty("Campo");
    EXPECT_EQ(campo->Value, "DESCRICAO");
    EXPECT_TRUE(campo->Ranges.isEmpty());
    Set(m_sheet, "Campo", "NOME_CLIENTE");
    TDataExt::Apply(m_field, &m_sheet, &m_group);
    EXPECT_EQ(m_field->Text(), "NOME_CLIENTE");
}

TEST_F(DataExtTest, LabelAndFieldValuesAreWrittenBack)
{
    TDataExt::Fill(m_field, &m_sheet, &m_group);
    Set(m_sheet, "Posicao.Topo", "3");
    // Spaces around a number are trimmed.
    Set(m_sheet, "Posicao.Esquerda", " 4 ");
    Set(m_sheet, "Tamanho.Largura", "12");
    Set(m_sheet, "Tamanho.Altura", "2");
    Set(m_sheet, "Al. Horizontal", "Direita");
    Set(m_sheet, "Al. Vertical", "Abaixo");
    Set(m_sheet, "#Imprimir", "Primeira Página");
    Set(m_sheet, "#Texto Alt.", "***");
    Set(m_sheet, "Fonte.Tamanho", "12");
    Set(m_sheet, "Formatacao", "0,00");
    Set(m_sheet, "Wrap", "Sim");
    TDataExt::Apply(m_field, &m_sheet, &m_group);
    // QRect is left, top, width, height, so Esquerda 4 and Topo 3 come first.
    EXPECT_EQ(m_field->GetRect(), QRect(4, 3, 12, 2));
    // Direita stores 2, Abaixo stores 2, and Primeira Página is print mode 1.
    EXPECT_EQ(m_field->HorzAlign(), 2);
    EXPECT_EQ(m_field->VertAlign(), 2);
    EXPECT_EQ(m_field->PrintMode, 1);
    EXPECT_EQ(m_field->PMString, "***");
    EXPECT_EQ(m_field->Font()->Size(), 12);
    EXPECT_EQ(m_field->Format, "0,00");
    EXPECT_TRUE(m_field->Wrap);
    // Campo was left as shown, so the field keeps its name.
    EXPECT_EQ(m_field->Text(), "DESCRICAO");
}

TEST_F(DataExtTest, NoTableClearsTheBandsDataSetAndRemovesItsFields)
{
    TDataExt::Fill(m_itens, &m_sheet, &m_group);
    Set(m_sheet, "Tabela", "<nenhuma>");
    // Choosing "<nenhuma>" clears the band's data set and deletes every object in the band.
    TDataExt::Apply(m_itens, &m_sheet, &m_group);
    EXPECT_TRUE(m_itens->DataSetName().isEmpty());
    EXPECT_EQ(m_itens->Objects()->Count(), 0);
}

TEST_F(DataExtTest, ABadNumberChangesNothing)
{
    // Each numeric property is tried with letters, a comma decimal and empty text.
    for (const char* name : {"Posicao.Topo", "Posicao.Esquerda", "Tamanho.Altura", "Tamanho.Largura", "Fonte.Tamanho"}) {
        for (const char* bad : {"abc", "4,5", ""}) {
            TXMLLayoutProperties sheet;
            TDataExt::Fill(m_field, &sheet, &m_group);
            // The whole layout is saved as XML, so any partial write would show as a difference.
            const QString before = m_layout.SaveToXML();
            // Values before and after the bad one would all change the field.
            Set(sheet, "Posicao.Topo", "5");
            Set(sheet, "Posicao.Esquerda", "6");
            Set(sheet, "Tamanho.Altura", "1");
            Set(sheet, "Tamanho.Largura", "7");
            Set(sheet, "Al. Horizontal", "Centro");
            Set(sheet, "Fonte.Tamanho", "8");
            Set(sheet, name, bad);
            try {
                TDataExt::Apply(m_field, &sheet, &m_group);
                ADD_FAILURE() << name << " = '" << bad << "' was taken";
            } catch (const EKxError& e) {
                // The message starts with '-' and names the bad property.
                EXPECT_TRUE(e.Message().startsWith('-')) << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(name)) << e.Message().toStdString();
            }
            EXPECT_EQ(m_layout.SaveToXML(), before) << name << " = '" << bad << "'";
        }
    }
}

} // namespace
