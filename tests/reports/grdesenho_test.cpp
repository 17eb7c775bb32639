// The band layout design surface without a database: the grid arithmetic,
// the page and its print area, the stacking of bands, the change codes, the
// report objects' mouse, borders and property lists, and the layout XML.
#include "grdesenho_fixture.h"

#include "grpublishedprops.h"
#include "grquery.h"
#include "grxmllayout.h"
#include "kxexception.h"

#include <QBuffer>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Each test gets its own page at 96 pixels per inch, and none of these pages has a query set.
class DesenhoTest : public ::testing::Test, public DesenhoHost {
protected:
    TGRQueryMasterBand m_page;
};

// One grid cell and the pixel origin expected for it.
struct TCellCase {
    int column, line, x, y;
};

// Checks the cell arithmetic both ways, plus setting a panel's size and position in cells and
// snapping to the grid.
TEST_F(DesenhoTest, GradeDeCelulasDe16Pixels)
{
    TGRCustomBand band;
    for (const TCellCase& c : {TCellCase{1, 1, 2, 2}, TCellCase{3, 2, 36, 19}, TCellCase{10, 4, 155, 53}}) {
        EXPECT_EQ(band.CellOrigin(c.column, c.line), QPoint(c.x, c.y)) << c.column << "," << c.line;
        EXPECT_EQ(band.CellAt(c.x, c.y), QPoint(c.column, c.line));
    }
    TGRSizeablePanel panel(&band);
    // Ten cells span 10 × 17 − 1 = 169 pixels. Setting the same size or position a second time
    // returns false.
    EXPECT_TRUE(band.SetCellSize(&panel, 10, 1));
    EXPECT_EQ(panel.size(), QSize(169, 16));
    EXPECT_FALSE(band.SetCellSize(&panel, 10, 1));
    EXPECT_EQ(band.GetCellSize(&panel), QPoint(10, 1));
    EXPECT_TRUE(band.SetCellPos(&panel, 3, 2));
    EXPECT_FALSE(band.SetCellPos(&panel, 3, 2));
    EXPECT_EQ(band.GetCellPos(&panel), QPoint(3, 2));

    struct TSnap {
        int v, expected;
    };
    // Cell starts here are 1, 18 and 35. 25 is 7 past 18, under half a cell, so it stays at 18; 26
    // is 8 past, so it moves on to 35. 0 is raised to the first start, 1.
    for (const TSnap& s : {TSnap{1, 1}, TSnap{0, 1}, TSnap{18, 18}, TSnap{25, 18}, TSnap{26, 35}, TSnap{35, 35}})
        EXPECT_EQ(band.SnapToGrid(s.v, 16, 40), s.expected) << s.v;
    // At the last cell there is no next start to go to.
    EXPECT_EQ(band.SnapToGrid(26, 16, 1), 18);
}

TEST_F(DesenhoTest, BandaDeGradeSegueLinhasEColunas)
{
    TGRCustomBand band;
    band.SetCols(20);
    band.SetLines(3);
    // A band's size is its cells at the 17-pixel pitch plus 2 pixels: 20 × 17 + 2 = 342 wide and 3
    // × 17 + 2 = 53 tall.
    EXPECT_EQ(band.size(), QSize(20 * 17 + 2, 3 * 17 + 2));
    EXPECT_EQ(band.Cols(), 20);
    EXPECT_EQ(band.Lines(), 3);
    band.SetPixelsPerCol(2);  // too small: ignored
    EXPECT_EQ(band.PixelsPerCol(), 16);
    // At 10 pixels a column the pitch is 11. The band keeps its 342-pixel width and recounts: 342
    // / 11 = 31 columns.
    band.SetPixelsPerCol(10);
    EXPECT_EQ(band.Cols(), (20 * 17 + 2) / 11);
}

TEST_F(DesenhoTest, ObjetoQueSaiDaBandaVoltaParaDentro)
{
    A4(m_page);
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    band->SetLines(3);
    const int cols = band->Cols();
    TGRCustomReportPanel* label = TGRBand::CreatePanel(band, &TGRReportLabelPanel::staticMetaObject, 1, 1);
    // Dragged so that it overhangs the right edge: pulled back inside.
    band->SetCellPos(label, cols - 3, 2);
    band->FitPanel(label);
    // The 10-cell label at column cols − 3 is shifted left until its last cell is the band's last
    // cell: cols − 10 + 1 = cols − 9.
    EXPECT_EQ(band->GetCellPos(label), QPoint(cols - 9, 2));
    EXPECT_EQ(band->GetCellSize(label), QPoint(10, 1));
    // Wider and taller than the band: as wide as the band, from column 1.
    band->SetCellSize(label, cols + 5, 5);
    band->FitPanel(label);
    EXPECT_EQ(band->GetCellSize(label), QPoint(cols, 3));
    EXPECT_EQ(band->GetCellPos(label), QPoint(1, 1));
}

TEST_F(DesenhoTest, PapelA4EmPixelsA96PontosPorPolegada)
{
    struct TPaperCase {
        TGRPaper paper;
        TGRPageOrientation orientation;
        QSize size;
    };
    // Landscape swaps the portrait width and height.
    for (const TPaperCase& c : {TPaperCase{ppA4, oPortrait, {795, 1124}}, TPaperCase{ppA4, oLandScape, {1124, 795}},
                                TPaperCase{ppLetter, oPortrait, {818, 1056}}}) {
        TGRMasterBand page;
        page.SetPageOrientation(c.orientation);
        page.SetPaper(c.paper);
        EXPECT_EQ(page.size(), c.size) << int(c.paper) << int(c.orientation);
    }
    TGRMasterBand page;
    page.SetBounds(0, 0, 500, 400);
    page.SetPaper(ppA4);
    // Switching to the personalized paper keeps the A4 size set just before, not the earlier 500 ×
    // 400 bounds. Rounding down, 795 / 17 gives 46 columns and 1124 / 17 gives 66 lines.
    page.SetPaper(ppPersonalized);
    EXPECT_EQ(page.size(), QSize(795, 1124));
    EXPECT_EQ(page.Cols(), 46);
    EXPECT_EQ(page.Lines(), 66);
}

