// The character-grid layout editor, offscreen: the grid's geometry and
// snapping, the rulers, insertion by a click on a cell, the properties dialog
// and the layout's XML.
#include "fralayout.h"

#include "frmlabelprop.h"
#include "frmmacrosel.h"
#include "grreportconfigpanel.h"
#include "grrulepanel.h"

#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `answer` on the modal dialog the next call opens, from inside its loop.
void WhenModal(std::function<void(QWidget*)> answer)
{
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            QTimer::singleShot(5000, dialog, [dialog] {
                ADD_FAILURE() << "dialog left open";
                dialog->reject();
            });
        answer(modal);
    });
}

TGRReportLabelPnl* Texto(TfraLayout& frame, int index)
{
    return qobject_cast<TGRReportLabelPnl*>(frame.Objetos().value(index));
}

QPoint Celula(const TfraLayout& frame, const TGRCustomReportPnl* panel)
{
    int col = 0;
    int line = 0;
    frame.Dock->GetCellPos(panel, col, line);
    return {col, line};
}

QSize Tamanho(const TfraLayout& frame, const TGRCustomReportPnl* panel)
{
    int cols = 0;
    int lines = 0;
    frame.Dock->GetCellSize(panel, cols, lines);
    return {cols, lines};
}

// The frame as the cheque layout screen shows it: 20 lines of 61 columns,
// cells of 10 × 16 pixels.
class FraLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.resize(900, 600);
        frame.show();
    }

    TfraLayout frame;
};

TEST_F(FraLayout, PageGeometryAndCellConversions)
{
    TGRReportDockPanel* dock = frame.Dock;
    EXPECT_EQ(dock->PixelsPerCol(), 10);
    EXPECT_EQ(dock->PixelsPerLine(), 16);
    EXPECT_EQ(dock->Lines(), 20);
    EXPECT_EQ(dock->Cols(), 61);
    EXPECT_EQ(dock->size(), QSize(673, 342));

    struct Case {
        int col, line;
        QPoint origin;
    };
    const Case cases[] = {{1, 1, {2, 2}}, {5, 3, {46, 36}}, {61, 20, {662, 325}}};
    for (const Case& c : cases) {
        int x = 0;
        int y = 0;
        dock->CellOrigin(c.col, c.line, x, y);
        EXPECT_EQ(QPoint(x, y), c.origin) << c.col << "," << c.line;
        int col = 0;
        int line = 0;
        dock->CellAt(x, y, col, line);
        EXPECT_EQ(QPoint(col, line), QPoint(c.col, c.line));
    }

    TGRCustomReportPnl* panel = frame.Objetos().value(frame.AdicionaTexto(QStringLiteral("X")));
    ASSERT_NE(panel, nullptr);
    dock->SetCellSize(panel, 10, 1);
    dock->SetCellPos(panel, 5, 3);
    EXPECT_EQ(panel->geometry(), QRect(46, 36, 109, 16));
    EXPECT_EQ(Celula(frame, panel), QPoint(5, 3));
    EXPECT_EQ(Tamanho(frame, panel), QSize(10, 1));
    dock->SetCellSize(panel, 2, 3);
    EXPECT_EQ(panel->size(), QSize(21, 50));
    EXPECT_EQ(panel->CellCount(), 6);
}

