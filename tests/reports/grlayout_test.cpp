// The run-time reader of band layouts: page values, bands and their links,
// objects bound to the query's columns and parameters, the summing objects and
// the bands repeated on every page.
#include "grlayout_fixture.h"

#include "grxmllayout.h"
#include "kxexception.h"

namespace {

class RelLayoutTest : public RelConsultaTest {
protected:
    // Break 0 shows CLINOME and break 1 shows PK and VALOR. The parameter on OBS gets the id P1 so
    // that a layout can bind to it by name.
    void SetUp() override
    {
        m_query = NovaConsulta();
        Ordena(*m_query, {"CLINOME"});
        m_query->Breaks()->Item(0)->Checked = true;
        Mostra(*m_query, 0, {"CLINOME"});
        Mostra(*m_query, 1, {"PK", "VALOR"});
        Parametro(m_query->Params(), Col(*m_query, QStringLiteral("OBS")), 0, {"comum"})->SetID(QStringLiteral("P1"));
    }
    // These return the ids a layout stores in QueryColumnID and QueryBreakID to bind to the query.
    QString ColID(int brk, int index) { return m_query->Breaks()->Item(brk)->DataColumns()->Item(index)->GetID(); }
    QString BreakID(int brk) { return m_query->Breaks()->Item(brk)->GetID(); }