// Checks the print area with no border, then after the settings the configuration screen changes.
TEST_F(DesenhoTest, AreaDeImpressaoSemBordaENaTelaDeConfiguracao)
{
    A4(m_page);
    const TGRPrintArea& area = m_page.PrintArea();
    EXPECT_EQ(area.GetValue(TGRPrintArea::paTop), 1);
    EXPECT_EQ(area.GetValue(TGRPrintArea::paBottom), 65);
    EXPECT_EQ(area.GetValue(TGRPrintArea::paLeft), 1);
    EXPECT_EQ(area.GetValue(TGRPrintArea::paRight), 45);
    EXPECT_EQ(area.GetValue(TGRPrintArea::paLines), 65);
    EXPECT_EQ(area.GetValue(TGRPrintArea::paCols), 46);
    EXPECT_EQ(m_page.BorderTopY(), 0);

    // The configuration screen's surface.
    const int before = m_page.PrintAreaComputations();
    // All six settings below lead to a single print-area computation once the posted events run.
    m_page.SetPixelsPerCol(10);
    m_page.SetShowDots(true);
    m_page.SetRules(rpBoth);
    m_page.PageBorder()->SetTop(1);
    m_page.PageBorder()->SetBottom(1);
    m_page.PageBorder()->SetLeft(2);
    m_page.PageBorder()->SetRight(2);
    Pump();
    EXPECT_EQ(m_page.PrintAreaComputations(), before + 1);
    // At the 11-pixel pitch 795 / 11 gives 72 columns, while lines stay at 1124 / 17 = 66.
    EXPECT_EQ(m_page.Cols(), 72);
    EXPECT_EQ(m_page.Lines(), 66);
    // Borders are whole cells. Top 1 × 17 = 17, bottom 1124 − 17 = 1107, left 2 × 11 = 22, right
    // 795 − 22 = 773.
    EXPECT_EQ(m_page.BorderTopY(), 17);
    EXPECT_EQ(m_page.BorderBottomY(), 1107);
    EXPECT_EQ(m_page.BorderLeftX(), 22);
    EXPECT_EQ(m_page.BorderRightX(), 773);
    const int expected[6] = {2, 64, 3, 69, 63, 68};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(area.GetValue(i), expected[i]) << i;
    ASSERT_NE(m_page.VerticalRuler(), nullptr);
    ASSERT_NE(m_page.HorizontalRuler(), nullptr);
    // Each ruler's spacing is the pitch along its axis: 17 per line and 11 per column.
    EXPECT_EQ(m_page.VerticalRuler()->Space(), 17);
    EXPECT_EQ(m_page.HorizontalRuler()->Space(), 11);
    // The horizontal ruler is 35 pixels tall above the page. The frame starts 41 pixels left and
    // 36 above, and is 40 + 2 wider and 35 + 2 taller than the page.
    EXPECT_EQ(m_page.HorizontalRuler()->geometry(), QRect(0, -35, 795, 35));
    EXPECT_EQ(m_page.Frame()->geometry(), QRect(-41, -36, 795 + 40 + 2, 1124 + 35 + 2));
    m_page.SetRules(rpNone);
    // With the rules off the page returns no ruler at all.
    EXPECT_EQ(m_page.VerticalRuler(), nullptr);
}

TEST_F(DesenhoTest, BordaDoTopo2DesenhadaEmY34)
{
    A4(m_page);
    m_page.PageBorder()->SetTop(2);
    Pump();
    // A top border of two lines is at 2 × 17 = 34.
    EXPECT_EQ(m_page.BorderTopY(), 34);
}

TEST_F(DesenhoTest, NovaBandaOcupaUmaLinhaDaAreaDeImpressao)
{
    A4(m_page);
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    Pump();
    // A new band is one line tall and spans the 46 print-area columns, 46 × 17 − 1 = 781 pixels,
    // at the 2-pixel origin.
    EXPECT_EQ(band->size(), QSize(781, 17));
    EXPECT_EQ(band->pos(), QPoint(2, 2));
    EXPECT_EQ(band->Lines(), 1);
    EXPECT_EQ(band->LinePos(), 1);
    EXPECT_EQ(band->ColPos(), 1);
    EXPECT_EQ(m_page.BandCount(), 1);
    EXPECT_EQ(m_page.FindBandByKind(TGRBand::bkDetail), band);
    EXPECT_EQ(band->Color(), m_page.BandDetailColor());
}

TEST_F(DesenhoTest, RodapeDaPaginaDe3LinhasComecaNa64)
{
    A4(m_page);
    TGRBand* footer = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkPageFooter);
    TGRBand* header = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkPageHeader);
    footer->SetLines(3);
    header->SetLines(2);
    // Relayout puts the header first and the footer last, whatever order they were added in. With
    // 66 lines, a 3-line footer starts at 66 − 3 + 1 = 64.
    m_page.Relayout(true);
    Pump();
    EXPECT_EQ(footer->LinePos(), 64);
    EXPECT_EQ(TGRBand::LastLine(footer, false), 66);
    EXPECT_EQ(header->LinePos(), 1);
}