TEST_F(FraLayout, SnappingToCellBoundaries)
{
    TGRReportDockPanel* dock = frame.Dock;
    struct Case {
        int p, cellSize, count, snapped;
    };
    const Case cases[] = {
        {0, 10, 61, 1},    {1, 10, 61, 1},   {45, 10, 61, 45}, {49, 10, 61, 45},
        {50, 10, 61, 56},  {36, 16, 20, 35}, {44, 16, 20, 52},
        // Past the last column's boundary nothing rounds up any further.
        {678, 10, 61, 672}, {678, 10, 62, 683},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dock->SnapToGrid(c.p, c.cellSize, c.count), c.snapped) << c.p << " / " << c.cellSize;

    TGRCustomReportPnl* panel = frame.Objetos().value(frame.AdicionaTexto(QStringLiteral("ABCDEFGHIJ"), 3, 5));
    ASSERT_NE(panel, nullptr);
    // Released with its left edge at 49 it goes back to column 5, at 50 on to 6.
    const struct {
        int left;
        int expected;
    } releases[] = {{49, 46}, {50, 57}, {46, 46}};
    for (const auto& r : releases) {
        panel->move(r.left, 36);
        frame.PM->NotifyPanelChange(panel, ceMove);
        EXPECT_EQ(panel->x(), r.expected) << r.left;
    }
    // A right edge dragged past the grid stops at the last column.
    dock->SetCellSize(panel, 5, 1);
    dock->SetCellPos(panel, 55, 3);
    panel->resize(panel->width() + 40, panel->height());
    frame.PM->NotifyPanelChange(panel, ceResize);
    EXPECT_EQ(Celula(frame, panel), QPoint(55, 3));
    EXPECT_EQ(Tamanho(frame, panel), QSize(7, 1));
    // And a move past it keeps the whole object on the page.
    panel->move(700, 400);
    frame.PM->NotifyPanelChange(panel, ceMove);
    EXPECT_EQ(Celula(frame, panel), QPoint(55, 20));
}

TEST_F(FraLayout, CellSizesAndGridFollowEachOther)
{
    TGRReportDockPanel* dock = frame.Dock;
    dock->SetPixelsPerCol(2);
    dock->SetPixelsPerLine(2);
    EXPECT_EQ(dock->PixelsPerCol(), 10);
    EXPECT_EQ(dock->PixelsPerLine(), 16);
    EXPECT_EQ(dock->size(), QSize(673, 342));
    // Wider cells on the same page: fewer columns, the page as it was.
    dock->SetPixelsPerCol(60);
    EXPECT_EQ(dock->Cols(), 11);
    EXPECT_EQ(dock->Lines(), 20);
    EXPECT_EQ(dock->size(), QSize(673, 342));
    dock->SetPixelsPerCol(10);
    dock->SetCols(61);
    // Lines per inch give the line height on the screen's pixels per inch.
    const int dpi = TGRReportDockPanel::ScreenPixelsPerInch();
    dock->SetLinesPerInch(8);
    EXPECT_EQ(dock->PixelsPerLine(), dpi / 8);
    EXPECT_EQ(dock->Lines(), 342 / (dpi / 8 + 1));
    dock->SetPixelsPerLine(dpi - 1);
    EXPECT_EQ(dock->LinesPerInch(), 0);
    // A grid asked for by hand stays within bounds.
    dock->SetLines(0);
    EXPECT_EQ(dock->Lines(), 1);
    dock->SetCols(100000);
    EXPECT_EQ(dock->Cols(), TGRReportDockPanel::MaxCells);
}

TEST_F(FraLayout, RulersFrameAndDots)
{
    TGRReportDockPanel* dock = frame.Dock;
    TGRRulePanel* vertical = dock->VerticalRule();
    TGRRulePanel* horizontal = dock->HorizontalRule();
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(vertical->Orientation(), TGRRuleOrientation::rhVertical);
    EXPECT_EQ(vertical->geometry(), QRect(dock->x() - 40, dock->y(), 40, 342));
    EXPECT_EQ(vertical->Space(), 17);
    EXPECT_EQ(horizontal->geometry(), QRect(dock->x(), dock->y() - 35, 673, 35));
    EXPECT_EQ(horizontal->Space(), 11);
    EXPECT_EQ(horizontal->SpaceColor(), 0x808080);
    EXPECT_EQ(horizontal->IntervalColor(), 0x0000FF);
    ASSERT_NE(dock->Frame(), nullptr);
    EXPECT_EQ(dock->Frame()->geometry(), QRect(dock->x() - 41, dock->y() - 36, 673 + 42, 342 + 37));
    // The rulers follow the grid.
    dock->SetLines(10);
    EXPECT_EQ(vertical->height(), 10 * 17 + 2);
    dock->SetRules(rpHorizontal);
    EXPECT_EQ(dock->VerticalRule(), nullptr);
    EXPECT_NE(dock->HorizontalRule(), nullptr);
    dock->SetRules(rpNone);
    EXPECT_EQ(dock->HorizontalRule(), nullptr);

    // One dot just before the first pixel of every cell.
    const QImage page = dock->grab().toImage();
    EXPECT_EQ(page.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(12, 18), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(6, 1), QColor(Qt::white));
}