    std::unique_ptr<TGRQuery> m_query;
};

TEST_F(RelLayoutTest, LeBandasLigacoesSomasEBandasDePagina)
{
    TLayoutXML xml(60, 80, 2, 58);
    TLayoutXML::Label(xml.Band("PH", 0, 2), "T1", 1, 1, 30, "Título");
    // D1 is the break band of break 0; FindBand(4) below finds it by its band type 4.
    TGRXMLProp* cliente = xml.Band("D1", 4, 1, {}, BreakID(0));
    TLayoutXML::Column(cliente, "CNOME", 1, 1, 30, ColID(0, 0));
    TLayoutXML::Obj(cliente, "M1", "TGRReportMacroPanel", 40, 1, 10, 1, "[data]");
    TLayoutXML::W(cliente->FindProp(QStringLiteral("Controls.M1")), "IsMacro", "True", "Boolean");
    // H1 has print option 1 and becomes the only page-start band. F1 and SM1, with option 2, are
    // the page-end bands, in that order.
    TLayoutXML::Label(xml.Band("H1", 1, 1, "D1", {}, {}, 1), "HL", 1, 1, 20, "Cliente");
    TGRXMLProp* pedido = xml.Band("S1", 5, 1, "D1", BreakID(1));
    TLayoutXML::Column(pedido, "CPK", 1, 1, 8, ColID(1, 0));
    TLayoutXML::Column(pedido, "CVALOR", 10, 1, 12, ColID(1, 1));
    // A column the query does not hold: the object goes.
    TLayoutXML::Column(pedido, "CPERDIDA", 30, 1, 12, QStringLiteral("ID_NAOEXISTE"));
    TGRXMLProp* soma = xml.Band("SM1", 6, 1, "S1", {}, {}, 2);
    TLayoutXML::Column(soma, "SVALOR", 10, 1, 12, ColID(1, 1), true);
    // The client name is shown by no band of S1's chain: the sum stays on S1.
    TLayoutXML::Column(soma, "SNOME", 30, 1, 12, ColID(0, 0), true);
    TLayoutXML::Label(xml.Band("F1", 3, 1, "D1", {}, {}, 2), "FL", 1, 1, 20, "Fim");
    // ParamID is written with an explicit type through SeekPath, naming the parameter P1.
    TLayoutXML::Obj(xml.Band("PF", 2, 1), "PP", "TGRReportParamPanel", 1, 1, 20, 1)->SeekPath("ParamID", true)
        ->SetTypedValue(QStringLiteral("String"), QStringLiteral("P1"));
    // A band linked to no band goes with its objects.
    TLayoutXML::Label(xml.Band("X1", 3, 1, "NENHUMA"), "XL", 1, 1, 5, "x");

    TGRXMLLayoutReader reader;
    reader.SetQuery(m_query.get());
    reader.Load(xml.Text());
    EXPECT_EQ(reader.Lines, 60);
    EXPECT_EQ(reader.Columns, 80);
    EXPECT_EQ(reader.PrintArea.Top, 2);
    EXPECT_EQ(reader.PrintArea.Bottom, 58);
    EXPECT_EQ(reader.PaperType, 1);
    // Seven bands: PH, D1, H1, S1, SM1, F1 and PF; X1 is dropped along with its label.
    ASSERT_EQ(reader.Bands()->Count(), 7);
    EXPECT_EQ(reader.Bands()->PageHeader()->GetID(), QStringLiteral("PH"));
    EXPECT_EQ(reader.Bands()->PageFooter()->GetID(), QStringLiteral("PF"));
    TGRXMLLayoutBand* d1 = reader.Bands()->FindBand(4);
    ASSERT_TRUE(d1);
    EXPECT_EQ(d1->QueryBreak, m_query->Breaks()->Item(0));
    // D1's link slots as tested: 0 is H1, 1 is F1, 2 is empty, 3 is S1, and 7 is empty.
    EXPECT_EQ(d1->GetLinkedBand(0)->GetID(), QStringLiteral("H1"));
    EXPECT_EQ(d1->GetLinkedBand(1)->GetID(), QStringLiteral("F1"));
    EXPECT_EQ(d1->GetLinkedBand(2), nullptr);
    TGRXMLLayoutBand* s1 = d1->GetLinkedBand(3);
    ASSERT_TRUE(s1);
    // S1 keeps CPK and CVALOR; CPERDIDA, bound to ID_NAOEXISTE, is gone.
    EXPECT_EQ(s1->Objects()->Count(), 2);
    EXPECT_EQ(d1->GetLinkedBand(7), nullptr);
    // Sums: VALOR on S1 (which shows it); NOME, shown by no band of S1's chain, also on S1.
    ASSERT_EQ(s1->Summaries()->Count(), 2);
    EXPECT_EQ(s1->Summaries()->Item(0)->GetID(), QStringLiteral("SVALOR"));
    EXPECT_EQ(s1->Summaries()->Item(1)->GetID(), QStringLiteral("SNOME"));
    EXPECT_EQ(d1->FindColumnBand(m_query->Breaks()->Item(1)->DataColumns()->Item(1)), s1);
    ASSERT_EQ(reader.PageStartBands()->Count(), 1);
    EXPECT_EQ(reader.PageStartBands()->Item(0)->GetID(), QStringLiteral("H1"));
    ASSERT_EQ(reader.PageEndBands()->Count(), 2);
    EXPECT_EQ(reader.PageEndBands()->Item(0)->GetID(), QStringLiteral("F1"));
    EXPECT_EQ(reader.PageEndBands()->Item(1)->GetID(), QStringLiteral("SM1"));
    // Ten objects: T1, CNOME, M1, HL, CPK, CVALOR, SVALOR, SNOME, FL and PP; CPERDIDA and XL are
    // not counted.
    EXPECT_EQ(reader.Objects()->Count(), 10);
    TGRXMLLayoutPanel* param = reader.Objects()->FindByName(QString());
    ASSERT_TRUE(param);
    // The footer's object is bound to the query's first parameter, the one given id P1.
    EXPECT_EQ(reader.Bands()->PageFooter()->Objects()->Item(0)->Param, m_query->Params()->Item(0));

    // A macro keeps its text when given a value; a label takes it.
    TGRXMLLayoutPanel* macro = d1->Objects()->Item(1);
    EXPECT_TRUE(macro->IsMacro);
    macro->SetValue(QStringLiteral("17/12/2026"));
    EXPECT_EQ(macro->Text, QStringLiteral("[data]"));
    EXPECT_EQ(macro->Value.toString(), QStringLiteral("17/12/2026"));

    // Loading again starts from nothing.
    reader.Load(TLayoutXML(10, 20).Text());
    EXPECT_EQ(reader.Bands()->Count(), 0);
    EXPECT_EQ(reader.Objects()->Count(), 0);
}

TEST_F(RelLayoutTest, NomesFontesEErros)
{
    TLayoutXML xml(20, 40);
    TGRXMLProp* band = xml.Band("PH", 0, 2);
    TGRXMLProp* a = TLayoutXML::Label(band, "A", 1, 1, 5, "a");
    TLayoutXML::W(a, "Object_Name", " Total ");
    TLayoutXML::W(a, "Font.Style.Bold", "True", "Boolean");
    // Italic is written with the Color type and the value -1, and it still reads as true.
    TLayoutXML::W(a, "Font.Style.Italic", "-1", "Color");
    TLayoutXML::W(a, "Font.Color", "255", "Color");
    TLayoutXML::W(a, "Border.Top", "True", "Boolean");
    TLayoutXML::W(a, "Border.Right", "True", "Boolean");
    TLayoutXML::W(a, "Alignment", "2", "Integer");
    TLayoutXML::W(TLayoutXML::Label(band, "B", 1, 2, 5, "b"), "Object_Name", "TOTAL");

    TGRXMLLayoutReader reader;
    // Without a query set, Load throws. The same reader loads the layout once a query is set.
    EXPECT_THROW(reader.Load(xml.Text()), EKxError);
    reader.SetQuery(m_query.get());
    reader.Load(xml.Text());
    TGRXMLLayoutPanelList* objects = reader.Objects();
    // Asked for "total  ", the lookup returns 1, object B, whose name is "TOTAL".
    EXPECT_EQ(objects->IndexOfName(QStringLiteral("total  ")), 1);
    EXPECT_EQ(objects->FindByName(QStringLiteral("nada")), nullptr);
    TGRXMLLayoutPanel* first = objects->Item(0);
    EXPECT_TRUE(first->Font.Bold);
    EXPECT_TRUE(first->Font.Italic);
    EXPECT_FALSE(first->Font.Underline);
    EXPECT_EQ(first->Font.Color, 255);
    EXPECT_TRUE(first->Borders.Top());
    EXPECT_TRUE(first->Borders.Right());
    EXPECT_FALSE(first->Borders.Bottom());
    EXPECT_EQ(first->Alignment, 2);

    // Without "Master": no band, zeros.
    reader.Load(QStringLiteral("<ROOT><Outro/></ROOT>"));
    EXPECT_EQ(reader.Bands()->Count(), 0);
    EXPECT_EQ(reader.Lines, 0);
    EXPECT_EQ(reader.PrintArea.Bottom, 0);

    TLayoutXML ruim(20, 40);
    // TGRShape is rejected, and the error message names the class.
    TLayoutXML::Obj(ruim.Band("PH", 0, 2), "Z", "TGRShape", 1, 1, 1, 1);
    try {
        reader.Load(ruim.Text());
        ADD_FAILURE();
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Classe não reconhecida - TGRShape. (TGRXMLLayoutPanel)"));
    }
    TGRXMLLayoutReader semConsulta;
    try {
        semConsulta.Load(xml.Text());
        ADD_FAILURE();
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TGRQuery nao definida. (TGRXMLLayoutReader)"));
    }
}

// The wizard's purge keeps a column any object of any layout names, also
// only as a sum, and the calculated ones.
TEST_F(RelLayoutTest, PurgaMantemAsColunasQueOsLayoutsMostram)
{
    // Adds a calculated column C to break 1, then makes break 1 also show OBS.
    m_query->Breaks()->Item(1)->DataColumns()->AddColumn()->MakeCalculated(QStringLiteral("@:C_VALOR:V"),
                                                                         QStringLiteral("C"));
    Mostra(*m_query, 1, {"OBS"});
    TLayoutXML um(20, 40);
    // L1 shows break 1's first column, PK, in a break band.
    TLayoutXML::Column(um.Band("D1", 4, 1, {}, BreakID(1)), "A", 1, 1, 5, ColID(1, 0));
    TLayoutXML dois(20, 40);
    // L2 uses break 1's second column, VALOR, only as a sum.
    TLayoutXML::Column(dois.Band("SM", 6, 1), "B", 1, 1, 5, ColID(1, 1), true);
    m_query->Layouts()->AddLayout(QStringLiteral("L1"))->SetXMLText(um.Text());
    m_query->Layouts()->AddLayout(QStringLiteral("L2"))->SetXMLText(dois.Text());
    int vistas = 0;
    m_query->PurgeUnusedColumns([&vistas] { ++vistas; });
    EXPECT_EQ(vistas, 5);
    QStringList restantes;
    for (int i = 0; i < m_query->Columns()->Count(); ++i)
        restantes << m_query->Columns()->Item(i)->Column()->ColumnName();
    // CLINOME and OBS are removed because no layout object names them, while the calculated C
    // stays.
    EXPECT_EQ(restantes, QStringList({"PK_PEDIDO", "VALOR", "C"}));
}

} // namespace