// Checks the order and stacking of linked bands, unlinking, and what deleting their detail does.
TEST_F(DesenhoTest, BandasLigadasEmpilhamAposODetalhe)
{
    A4(m_page);
    TGRBand* detail = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    detail->SetLines(2);
    TGRBand* footer = detail->AddLinkedBand(&TGRBreakBand::staticMetaObject, TGRBand::bkFooter);
    TGRBand* header = detail->AddLinkedBand(&TGRBreakBand::staticMetaObject, TGRBand::bkHeader);
    header->SetLines(3);
    // A second header is not entered under the same kind order.
    TGRBand* second = detail->AddLinkedBand(&TGRBreakBand::staticMetaObject, TGRBand::bkHeader);
    m_page.Relayout(true);
    Pump();
    // Linked bands are kept in kind order, so the header comes before the footer even though the
    // footer was added first.
    EXPECT_EQ(detail->LinkedBandCount(), 2);
    EXPECT_EQ(detail->GetLinkedBand(0), header);
    EXPECT_EQ(detail->GetLinkedBand(1), footer);
    EXPECT_EQ(detail->LinePos(), 1);
    EXPECT_EQ(header->LinePos(), 3);
    EXPECT_EQ(footer->LinePos(), 6);
    EXPECT_EQ(TGRBand::LastLine(detail, true), 6);
    // Unlinking the band the detail does not hold changes nothing there.
    second->SetLinkBand(nullptr);
    EXPECT_EQ(detail->LinkedBandCount(), 2);
    // A linked band's caption names its kind and the band it follows.
    EXPECT_EQ(header->Caption(), QStringLiteral("Cabeçalho --> Detalhe"));
    // Freeing the detail frees its linked bands.
    delete detail;
    // Of the four bands, only the second header, which the detail never held, remains.
    EXPECT_EQ(m_page.BandCount(), 1);
    EXPECT_EQ(m_page.GetBand(0), second);
}

TEST_F(DesenhoTest, SubDetalhesContamSeuNivel)
{
    A4(m_page);
    TGRBand* detail = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    TGRBand* sub1 = detail->AddLinkedBand(&TGRBreakBand::staticMetaObject, TGRBand::bkSubDetail);
    TGRBand* sub2 = sub1->AddLinkedBand(&TGRBreakBand::staticMetaObject, TGRBand::bkSubDetail);
    TGRBand* summary = sub2->AddLinkedBand(&TGRBreakBand::staticMetaObject, TGRBand::bkSummary);
    // Each sub-detail's level is one more than the band it follows, and its caption carries that
    // number.
    EXPECT_EQ(detail->SubDetailLevel(), 0);
    EXPECT_EQ(sub1->SubDetailLevel(), 1);
    EXPECT_EQ(sub2->SubDetailLevel(), 2);
    EXPECT_EQ(sub1->Caption(), QStringLiteral("Sub-detalhe 1 --> Detalhe"));
    EXPECT_EQ(sub2->Caption(), QStringLiteral("Sub-detalhe 2 --> Sub-detalhe 1"));
    EXPECT_EQ(summary->Caption(), QStringLiteral("Sumário --> Sub-detalhe 2"));
    // A band never follows itself down the chain.
    detail->SetLinkBand(sub2);
    EXPECT_EQ(detail->LinkBand(), nullptr);
    m_page.Relayout(true);
    Pump();
    EXPECT_EQ(sub1->LinePos(), 2);
    EXPECT_EQ(sub2->LinePos(), 3);
    EXPECT_EQ(summary->LinePos(), 4);
}

// Checks the change codes for activating, deleting and releasing panels.
TEST_F(DesenhoTest, ApagarOObjetoAtivoAvisaDesativadoNenhumERetirado)
{
    A4(m_page);
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    TGRCustomReportPanel* first = TGRBand::CreatePanel(band, &TGRReportLabelPanel::staticMetaObject, 1, 1);
    TGRCustomReportPanel* second = TGRBand::CreatePanel(band, &TGRReportMacroPanel::staticMetaObject, 12, 1);
    QList<QPair<TGRCustomReportPanel*, int>> codes;
    // Records each code with its panel, in the order the page reports them.
    m_page.OnPanelChange = [&codes](TGRCustomReportPanel* panel, int code) { codes << qMakePair(panel, code); };
    first->Activate();
    EXPECT_EQ(m_page.ActivePanel(), first);
    // The active panel takes its focus color. Once another panel is activated it returns to the
    // band's color.
    EXPECT_EQ(first->Color(), first->FocusColor);
    second->Activate();
    using TCodes = QList<QPair<TGRCustomReportPanel*, int>>;
    EXPECT_EQ(codes, TCodes({{first, 1381}, {first, 1382}, {second, 1381}}));
    EXPECT_EQ(first->Color(), band->Color());
    EXPECT_EQ(m_page.Objects()->Count(), 2);
    // GetIndex is the position in the page's object list, which follows creation order.
    EXPECT_EQ(second->GetIndex(), 1);
    codes.clear();
    // Deleting removes the panel from the page's object list and from the band straight away.
    delete second;
    EXPECT_EQ(codes, TCodes({{second, 1382}, {nullptr, 1383}, {second, 1378}}));
    EXPECT_EQ(m_page.ActivePanel(), nullptr);
    EXPECT_EQ(m_page.Objects()->Count(), 1);
    EXPECT_EQ(band->PanelCount(), 1);
    // Released later, from the event loop.
    codes.clear();
    first->Release();
    EXPECT_EQ(band->PanelCount(), 1);
    // Pump runs the deferred deletes, and that is where the released panel leaves the band and
    // reports 1378.
    Pump();
    EXPECT_EQ(band->PanelCount(), 0);
    EXPECT_EQ(codes, TCodes({{first, 1378}}));
}

TEST_F(DesenhoTest, AnexarBandaAvisa1426UmaVezESem1425)
{
    A4(m_page);
    QList<int> codes;
    m_page.OnBandChange = [&codes](TGRCustomBand*, int code) { codes << code; };
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    Pump();
    // Adding a band through the page reports 1426 once and never 1425, even after the posted
    // events run.
    EXPECT_EQ(codes.count(1425), 0);
    EXPECT_EQ(codes.count(1426), 1);
    codes.clear();
    delete band;
    EXPECT_EQ(codes, QList<int>({1427}));
    EXPECT_EQ(m_page.BandCount(), 0);
}