TEST_F(FraLayout, ClickOnACellInsertsALabelThereAndEditsIt)
{
    frame.tnAddLabel->click();
    EXPECT_EQ(frame.Dock->DockMode(), dmInsert);
    EXPECT_TRUE(frame.Dock->InsertMark()->isVisible());
    EXPECT_FALSE(frame.tnMouse->isChecked());
    frame.Dock->OverAt(QPoint(50, 40));
    EXPECT_EQ(frame.lblPosicao->text(), QString::fromUtf8("Posição do Mouse: 3, 5"));
    EXPECT_EQ(frame.Dock->InsertMark()->geometry(), QRect(45, 35, 11, 17));

    WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmLabelProp*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Propriedades"));
        EXPECT_TRUE(form->edTexto->isEnabled());
        EXPECT_EQ(form->Capacity(), 10);
        form->edTexto->setText(QStringLiteral("NOME"));
        form->cmbAlign->setCurrentIndex(1);
        form->btnOK->click();
    });
    QTest::mouseClick(frame.Dock, Qt::LeftButton, {}, QPoint(50, 40));

    ASSERT_EQ(frame.Objetos().size(), 1);
    TGRReportLabelPnl* label = Texto(frame, 0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pos(), QPoint(46, 36));
    EXPECT_EQ(Tamanho(frame, label), QSize(10, 1));
    EXPECT_EQ(label->Text(), QStringLiteral("NOME"));
    EXPECT_EQ(label->Alignment(), 1);
    EXPECT_FALSE(label->IsMacro());
    EXPECT_EQ(frame.PM->ActivePanel(), label);
    EXPECT_EQ(frame.Dock->DockMode(), dmEdit);
    EXPECT_FALSE(frame.Dock->InsertMark()->isVisible());
    EXPECT_TRUE(frame.tnMouse->isChecked());
    EXPECT_TRUE(frame.tnProp->isEnabled());
    EXPECT_TRUE(frame.tnDel->isEnabled());
    EXPECT_EQ(frame.lblSelecao->text(), QString::fromUtf8("Objeto selecionado:   Posição: 3, 5  Tamanho: 1x10"));
    EXPECT_EQ(label->Label()->font().pointSize(), 13);

    // Deleting the selected object leaves nothing selected.
    frame.tnDel->click();
    EXPECT_TRUE(frame.Objetos().isEmpty());
    EXPECT_EQ(frame.PM->ActivePanel(), nullptr);
    EXPECT_FALSE(frame.tnProp->isEnabled());
    EXPECT_FALSE(frame.tnDel->isEnabled());
    EXPECT_TRUE(frame.lblSelecao->text().isEmpty());
}

TEST_F(FraLayout, MacroInsertionTakesTheChosenMacroOrNothing)
{
    frame.SetMacros({QStringLiteral("Valor"), QStringLiteral("Favorecido")});
    struct Case {
        const char* choice; // nil: cancelled
        int objects;
    };
    const Case cases[] = {{"Favorecido", 1}, {nullptr, 1}, {"", 1}};
    for (const Case& c : cases) {
        frame.tnAddMacro->click();
        EXPECT_EQ(frame.Dock->DockMode(), dmInsert);
        WhenModal([&c](QWidget* modal) {
            auto* form = qobject_cast<TFrmMacroSel*>(modal);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Selecione um macro"));
            ASSERT_EQ(form->lvMacros->topLevelItemCount(), 2);
            if (!c.choice) {
                form->btnCancelar->click();
                return;
            }
            for (int i = 0; i < form->lvMacros->topLevelItemCount(); ++i)
                if (form->lvMacros->topLevelItem(i)->text(0) == QLatin1String(c.choice))
                    form->lvMacros->setCurrentItem(form->lvMacros->topLevelItem(i));
            // OK with nothing selected chooses nothing.
            form->btnOK->click();
        });
        QTest::mouseClick(frame.Dock, Qt::LeftButton, {}, QPoint(200, 100));
        EXPECT_EQ(frame.Objetos().size(), c.objects) << (c.choice ? c.choice : "cancelado");
        EXPECT_EQ(frame.Dock->DockMode(), dmEdit);
        EXPECT_TRUE(frame.tnMouse->isChecked());
    }
    TGRReportLabelPnl* macro = Texto(frame, 0);
    ASSERT_NE(macro, nullptr);
    EXPECT_TRUE(macro->IsMacro());
    EXPECT_EQ(macro->Text(), QStringLiteral("[Favorecido]"));
    EXPECT_EQ(Celula(frame, macro), QPoint(19, 6));
    EXPECT_FALSE(frame.MacroFlag());
}

TEST_F(FraLayout, CancelledInsertionLeavesNothing)
{
    frame.tnAddLabel->click();
    frame.tnMouse->click();
    EXPECT_EQ(frame.Dock->DockMode(), dmEdit);
    EXPECT_FALSE(frame.Dock->InsertMark()->isVisible());
    QTest::mouseClick(frame.Dock, Qt::LeftButton, {}, QPoint(50, 40));
    EXPECT_TRUE(frame.Objetos().isEmpty());

    // Switching from a label to a macro cancels the first insertion.
    std::vector<TGRDockMode> modes;
    frame.Dock->OnDockModeChanged = [&modes](TGRDockMode mode) { modes.push_back(mode); };
    frame.Dock->BeginInsert(&TGRReportLabelPnl::staticMetaObject);
    frame.Dock->BeginInsert(&TGRReportLabelPnl::staticMetaObject);
    frame.Dock->CancelInsert();
    EXPECT_EQ(modes, (std::vector<TGRDockMode>{dmInsert, dmCancel, dmInsert, dmCancel, dmEdit}));
    // Only text objects exist; another class inserts nothing.
    frame.Dock->BeginInsert(&QWidget::staticMetaObject);
    frame.Dock->PressAt(QPoint(50, 40));
    EXPECT_TRUE(frame.Objetos().isEmpty());
    EXPECT_EQ(frame.Dock->DockMode(), dmEdit);
}

TEST_F(FraLayout, DragMovesAndResizesByWholeCells)
{
    TGRCustomReportPnl* panel = frame.Objetos().value(frame.AdicionaTexto(QStringLiteral("ABCDEFGHIJ"), 3, 5));
    ASSERT_NE(panel, nullptr);
    // A press inside moves; the release snaps to the nearest cell.
    EXPECT_EQ(panel->ZoneAt(QPoint(5, 5)), TGRCustomReportPnl::emMove);
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(panel->EditMode(), TGRCustomReportPnl::emMove);
    QTest::mouseMove(panel, QPoint(5 + 23, 5 + 15));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(panel->EditMode(), TGRCustomReportPnl::emNone);
    EXPECT_EQ(Celula(frame, panel), QPoint(7, 4));
    // Its right edge widens it.
    EXPECT_EQ(panel->ZoneAt(QPoint(panel->width() - 2, 5)), TGRCustomReportPnl::emWidth);
    EXPECT_EQ(panel->ZoneAt(QPoint(5, panel->height() - 2)), TGRCustomReportPnl::emHeight);
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(panel->width() - 1, 5));
    QTest::mouseMove(panel, QPoint(panel->width() + 30, 5));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(panel->width() - 1, 5));
    EXPECT_EQ(Tamanho(frame, panel), QSize(13, 1));
    EXPECT_EQ(Celula(frame, panel), QPoint(7, 4));
    panel->SetAllowMove(false);
    EXPECT_EQ(panel->ZoneAt(QPoint(5, 5)), TGRCustomReportPnl::emNone);
}