TEST_F(DesenhoTest, RotuloInternoComESemBordas)
{
    A4(m_page);
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    band->SetLines(4);
    TGRCustomReportPanel* label = TGRBand::CreatePanel(band, &TGRReportLabelPanel::staticMetaObject, 1, 1);
    band->SetCellSize(label, 10, 3);
    // Ten by three cells gives 169 by 3 × 17 − 1 = 50 pixels.
    ASSERT_EQ(label->size(), QSize(169, 50));
    // Without borders the inner control is inset 2 pixels on each side: 169 − 4 = 165 and 50 − 4 =
    // 46.
    EXPECT_EQ(label->InnerControl()->geometry(), QRect(2, 2, 165, 46));
    for (int edge = 0; edge < 4; ++edge)
        label->Borders().SetEdge(edge, true);
    Pump();
    // With all four edges on, each inset grows by one 16-pixel cell to 18, leaving 169 − 36 = 133
    // by 50 − 36 = 14.
    EXPECT_EQ(label->InnerControl()->geometry(), QRect(18, 18, 133, 14));
    // The border lines run through the middle of the outer cells.
    EXPECT_EQ(label->BorderRect(), QRect(QPoint(8, 8), QPoint(161, 42)));
}

TEST_F(DesenhoTest, MouseNaBordaDimensionaNoCorpoMove)
{
    A4(m_page);
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    band->SetLines(3);
    TGRCustomReportPanel* label = TGRBand::CreatePanel(band, &TGRReportLabelPanel::staticMetaObject, 2, 1);
    QList<int> codes;
    // Only codes 1375 and 1376 are kept, so other notices do not enter the comparisons.
    m_page.OnPanelChange = [&codes](TGRCustomReportPanel*, int code) {
        if (code == 1375 || code == 1376)
            codes << code;
    };
    const int w = label->width();
    // A press 2 pixels inside the right edge grabs that edge for sizing.
    label->MouseDown(Qt::LeftButton, w - 2, 5);
    EXPECT_TRUE(label->SizingRight());
    EXPECT_FALSE(label->Moving());
    label->MouseMove(w - 2 + 20, 5);
    EXPECT_EQ(label->width(), w + 19);
    label->MouseUp(Qt::LeftButton, w + 18, 5);
    EXPECT_EQ(codes, QList<int>({1375}));
    // On release the 169 + 19 = 188-pixel width snaps to the nearer whole cell count. That is 11
    // cells, 186 pixels, rather than 12 cells, 203 pixels, and the resize reports 1375.
    EXPECT_EQ(band->GetCellSize(label), QPoint(11, 1));  // snapped to a whole cell
    EXPECT_EQ(label->width(), 11 * 17 - 1);

    codes.clear();
    // A press 3 pixels inside the edge already counts as the body, so it starts a move.
    label->MouseDown(Qt::LeftButton, label->width() - 3, 5);
    EXPECT_TRUE(label->Moving());
    EXPECT_FALSE(label->SizingRight());
    // A move that ends where it began sends nothing.
    label->MouseMove(label->width() - 3 + 30, 5);
    label->MouseMove(label->width() - 3 - 30, 5);
    label->MouseUp(Qt::LeftButton, label->width() - 3, 5);
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_EQ(band->GetCellPos(label), QPoint(2, 1));
    // A move of more than half a cell right and a line down lands on the next cells.
    label->MouseDown(Qt::LeftButton, 10, 5);
    label->MouseMove(10 + 26, 5 + 17);
    label->MouseUp(Qt::LeftButton, 10, 5);
    EXPECT_EQ(codes, QList<int>({1376}));
    EXPECT_EQ(band->GetCellPos(label), QPoint(4, 2));
    // After the move the label sits exactly on the snapped cell's origin.
    EXPECT_EQ(label->pos(), band->CellOrigin(4, 2));
}

using TPropCheck = std::function<bool(TGRReportLabelPanel*)>;
// One property caption, the text written into it, and a check on the label once the list is
// applied.
struct TPropCase {
    const char* caption;
    const char* value;
    TPropCheck check;
};

// Checks the published property lists of each object kind and of a band, applied back to them.
TEST_F(DesenhoTest, ListaDePropriedadesAplicadaDeVolta)
{
    A4(m_page);
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    auto* label = static_cast<TGRReportLabelPanel*>(
        TGRBand::CreatePanel(band, &TGRReportLabelPanel::staticMetaObject, 1, 1));
    const std::vector<TPropCase> cases = {
        {"Borda: Acima", "Sim", [](TGRReportLabelPanel* p) { return p->Borders().Top(); }},
        {"Borda: Abaixo", "Não", [](TGRReportLabelPanel* p) { return !p->Borders().Bottom(); }},
        {"Borda: Cor", "Vermelho", [](TGRReportLabelPanel* p) { return p->Borders().Color == 255; }},
        {"Borda: Largura", "3", [](TGRReportLabelPanel* p) { return p->Borders().Width == 3; }},
        {"Nome", "titulo", [](TGRReportLabelPanel* p) { return p->objName == QStringLiteral("titulo"); }},
        {"Funcao", "FUNCTION F(T)", [](TGRReportLabelPanel* p) { return p->FuncCode == QStringLiteral("FUNCTION F(T)"); }},
        {"Fonte: Nome", "Arial", [](TGRReportLabelPanel* p) { return p->Font().Name == QStringLiteral("Arial"); }},
        {"Fonte: Tamanho", "12", [](TGRReportLabelPanel* p) { return p->Font().Size == 12; }},
        {"Fonte: Negrito", "Sim", [](TGRReportLabelPanel* p) { return p->Font().Bold; }},
        {"Fonte: Itálico", "Não", [](TGRReportLabelPanel* p) { return !p->Font().Italic; }},
        {"Fonte: Sublinhado", "Sim", [](TGRReportLabelPanel* p) { return p->Font().Underline; }},
        {"Fonte: Cor", "Azul", [](TGRReportLabelPanel* p) { return p->Font().Color == 16711680; }},
        {"Texto", "Pedidos", [](TGRReportLabelPanel* p) { return p->Text() == QStringLiteral("Pedidos"); }},
        {"Alinhamento", "Direita", [](TGRReportLabelPanel* p) { return p->GetAlignment() == 1; }},
    };
    std::unique_ptr<TGRPublishedProps> props(label->GetPublishedProps());
    // The list starts with a "_ClassName" entry naming the class. Lookups go by caption, and
    // FindProp ignores case, as the lower-case "fonte: tamanho" shows.
    EXPECT_EQ(props->Item(0)->Name, QStringLiteral("_ClassName"));
    EXPECT_EQ(props->Item(0)->Value, QStringLiteral("TGRReportLabelPanel"));
    EXPECT_EQ(props->ValueOf(QStringLiteral("Fonte: Nome")), QStringLiteral("Courier New"));
    EXPECT_EQ(props->ValueOf(QStringLiteral("Borda: Cor")), QStringLiteral("Preto"));
    EXPECT_EQ(props->FindProp(QStringLiteral("fonte: tamanho"))->Choices().size(), 9);
    for (const TPropCase& c : cases) {
        TGRPublishedProp* prop = props->FindProp(QString::fromUtf8(c.caption));
        ASSERT_NE(prop, nullptr) << c.caption;
        prop->Value = QString::fromUtf8(c.value);
    }
    // All values are written into the list first and then applied in one call. After that every
    // case's check must hold, and the inner label shows the text right-aligned.
    label->SetPublishedProps(props.get());
    for (const TPropCase& c : cases)
        EXPECT_TRUE(c.check(label)) << c.caption;
    EXPECT_EQ(label->Label()->text(), QStringLiteral("Pedidos"));
    EXPECT_TRUE(label->Label()->alignment() & Qt::AlignRight);

    // A macro shows no "Texto"; an image keeps the seven common entries and its file.
    auto* macro = TGRBand::CreatePanel(band, &TGRReportMacroPanel::staticMetaObject, 1, 2);
    std::unique_ptr<TGRPublishedProps> macroProps(macro->GetPublishedProps());
    EXPECT_EQ(macroProps->FindProp(QStringLiteral("Texto")), nullptr);
    EXPECT_NE(macroProps->FindProp(QStringLiteral("Alinhamento")), nullptr);
    auto* image = TGRBand::CreatePanel(band, &TGRReportImagePanel::staticMetaObject, 1, 3);
    const TGRLayoutFont font = image->Font();
    std::unique_ptr<TGRPublishedProps> imageProps(image->GetPublishedProps());
    ASSERT_EQ(imageProps->Count(), 8);
    EXPECT_EQ(imageProps->Item(7)->Name, QStringLiteral("Arquivo"));
    imageProps->FindProp(QStringLiteral("Borda: Esquerda"))->Value = QStringLiteral("Sim");
    image->SetPublishedProps(imageProps.get());
    EXPECT_TRUE(image->Borders().Left());
    // Applying an image's list sets its border and leaves its font as it was.
    EXPECT_EQ(image->Font(), font);
    auto* param = TGRBand::CreatePanel(band, &TGRReportParamPanel::staticMetaObject, 1, 4);
    std::unique_ptr<TGRPublishedProps> paramProps(param->GetPublishedProps());
    EXPECT_EQ(paramProps->FindProp(QStringLiteral("Texto")), nullptr);
    // The "Numero do Valor" string is stored as ValueIndex unchanged.
    paramProps->FindProp(QStringLiteral("Numero do Valor"))->Value = QStringLiteral("Formatado");
    param->SetPublishedProps(paramProps.get());
    EXPECT_EQ(static_cast<TGRReportParamPanel*>(param)->ValueIndex, QStringLiteral("Formatado"));

    std::unique_ptr<TGRPublishedProps> bandProps(band->GetPublishedProps());
    EXPECT_EQ(bandProps->FindProp(QStringLiteral("Imp fim pág")), nullptr);
    bandProps->FindProp(QStringLiteral("Após Imprimir"))->Value = QStringLiteral("Saltar página");
    bandProps->FindProp(QStringLiteral("Imprimir Se"))->Value = QStringLiteral("FUNCTION P(A)");
    band->SetPublishedProps(bandProps.get());
    // "Saltar página" is stored as AfterPrint 1, and the "Imprimir Se" text as PrintIf.
    EXPECT_EQ(band->AfterPrint, 1);
    EXPECT_EQ(band->PrintIf, QStringLiteral("FUNCTION P(A)"));
    props->SortByName();
    // After SortByName, every adjacent pair of names compares in non-decreasing order.
    for (int i = 1; i < props->Count(); ++i)
        EXPECT_LE(props->Item(i - 1)->Name.compare(props->Item(i)->Name), 0);
}

// Encodes a solid 6 × 4 image as PNG and returns its bytes as a hex string, the form SetImageData
// is given.
QString PngHex(QColor color)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toHex());
}