TEST_F(FraLayout, PropertiesHoldNoMoreThanTheCells)
{
    TGRReportLabelPnl* label = Texto(frame, frame.AdicionaTexto(QStringLiteral("AB"), 2, 2));
    ASSERT_NE(label, nullptr);
    frame.Dock->SetCellSize(label, 2, 3);
    {
        TfrmLabelProp form;
        form.SetPanel(label);
        EXPECT_EQ(form.Capacity(), 6);
        form.show();
        form.edTexto->end(false);
        QTest::keyClicks(form.edTexto, QStringLiteral("CDEFGHIJ"));
        EXPECT_EQ(form.edTexto->text(), QStringLiteral("ABCDEF"));
        // At the capacity a backspace still works.
        QTest::keyClick(form.edTexto, Qt::Key_Backspace);
        EXPECT_EQ(form.edTexto->text(), QStringLiteral("ABCDE"));
        form.edTexto->setText(QStringLiteral("0123456789"));
        EXPECT_EQ(form.edTexto->text(), QStringLiteral("012345"));
        form.cmbAlign->setCurrentIndex(2);
        form.btnCancelar->click();
    }
    EXPECT_EQ(label->Text(), QStringLiteral("AB"));
    EXPECT_EQ(label->Alignment(), 0);
    {
        // A text longer than a shrunk object is cut when the dialog opens.
        label->SetText(QStringLiteral("MUITO LONGO"));
        TfrmLabelProp form;
        form.SetPanel(label);
        EXPECT_EQ(form.edTexto->text(), QStringLiteral("MUITO "));
        form.cmbAlign->setCurrentIndex(2);
        form.btnOK->click();
    }
    EXPECT_EQ(label->Text(), QStringLiteral("MUITO "));
    EXPECT_EQ(label->Alignment(), 2);

    TGRReportLabelPnl* macro = Texto(frame, frame.AdicionaMacro(QStringLiteral("Extenso1aLinha"), 5, 1));
    ASSERT_NE(macro, nullptr);
    frame.Dock->SetCellSize(macro, 2, 1);
    TfrmLabelProp form;
    form.SetPanel(macro);
    EXPECT_FALSE(form.edTexto->isEnabled());
    EXPECT_EQ(form.edTexto->text(), QStringLiteral("[Extenso1aLinha]"));
    form.btnOK->click();
    EXPECT_EQ(macro->Text(), QStringLiteral("[Extenso1aLinha]"));
}

// A layout as the editor writes it, with entries of a host of its own.
const char* const kDocumento = R"(<ROOT>
  <Page>
    <Size>
      <Width ValueType="Integer" Value="673"/>
      <Height ValueType="Integer" Value="172"/>
    </Size>
    <Grid>
      <Lines ValueType="Integer" Value="10"/>
      <Column ValueType="Integer" Value="61"/>
      <PixelsPerLine ValueType="Integer" Value="16"/>
      <PixelsPerCol ValueType="Integer" Value="10"/>
    </Grid>
  </Page>
  <Objects>
    <Count ValueType="Integer" Value="2"/>
    <Object0>
      <Class ValueType="String" Value="TGRReportLabelPnl"/>
      <Position><Line ValueType="Integer" Value="2"/><Column ValueType="Integer" Value="4"/></Position>
      <Size><Lines ValueType="Integer" Value="1"/><Columns ValueType="Integer" Value="7"/></Size>
      <Color ValueType="String" Value="clBtnFace"/>
      <IsMacro ValueType="Boolean" Value="0"/>
      <Text ValueType="String" Value="PAGUE"/>
      <Alignment ValueType="Integer" Value="2"/>
    </Object0>
    <Object1>
      <Class ValueType="String" Value="TGRReportLabelPnl"/>
      <Position><Line ValueType="Integer" Value="3"/><Column ValueType="Integer" Value="50"/></Position>
      <Size><Lines ValueType="Integer" Value="1"/><Columns ValueType="Integer" Value="12"/></Size>
      <AllowMove ValueType="Boolean" Value="0"/>
      <IsMacro ValueType="Boolean" Value="-1"/>
      <Text ValueType="String" Value="[Valor]"/>
    </Object1>
    <Object2>
      <Class ValueType="String" Value="TGRReportLabelPnl"/>
      <IsMacro ValueType="Boolean" Value="-1"/>
      <Text ValueType="String" Value="[Favorecido]"/>
    </Object2>
    <Object3>
      <Class ValueType="String" Value="TOutroPnl"/>
    </Object3>
  </Objects>
  <TypePrinter ValueType="String" Value="M"/>
</ROOT>)";

TEST_F(FraLayout, LoadsByTheCountAndSavesWithoutStaleEntries)
{
    frame.SetXML(QString::fromUtf8(kDocumento));
    EXPECT_EQ(frame.Lines(), 10);
    EXPECT_EQ(frame.Cols(), 61);
    ASSERT_EQ(frame.Objetos().size(), 2);
    TGRReportLabelPnl* pague = Texto(frame, 0);
    TGRReportLabelPnl* valor = Texto(frame, 1);
    EXPECT_EQ(Celula(frame, pague), QPoint(4, 2));
    EXPECT_EQ(Tamanho(frame, pague), QSize(7, 1));
    EXPECT_EQ(pague->Alignment(), 2);
    EXPECT_EQ(pague->Color(), qint32(0xFF00000F));
    EXPECT_TRUE(pague->AllowMove());
    EXPECT_EQ(Celula(frame, valor), QPoint(50, 3));
    EXPECT_EQ(Tamanho(frame, valor), QSize(12, 1));
    EXPECT_TRUE(valor->IsMacro());
    EXPECT_FALSE(valor->AllowMove());

    delete pague;
    QString texto;
    frame.GetXML(texto);
    TGRXMLReader salvo;
    salvo.SetActive(true);
    salvo.SetXMLText(texto);
    const auto valorDe = [&salvo](const char* caminho) {
        TGRXMLProp* prop = salvo.FindProp(QString::fromLatin1(caminho));
        return prop ? prop->Value() : QStringLiteral("<nada>");
    };
    EXPECT_EQ(valorDe("Objects.Count"), QStringLiteral("1"));
    EXPECT_EQ(valorDe("Objects.Object0.Text"), QStringLiteral("[Valor]"));
    EXPECT_EQ(valorDe("Objects.Object0.Class"), QStringLiteral("TGRReportLabelPnl"));
    EXPECT_EQ(valorDe("Objects.Object0.Position.Line"), QStringLiteral("3"));
    EXPECT_EQ(valorDe("Objects.Object0.Position.Column"), QStringLiteral("50"));
    EXPECT_EQ(valorDe("Objects.Object0.Size.Columns"), QStringLiteral("12"));
    EXPECT_EQ(valorDe("Objects.Object0.IsMacro"), QStringLiteral("-1"));
    EXPECT_EQ(valorDe("Objects.Object0.AllowMove"), QStringLiteral("0"));
    EXPECT_EQ(valorDe("Objects.Object0.Enabled"), QStringLiteral("-1"));
    EXPECT_EQ(valorDe("Objects.Object0.Color"), QStringLiteral("clWhite"));
    EXPECT_EQ(valorDe("Objects.Object0.Alignment"), QStringLiteral("0"));
    EXPECT_EQ(valorDe("Objects.Object1.Text"), QStringLiteral("<nada>"));
    EXPECT_EQ(valorDe("Objects.Object2.Text"), QStringLiteral("<nada>"));
    EXPECT_EQ(valorDe("Page.Size.Width"), QStringLiteral("673"));
    EXPECT_EQ(valorDe("Page.Size.Height"), QStringLiteral("172"));
    EXPECT_EQ(valorDe("Page.Grid.Lines"), QStringLiteral("10"));
    EXPECT_EQ(valorDe("Page.Grid.LinesPerInch"), QString::number(frame.Dock->LinesPerInch()));
    EXPECT_EQ(valorDe("TypePrinter"), QStringLiteral("M"));
    EXPECT_EQ(salvo.FindProp(QStringLiteral("Objects"))->Children()->Count(), 2);
}