// A layout with every kind of band and object.
void MontaLayout(TGRMasterBand& page)
{
    // Builds five bands and seven objects. The page header has three, the detail a column and a
    // parameter, the detail's linked header and the page footer one label each, and the summary
    // none.
    TGRBand* header = page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkPageHeader);
    header->SetLines(2);
    auto* title = static_cast<TGRReportLabelPanel*>(
        TGRBand::CreatePanel(header, &TGRReportLabelPanel::staticMetaObject, 1, 1));
    // The text holds '<' and '&', which must come back unchanged after the text is saved and
    // loaded.
    title->SetText(QStringLiteral("Pedidos A<B & C"));
    TGRLayoutFont font = title->Font();
    font.Bold = font.Italic = font.Underline = true;
    font.Color = 255;
    title->SetFont(font);
    title->SetAlignment(2);
    title->Borders().SetEdge(1, true);
    title->Borders().SetWidth(2);
    title->objName = QStringLiteral("titulo");
    auto* macro = TGRBand::CreatePanel(header, &TGRReportMacroPanel::staticMetaObject, 30, 1);
    macro->SetText(QStringLiteral("[PÁGINA]"));
    auto* image = static_cast<TGRReportImagePanel*>(
        TGRBand::CreatePanel(header, &TGRReportImagePanel::staticMetaObject, 40, 1));
    image->SetImageData(PngHex(Qt::red));
    TGRBand* detail = page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    detail->PrintIf = QStringLiteral("FUNCTION P(A)\nRESULT := 1");
    auto* column = static_cast<TGRQueryColumnPanel*>(
        TGRBand::CreatePanel(detail, &TGRQueryColumnPanel::staticMetaObject, 1, 1));
    // The column and parameter get fixed IDs rather than query objects. A reload on a page with no
    // query still keeps both, giving seven objects.
    column->ColumnID = QStringLiteral("COL1");
    column->SetText(QStringLiteral("<Cliente>"));
    auto* param = static_cast<TGRReportParamPanel*>(
        TGRBand::CreatePanel(detail, &TGRReportParamPanel::staticMetaObject, 20, 1));
    param->ParamID = QStringLiteral("PAR1");
    param->ValueIndex = QStringLiteral("1");
    TGRBand* head = detail->AddLinkedBand(&TGRBreakBand::staticMetaObject, TGRBand::bkHeader);
    head->PrintOption = 1;
    TGRBand::CreatePanel(head, &TGRReportLabelPanel::staticMetaObject, 1, 1)->SetText(QStringLiteral("Cliente"));
    TGRBand* summary = detail->AddLinkedBand(&TGRBreakBand::staticMetaObject, TGRBand::bkSummary);
    summary->Borders().SetEdge(0, true);
    summary->AfterPrint = 1;
    TGRBand* footer = page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkPageFooter);
    TGRBand::CreatePanel(footer, &TGRReportLabelPanel::staticMetaObject, 1, 1)->SetText(QStringLiteral("Rodapé"));
}

// Checks that the saved text reloads to the same text and that the layout reader reads it.
TEST_F(DesenhoTest, LayoutGravadoLidoEGravadoDeNovoDaOMesmoTexto)
{
    A4(m_page);
    m_page.PageBorder()->SetTop(1);
    MontaLayout(m_page);
    Pump();
    // The text is saved with a one-line top border, so the reader reports the print area's top as
    // 2.
    const QString first = m_page.SaveToText();
    EXPECT_TRUE(first.contains(QStringLiteral("<Master>"))) << first.toStdString();

    TGRQueryMasterBand again;
    again.LoadFromText(first);
    Pump();
    EXPECT_EQ(again.BandCount(), 5);
    EXPECT_EQ(again.Objects()->Count(), 7);
    // Saving the reloaded page reproduces the first text exactly, so what MontaLayout set survives
    // a load.
    EXPECT_EQ(again.SaveToText().toStdString(), first.toStdString());

    TGRBand* header = again.FindBandByKind(TGRBand::bkPageHeader);
    ASSERT_NE(header, nullptr);
    auto* title = qobject_cast<TGRReportLabelPanel*>(header->GetPanel(0));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->Font().Bold);
    EXPECT_TRUE(title->Font().Italic);
    EXPECT_TRUE(title->Font().Underline);
    EXPECT_EQ(title->GetAlignment(), 2);
    EXPECT_EQ(title->Text(), QStringLiteral("Pedidos A<B & C"));
    auto* image = qobject_cast<TGRReportImagePanel*>(header->GetPanel(2));
    ASSERT_NE(image, nullptr);
    // The image is rebuilt from its hex PNG data at its 6 × 4 size.
    EXPECT_EQ(image->Picture().size(), QSize(6, 4));
    TGRBand* summary = again.FindBandByKind(TGRBand::bkSummary);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->LinkBand(), again.FindBandByKind(TGRBand::bkDetail));
    EXPECT_EQ(summary->Caption(), QStringLiteral("Sumário --> Detalhe"));
    EXPECT_EQ(again.FindBandByKind(TGRBand::bkDetail)->PrintIf, QStringLiteral("FUNCTION P(A)\nRESULT := 1"));

    // The layout reader takes what the surface wrote.
    TGRQuery query;
    TGRXMLLayoutReader reader;
    reader.SetQuery(&query);
    reader.Load(first);
    EXPECT_EQ(reader.Bands()->Count(), 5);
    // The reader takes the page's 66 lines and 46 columns, and A4 is read as paper type 1.
    EXPECT_EQ(reader.Lines, 66);
    EXPECT_EQ(reader.Columns, 46);
    EXPECT_EQ(reader.PrintArea.Top, 2);
    EXPECT_EQ(reader.PaperType, 1);
    TGRXMLLayoutBand* readHeader = reader.Bands()->PageHeader();
    ASSERT_NE(readHeader, nullptr);
    ASSERT_EQ(readHeader->Objects()->Count(), 3);
    TGRXMLLayoutPanel* readTitle = readHeader->Objects()->Item(0);
    EXPECT_TRUE(readTitle->Font.Bold && readTitle->Font.Italic && readTitle->Font.Underline);
    EXPECT_EQ(readTitle->Alignment, 2);
    // The title's default 10-cell width and the macro's column 30 are read as X_Size and X_Pos.
    EXPECT_EQ(readTitle->X_Size, 10);
    EXPECT_TRUE(readTitle->Borders.Bottom());
    EXPECT_EQ(readTitle->Borders.Width, 2);
    EXPECT_EQ(readHeader->Objects()->Item(1)->X_Pos, 30);
    EXPECT_EQ(QImage::fromData(readHeader->Objects()->Item(2)->Picture).size(), QSize(6, 4));
    EXPECT_NE(reader.Bands()->PageFooter(), nullptr);
    EXPECT_EQ(reader.PageStartBands()->Count(), 1);
}

// Checks that bad text leaves the layout as it was and that text with no Master empties the page.
TEST_F(DesenhoTest, TextoSemMasterDeixaPaginaVaziaETextoInvalidoMantemOLayout)
{
    A4(m_page);
    MontaLayout(m_page);
    Pump();
    // The truncated text throws EKxError, and the page keeps all of its bands and objects.
    EXPECT_THROW(m_page.LoadFromText(QStringLiteral("<ROOT><Master><Bands>")), EKxError);
    EXPECT_EQ(m_page.BandCount(), 5);
    EXPECT_EQ(m_page.Objects()->Count(), 7);

    // An object of an unknown class stops the load with its name.
    QString text = m_page.SaveToText();
    // Renaming the macro's class makes the load throw with the unknown class name in the message.
    text.replace(QStringLiteral("TGRReportMacroPanel"), QStringLiteral("TGRReportXPanel"));
    TGRQueryMasterBand other;
    A4(other);
    try {
        other.LoadFromText(text);
        ADD_FAILURE() << "sem exceção";
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Classe não reconhecida: TGRReportXPanel"));
    }
    Pump();

    // Well-formed text with no Master element empties the page and leaves no active panel.
    m_page.LoadFromText(QStringLiteral("<ROOT><Outro ValueType=\"String\" Value=\"x\"/></ROOT>"));
    Pump();
    EXPECT_EQ(m_page.BandCount(), 0);
    EXPECT_EQ(m_page.Objects()->Count(), 0);
    EXPECT_EQ(m_page.ActivePanel(), nullptr);
}

TEST_F(DesenhoTest, PrimeiraBandaDeClasseDesconhecidaEhBandaSimples)
{
    A4(m_page);
    MontaLayout(m_page);
    Pump();
    QString text = m_page.SaveToText();
    // Only the quoted band class names are replaced. All five bands still load, each as the plain
    // TGRBand.
    text.replace(QStringLiteral("\"TGRBreakBand\""), QStringLiteral("\"TGROutraBand\""));
    TGRQueryMasterBand other;
    other.LoadFromText(text);
    Pump();
    ASSERT_EQ(other.BandCount(), 5);
    for (int i = 0; i < other.BandCount(); ++i)
        EXPECT_EQ(other.GetBand(i)->ClassName(), QStringLiteral("TGRBand")) << i;
}

TEST_F(DesenhoTest, ImagemDeArquivoEArquivoQueNaoEhImagem)
{
    A4(m_page);
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkPageHeader);
    auto* image = static_cast<TGRReportImagePanel*>(
        TGRBand::CreatePanel(band, &TGRReportImagePanel::staticMetaObject, 1, 1));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("logo.jpg"));
    QImage source(12, 8, QImage::Format_RGB32);
    source.fill(Qt::blue);
    ASSERT_TRUE(source.save(picture, "JPG"));
    // A loaded file's name is kept as FileName and shown as the object's text.
    image->LoadImageFile(picture);
    EXPECT_EQ(image->FileName, picture);
    EXPECT_EQ(image->Text(), picture);
    EXPECT_EQ(image->Picture().size(), QSize(12, 8));
    // Kept as PNG, as the layout reader and the renderers read it.
    EXPECT_TRUE(image->GetImageData().startsWith(QStringLiteral("89504E47")));

    const QString notPicture = dir.filePath(QStringLiteral("nota.txt"));
    QFile text(notPicture);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("nada de imagem");
    text.close();
    // Neither a text file nor a missing file loads. Each throws EKxError with the same message
    // start and leaves the earlier file name and 12 × 8 picture in place.
    for (const QString& name : {notPicture, dir.filePath(QStringLiteral("falta.png"))}) {
        try {
            image->LoadImageFile(name);
            ADD_FAILURE() << name.toStdString();
        } catch (const EKxError& error) {
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Erro ao carregar a imagem. \rMensagem: ")))
                << error.Message().toStdString();
        }
        EXPECT_EQ(image->FileName, picture);
        EXPECT_EQ(image->Picture().size(), QSize(12, 8));
    }
    // Data another program stored in its own form loads as no picture.
    image->SetImageData(QStringLiteral("0A0B0C"));
    EXPECT_TRUE(image->Picture().isNull());
}

TEST_F(DesenhoTest, BandaArrastadaPelaBordaDeBaixoVoltaAGrade)
{
    A4(m_page);
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    Pump();
    QList<int> codes;
    m_page.OnBandChange = [&codes](TGRCustomBand*, int code) { codes << code; };
    // The body of a band gives zNone, so only its bottom edge reacts to the mouse.
    EXPECT_EQ(band->ZoneAt(10, 5), TGRSizeablePanel::zNone);  // a band is not moved
    // A press 2 pixels above the bottom edge starts sizing from the bottom.
    band->MouseDown(Qt::LeftButton, 10, band->height() - 2);
    EXPECT_TRUE(band->SizingBottom());
    band->MouseMove(10, 40);
    // Dragging to y 40 makes the band 41 pixels tall.
    EXPECT_EQ(band->height(), 41);
    band->MouseUp(Qt::LeftButton, 10, 40);
    Pump();
    // 2.4 lines is past half of the third: three lines of 17 pixels.
    EXPECT_EQ(band->height(), 51);
    EXPECT_EQ(band->Lines(), 3);
    // The resize reports 1428 and then 1425.
    EXPECT_EQ(codes, QList<int>({1428, 1425}));
}