TEST_F(FraLayout, HostileDocumentsLoadWithinTheGrid)
{
    struct Case {
        const char* nome;
        const char* xml;
        int lines, cols, objects;
    };
    const Case cases[] = {
        {"vazio", "", 60, 80, 0},
        {"contagem enorme",
         "<ROOT><Objects><Count ValueType=\"Integer\" Value=\"2000000000\"/><Object0><Text ValueType=\"String\" "
         "Value=\"A\"/></Object0></Objects></ROOT>",
         60, 80, 1},
        {"contagem negativa",
         "<ROOT><Objects><Count ValueType=\"Integer\" Value=\"-3\"/><Object0/></Objects></ROOT>", 60, 80, 0},
        {"grade absurda",
         "<ROOT><Page><Grid><Lines ValueType=\"Integer\" Value=\"99999999\"/><Column ValueType=\"Integer\" "
         "Value=\"-5\"/></Grid></Page></ROOT>",
         TGRReportDockPanel::MaxCells, 1, 0},
        {"objeto fora da grade",
         "<ROOT><Page><Grid><Lines ValueType=\"Integer\" Value=\"19\"/><Column ValueType=\"Integer\" "
         "Value=\"80\"/></Grid></Page><Objects><Count ValueType=\"Integer\" Value=\"1\"/><Object0><Position><Line "
         "ValueType=\"Integer\" Value=\"500\"/><Column ValueType=\"Integer\" Value=\"75\"/></Position><Size><Columns "
         "ValueType=\"Integer\" Value=\"6\"/></Size></Object0></Objects></ROOT>",
         19, 80, 1},
    };
    for (const Case& c : cases) {
        frame.SetXML(QString::fromUtf8(c.xml));
        EXPECT_EQ(frame.Lines(), c.lines) << c.nome;
        EXPECT_EQ(frame.Cols(), c.cols) << c.nome;
        EXPECT_EQ(frame.Objetos().size(), c.objects) << c.nome;
    }
    TGRCustomReportPnl* fora = frame.Objetos().value(0);
    ASSERT_NE(fora, nullptr);
    EXPECT_EQ(Celula(frame, fora), QPoint(75, 19));
    EXPECT_EQ(Tamanho(frame, fora), QSize(6, 1));

    // A text that does not parse leaves the layout as it was.
    EXPECT_ANY_THROW(frame.SetXML(QStringLiteral("<ROOT><Objects>")));
    EXPECT_EQ(frame.Objetos().size(), 1);
    EXPECT_EQ(frame.Lines(), 19);
}

TEST(GRReportPanelManager, CreatePanelNeedsAPage)
{
    TGRReportPanelManager manager;
    EXPECT_ANY_THROW(manager.CreatePanel(&TGRReportLabelPnl::staticMetaObject));
    TGRReportDockPanel dock;
    manager.SetPanelDock(&dock);
    EXPECT_EQ(dock.PanelManager(), &manager);
    EXPECT_EQ(manager.CreatePanel(&QWidget::staticMetaObject), nullptr);
    std::vector<TGRPanelChangeEvent> events;
    manager.OnPanelChange = [&events](TGRCustomReportPnl*, TGRPanelChangeEvent e) { events.push_back(e); };
    TGRCustomReportPnl* panel = manager.CreatePanel(&TGRReportLabelPnl::staticMetaObject);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), &dock);
    EXPECT_EQ(events.front(), ceRegistered);
    // A new object starts at the first cell, ten columns by one line.
    EXPECT_EQ(panel->geometry(), QRect(2, 2, 10 * 11 - 1, dock.PixelsPerLine()));
    std::vector<TGRActiveChangeEvent> active;
    manager.OnActiveChange = [&active](TGRCustomReportPnl*, TGRActiveChangeEvent e) { active.push_back(e); };
    manager.SetActivePanel(panel);
    events.clear();
    delete panel;
    EXPECT_EQ(events, std::vector<TGRPanelChangeEvent>{ceRemoved});
    EXPECT_EQ(active, (std::vector<TGRActiveChangeEvent>{acGetFocus, acOutFocus}));
    EXPECT_TRUE(manager.Panels().isEmpty());
    EXPECT_EQ(manager.ActivePanel(), nullptr);
}

} // namespace