TEST_F(DesenhoTest, ArrastarSobreABandaPerguntaAoAnfitriao)
{
    A4(m_page);
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    band->SetLines(2);
    QObject source;
    QList<int> codes;
    // The host answers 1430 by accepting in the band's drag info only when the dragged source is
    // the expected object.
    m_page.OnBandChange = [&](TGRCustomBand* changed, int code) {
        codes << code;
        if (code == 1430)
            changed->DragDropInfo().Accept = changed->DragDropInfo().Source == &source;
    };
    bool accept = false;
    // At x 40, y 20 the drop cell is column (40 − 2) / 17 + 1 = 3 and line (20 − 2) / 17 + 1 = 2,
    // rounding down.
    band->DragOver(&source, 40, 20, 2, accept);
    EXPECT_TRUE(accept);
    band->DragDrop(&source, 40, 20);
    // The new panel is placed at the cell of the preceding DragDrop.
    TGRCustomReportPanel* dropped = TGRBand::CreateDroppedPanel(band, &TGRQueryColumnPanel::staticMetaObject);
    EXPECT_EQ(band->GetCellPos(dropped), QPoint(3, 2));
    EXPECT_EQ(codes, QList<int>({1430, 1429}));
    // Without a master nothing is accepted.
    TGRBand loose;
    loose.DragOver(&source, 1, 1, 2, accept);
    EXPECT_FALSE(accept);

    QList<int> panelCodes;
    // Code 1385 carries the pressed key and modifiers in the panel's KeyDownInfo.
    m_page.OnPanelChange = [&](TGRCustomReportPanel* panel, int code) {
        if (code == 1385)
            panelCodes << panel->KeyDownInfo().Key << int(panel->KeyDownInfo().Shift);
    };
    dropped->KeyDown(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(panelCodes, QList<int>({Qt::Key_C, int(Qt::ControlModifier)}));
}

TEST_F(DesenhoTest, GradeDaPaginaPassaAsBandas)
{
    A4(m_page);
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkSummary);
    m_page.SetPixelsPerCol(10);
    m_page.SetShowDots(true);
    // Grid, dot and color settings made on the page after the band exists reach the band once the
    // posted events run.
    m_page.SetDotColor(255);
    m_page.SetBandSummaryColor(32768);
    Pump();
    EXPECT_EQ(band->PixelsPerCol(), 10);
    EXPECT_TRUE(band->ShowDots());
    EXPECT_EQ(band->DotColor(), 255);
    EXPECT_EQ(band->Color(), 32768);
    EXPECT_EQ(band->ColPos(), 1);
    // The band spans the print area's columns at the 11-pixel pitch, less the final 1-pixel gap.
    EXPECT_EQ(band->width(), m_page.PrintArea().GetValue(TGRPrintArea::paCols) * 11 - 1);
}

TEST_F(DesenhoTest, LayoutComTamanhosAbsurdosFicaNosLimites)
{
    A4(m_page);
    MontaLayout(m_page);
    Pump();
    QString text = m_page.SaveToText();
    // Every saved two-line Lines value and every 10-cell X_Size is replaced. The checks then
    // require the header's lines to stay within kMaxCells and its first object's width within the
    // band's columns.
    text.replace(QStringLiteral("<Lines ValueType=\"Integer\" Value=\"2\""),
                 QStringLiteral("<Lines ValueType=\"Integer\" Value=\"2000000000\""));
    text.replace(QStringLiteral("<X_Size ValueType=\"Integer\" Value=\"10\""),
                 QStringLiteral("<X_Size ValueType=\"Integer\" Value=\"999999999\""));
    TGRQueryMasterBand other;
    A4(other);
    other.LoadFromText(text);
    Pump();
    TGRBand* header = other.FindBandByKind(TGRBand::bkPageHeader);
    ASSERT_NE(header, nullptr);
    EXPECT_LE(header->Lines(), TGRCustomBand::kMaxCells);
    EXPECT_LE(header->GetCellSize(header->GetPanel(0)).x(), header->Cols());
}

TEST_F(DesenhoTest, CliqueNoTextoDoObjetoSelecionaOObjeto)
{
    QWidget host;
    host.resize(900, 300);
    // The page is the fixture's: it leaves the host before the host goes.
    struct TUnparent {
        TGRMasterBand& page;
        ~TUnparent() { page.SetParentWidget(nullptr); }
    } unparent{m_page};
    m_page.SetParentWidget(&host);
    m_page.SetBounds(50, 40, 795, 1124);
    A4(m_page);
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    band->SetLines(2);
    TGRCustomReportPanel* label = TGRBand::CreatePanel(band, &TGRReportLabelPanel::staticMetaObject, 3, 1);
    label->SetText(QStringLiteral("Cliente"));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    Pump();
    QWidget* inner = label->InnerControl();
    const QPoint at = inner->mapTo(&host, QPoint(5, 5));
    // At that point childAt gives the label rather than its inner control, so a click on the text
    // reaches the label.
    EXPECT_EQ(host.childAt(at), label);
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, at);
    Pump();
    // The click activates the label, and the page's frame has the host as its parent.
    EXPECT_EQ(m_page.ActivePanel(), label);
    EXPECT_EQ(m_page.Frame()->parentWidget(), &host);
    TGRCustomReportPanel* opened = nullptr;
    // A double-click passes the label to OnDblClick.
    label->OnDblClick = [&opened](TGRCustomReportPanel* panel) { opened = panel; };
    QTest::mouseDClick(host.windowHandle(), Qt::LeftButton, {}, at);
    Pump();
    EXPECT_EQ(opened, label);
}

TEST_F(DesenhoTest, ObjetosDeMesmoIDNaoSeFundemAoGravar)
{
    A4(m_page);
    TGRBand* band = m_page.AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail);
    TGRCustomReportPanel* first = TGRBand::CreatePanel(band, &TGRReportLabelPanel::staticMetaObject, 1, 1);
    first->SetText(QStringLiteral("Primeiro"));
    TGRCustomReportPanel* second = TGRBand::CreatePanel(band, &TGRReportLabelPanel::staticMetaObject, 12, 1);
    second->SetText(QStringLiteral("Segundo"));
    QString text = m_page.SaveToText();
    // Gives the second object the first object's ID in the saved text.
    text.replace(QStringLiteral("<Object_ID ValueType=\"String\" Value=\"") + second->GetObjectID(),
                 QStringLiteral("<Object_ID ValueType=\"String\" Value=\"") + first->GetObjectID());
    TGRQueryMasterBand other;
    A4(other);
    other.LoadFromText(text);
    Pump();
    // Both objects load despite the shared ID. A second save and load still keeps them apart, with
    // their own texts in creation order.
    ASSERT_EQ(other.Objects()->Count(), 2);
    TGRQueryMasterBand third;
    A4(third);
    third.LoadFromText(other.SaveToText());
    Pump();
    ASSERT_EQ(third.Objects()->Count(), 2);
    EXPECT_EQ(third.Objects()->Item(0)->Text(), QStringLiteral("Primeiro"));
    EXPECT_EQ(third.Objects()->Item(1)->Text(), QStringLiteral("Segundo"));
}

} // namespace
