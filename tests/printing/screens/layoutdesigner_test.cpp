// The layout designer offscreen: the geometry of cells and pixels, what a
// click selects, and the layout editor's tree, property sheet and pop-up
// menu, working on a copy that reaches the layout only on OK.
#include "canvasdecorator.h"
#include "dataloadersdao.h"
#include "datasetgroup.h"
#include "frmlayoutedit.h"
#include "frmnewband.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "layoutdecorator.h"
#include "layoutdesignerhooks.h"
#include "layoutdock.h"
#include "rectutils.h"
#include "testdatabase.h"
#include "textpainter.h"
#include "tracerview.h"
#include "xmllayout.h"

#include <QComboBox>
#include <QImage>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return QStringLiteral("<sem erro>");
}

// ------------------------------------------------------------------ geometry

TEST(LayoutGeometryTest, RectUtils)
{
    EXPECT_EQ(RectUtils::Multiply({1, 2, 3, 4}, {11, 17, 11, 17}), (TKxRect{11, 34, 33, 68}));
    EXPECT_EQ(RectUtils::Divide({21, 33, 22, 34}, {11, 17, 11, 17}), (TKxRect{1, 1, 2, 2}));
    const struct {
        QPoint point;
        bool inside;
    } cases[] = {{{2, 3}, true}, {{5, 7}, true}, {{2, 7}, true}, {{1, 3}, false},
                 {{6, 3}, false}, {{2, 2}, false}, {{5, 8}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(RectUtils::PtInRect(c.point, {2, 3, 5, 7}), c.inside) << c.point.x() << "," << c.point.y();
}

TEST(LayoutGeometryTest, CellsToPixelsAndBack)
{
    TGridDecorator grid;  // 10 x 16 pixels a cell, plus the grid line
    const struct {
        TKxRect cells;
        TKxRect pixels;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 11, 17}},
        {{2, 3, 4, 5}, {22, 51, 55, 102}},
        {{0, 0, 79, 65}, {0, 0, 880, 1122}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid.CellsToPixels(c.cells), c.pixels);
        EXPECT_EQ(grid.PixelsToCells(c.pixels), c.cells);
    }
    // A pixel belongs to the cell it lies in; the grid line after a cell still counts as that cell.
    const struct {
        QPoint pixel;
        QPoint cell;
    } points[] = {{{0, 0}, {0, 0}}, {{10, 16}, {0, 0}}, {{11, 17}, {1, 1}}, {{879, 1121}, {79, 65}}};
    for (const auto& p : points) {
        const TKxRect cells = grid.PixelsToCells({p.pixel.x(), p.pixel.y(), p.pixel.x() + 1, p.pixel.y() + 1});
        EXPECT_EQ(QPoint(cells.Left, cells.Top), p.cell) << p.pixel.x() << "," << p.pixel.y();
    }
}

TEST(LayoutGeometryTest, TextOffsetsFollowTheAlignmentsAndMayGoNegative)
{
    const TKxRect rect{0, 0, 110, 17};  // a label of 10 columns
    const struct {
        int horz, vert;
        QPoint offset;
    } cases[] = {{0, 0, {1, 1}}, {1, 1, {-45, 2}}, {2, 2, {-90, 4}}, {3, 0, {1, 1}}};
    for (const auto& c : cases)
        EXPECT_EQ(TTextPainter::Offset({200, 13}, rect, c.horz, c.vert), c.offset) << c.horz << "/" << c.vert;
    EXPECT_EQ(TTextPainter::Offset({7, 13}, rect, 1, 1), QPoint(51, 2));  // rounded toward zero
}

// A root of 80 x 66 with a label on it under a child band, and two
// overlapping labels inside the band.
class HitTestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dock.Layout()->SetBounds(0, 0, 80, 66);
        m_rootLabel = m_dock.Layout()->Objects()->AddLabel();
        m_rootLabel->SetBounds(5, 8, 10, 5);  // lines 8 to 12
        m_band = m_dock.Layout()->Bands()->AddBand();
        m_band->SetBounds(0, 10, 80, 10);  // lines 10 to 19
        m_first = m_band->Objects()->AddLabel();
        m_first->SetBounds(20, 2, 10, 1);
        m_second = m_band->Objects()->AddLabel();
        m_second->SetBounds(25, 2, 10, 1);
        m_dock.FitToLayout();
    }

    TLayoutDock m_dock;
    TLayoutLabel* m_rootLabel = nullptr;
    TLayoutBand* m_band = nullptr;
    TLayoutLabel* m_first = nullptr;
    TLayoutLabel* m_second = nullptr;
};

TEST_F(HitTestTest, ObjectUnderACell)
{
    const struct {
        QPoint cell;
        TLayoutArea* expected;
        const char* why;
    } cases[] = {
        {{80, 0}, nullptr, "right of the root"},
        {{0, 66}, nullptr, "below the root"},
        {{-1, 0}, nullptr, "left of the root"},
        {{6, 9}, m_rootLabel, "label of the root"},
        {{6, 11}, m_band, "child band over the root's label"},
        {{27, 12}, m_first, "first of overlapping siblings"},
        {{32, 12}, m_second, "only the second"},
        {{50, 30}, m_dock.Layout(), "empty cell of the root"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_dock.Painter()->HitTest(c.cell), c.expected) << c.why;
}

TEST_F(HitTestTest, DockTakesTheRootsPixelSize)
{
    EXPECT_EQ(m_dock.geometry(), QRect(0, 0, 881, 1123));
    m_dock.Layout()->SetBounds(0, 0, 10, 2);
    m_dock.FitToLayout();
    EXPECT_EQ(m_dock.geometry(), QRect(0, 0, 111, 35));
}

TEST_F(HitTestTest, EachKindOfAreaIsPaintedInItsColours)
{
    const QImage image = m_dock.grab().toImage();
    auto centre = [](int col, int line) { return QPoint(col * 11 + 5, line * 17 + 8); };
    EXPECT_EQ(image.pixelColor(centre(50, 30)), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(centre(50, 15)), m_dock.palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(image.pixelColor(centre(33, 12)), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(QPoint(0, 500)), QColor(0x00, 0x80, 0x00));  // the root's border
}

TEST_F(HitTestTest, ClickSelectsOnceAndTheSelectedObjectReportsNothing)
{
    QVector<QPair<TLayoutArea*, int>> reports;
    m_dock.OnSelectionChange = [&](TLayoutArea* area, int kind) { reports.append({area, kind}); };
    m_dock.show();
    const QPoint onFirst(21 * 11 + 3, 12 * 17 + 3);
    QTest::mouseClick(&m_dock, Qt::LeftButton, {}, onFirst);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], qMakePair(static_cast<TLayoutArea*>(m_first), 0));
    QTest::mouseClick(&m_dock, Qt::LeftButton, Qt::ControlModifier, onFirst);
    EXPECT_EQ(reports.size(), 1);
    // Another object: the first is unselected, then the other selected.
    QTest::mouseClick(&m_dock, Qt::RightButton, Qt::ControlModifier, QPoint(6 * 11 + 2, 8 * 17 + 2));
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[1], qMakePair(static_cast<TLayoutArea*>(m_first), 1));
    EXPECT_EQ(reports[2], qMakePair(static_cast<TLayoutArea*>(m_rootLabel), 0));
    EXPECT_EQ(m_dock.Selection()->Count(), 1);
}

// ------------------------------------------------------------------ editor

// A stored group with ITENS (two described fields) and CAB, and a layout on
// it: a band on ITENS with a field, a band without data set, a label on the root.
class LayoutEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDataSetGroup group;
        group.SetName("NF SAIDA (COMPLETO)");
        TDataSetSpecification* itens = group.AddDataSet("ITENS");
        itens->SQL = "SELECT 1 AS CODIGO FROM RDB$DATABASE";
        itens->Fields()->Add("CODIGO", "Código");
        itens->Fields()->Add("DESCRICAO", "Descrição");
        group.AddDataSet("CAB");
        TDataLoadersDAO::Grava(group);

        m_layout.SetBounds(0, 0, 80, 66);
        m_layout.DataSetGroup = "NF SAIDA (COMPLETO)";
        TLayoutBand* itensBand = m_layout.Bands()->AddBand();
        itensBand->SetBounds(0, 20, 80, 10);
        itensBand->SetDataSetName("ITENS");
        itensBand->Objects()->AddField()->SetText("CODIGO");
        m_layout.Bands()->AddBand()->SetBounds(0, 40, 80, 5);
        TLayoutLabel* label = m_layout.Objects()->AddLabel();
        label->SetBounds(2, 2, 20, 1);
        label->SetText("NOTA FISCAL");
        m_stored = m_layout.SaveToXML();

        m_editor = std::make_unique<TFrmLayoutXMLEditor>();
        m_editor->CreateForm();
        m_editor->Load(&m_layout);
        m_editor->show();
    }

    void TearDown() override
    {
        m_editor.reset();
        layoutdesigner::Hooks() = layoutdesigner::HooksPadrao();
    }

    QTreeWidgetItem* Root() const { return m_editor->TreeBand->topLevelItem(0); }
    int Row(const QString& name) const
    {
        for (int row = 0; row < m_editor->PropEditor->rowCount(); ++row) {
            if (m_editor->PropEditor->item(row, 0)->text() == name)
                return row;
        }
        return -1;
    }
    static QString Texts(QTreeWidgetItem* node)
    {
        QString text = node->text(0) + "#" + QString::number(node->data(0, TFrmLayoutXMLEditor::RoleImagem).toInt());
        if (node->childCount() == 0)
            return text;
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i)
            children << Texts(node->child(i));
        return text + "(" + children.join(",") + ")";
    }

    TKxTestDatabase m_db;
    TKxScriptedMessageSink m_sink;
    TXMLLayout m_layout;
    QString m_stored;
    std::unique_ptr<TFrmLayoutXMLEditor> m_editor;
};

TEST_F(LayoutEditorTest, TreeShowsTheBandsFirstThenTheObjectsWithTheirImages)
{
    ASSERT_EQ(m_editor->TreeBand->topLevelItemCount(), 1);
    EXPECT_EQ(Texts(Root()), "Layout#0(ITENS#1(CODIGO#3),#1,NOTA FISCAL#2)");
    EXPECT_EQ(m_editor->FindNode(m_editor->Copia()), Root());
    EXPECT_NE(m_editor->Copia(), &m_layout);
}

TEST_F(LayoutEditorTest, TypedPositionMovesTheObjectAtOnceOnTheDock)
{
    m_editor->TreeBand->setCurrentItem(Root()->child(2));
    TLayoutArea* label = m_editor->ObjetoAtual();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "NOTA FISCAL");
    const int row = Row("Posicao.Esquerda");
    ASSERT_GE(row, 0);
    const QPoint newEnd((5 + 19) * 11 + 5, 2 * 17 + 8);  // the label's last cell once moved
    EXPECT_NE(m_editor->Dock()->grab().toImage().pixelColor(newEnd), QColor(Qt::yellow));
    m_editor->PropEditor->item(row, 1)->setText("5");
    EXPECT_EQ(label->Left(), 5);
    EXPECT_EQ(m_editor->Dock()->grab().toImage().pixelColor(newEnd), QColor(Qt::yellow));
    EXPECT_EQ(m_layout.SaveToXML(), m_stored);  // the copy moved, not the layout
}

TEST_F(LayoutEditorTest, EditingAValueWritesItsTraceLinesAndTheViewerShowsThem)
{
    TKxTracer* tracer = GetTracer();
    tracer->Clear();
    tracer->Active = true;
    m_editor->TreeBand->setCurrentItem(Root()->child(2));
    tracer->Clear();
    m_editor->PropEditor->item(Row("Posicao.Esquerda"), 1)->setText("5");
    tracer->Active = false;
    const QStringList lines = tracer->Lines();
    const QStringList expected{"$ -> Setting property Posicao.Esquerda   LoadingProperties: 0", "$ ->    Seeking...",
                               "$ ->    Found value: 2", "$ -> Setting value 5",
                               "$ -> Writing properties :: Object TLayoutLabel Text: NOTA FISCAL"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    EXPECT_TRUE(lines.contains("$ -> LayoutObjectChanged proc"));
    EXPECT_TRUE(lines.contains("$ -> Updating node..."));
    EXPECT_TRUE(lines.contains("$ -> Node text: NOTA FISCAL"));

    int shown = 0;
    layoutdesigner::Hooks().ExecutaModal = [&](QDialog* dialog) {
        auto* view = qobject_cast<TTracerView*>(dialog);
        EXPECT_NE(view, nullptr);
        EXPECT_EQ(view->Memo->toPlainText(), lines.join('\n'));
        EXPECT_EQ(view->Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        ++shown;
        return int(QDialog::Accepted);
    };
    TTracerView::Execute();
    EXPECT_EQ(shown, 1);
    tracer->Clear();
}

TEST_F(LayoutEditorTest, BadValueIsRefusedAndTheSheetShowsTheObjectAgain)
{
    m_editor->TreeBand->setCurrentItem(Root()->child(2));
    const QString before = m_editor->Copia()->SaveToXML();
    const QString message =
        MessageOf([&] { m_editor->PropriedadeEditada(Row("Tamanho.Largura"), QStringLiteral("dez")); });
    EXPECT_TRUE(message.startsWith('-')) << message.toStdString();
    EXPECT_EQ(m_editor->Copia()->SaveToXML(), before);
    EXPECT_EQ(m_editor->PropEditor->item(Row("Tamanho.Largura"), 1)->text(), "20");
}

TEST_F(LayoutEditorTest, ChoosingADescriptionFromThePickListStoresTheFieldName)
{
    m_editor->TreeBand->setCurrentItem(Root()->child(0)->child(0));
    auto* list = qobject_cast<QComboBox*>(m_editor->PropEditor->cellWidget(Row("Campo"), 1));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), "Código");
    list->setCurrentText("Descrição");
    EXPECT_EQ(m_editor->ObjetoAtual()->Text(), "DESCRICAO");
    EXPECT_EQ(Root()->child(0)->child(0)->text(0), "DESCRICAO");
}

TEST_F(LayoutEditorTest, NewBandAsksForATableAndGetsIt)
{
    int asked = 0;
    layoutdesigner::Hooks().ExecutaModal = [&](QDialog* dialog) {
        auto* newBand = qobject_cast<TFrmNewBand*>(dialog);
        EXPECT_NE(newBand, nullptr);
        ++asked;
        EXPECT_EQ(newBand->cbTables->count(), 2);
        newBand->btnOkClick();  // nothing chosen: refused, still open
        EXPECT_EQ(m_sink.Last().Text, "Selecione a tabela.");
        EXPECT_EQ(newBand->result(), 0);
        newBand->cbTables->setCurrentText("CAB");
        newBand->btnOkClick();
        return newBand->result();
    };
    m_editor->TreeBand->setCurrentItem(Root()->child(0)->child(0));  // a field: its band is the target
    EXPECT_EQ(m_editor->ItensMenu(), (QStringList{"Excluir &objeto"}));
    m_editor->TreeBand->setCurrentItem(Root()->child(0));
    EXPECT_EQ(m_editor->ItensMenu(),
              (QStringList{"Inserir &banda...", "Inserir &label", "Inserir &campo", "-", "Excluir &objeto"}));
    m_editor->InserirBanda();
    EXPECT_EQ(asked, 1);
    TLayoutBand* itens = m_editor->Copia()->Bands()->GetBand(0);
    ASSERT_EQ(itens->Bands()->Count(), 1);
    EXPECT_EQ(itens->Bands()->GetBand(0)->DataSetName(), "CAB");
    EXPECT_EQ(Texts(Root()->child(0)), "ITENS#1(CODIGO#3,CAB#1)");
}

TEST_F(LayoutEditorTest, LabelAndFieldInsertedAndAFieldRefusedWithoutDataSet)
{
    m_editor->TreeBand->setCurrentItem(Root()->child(1));  // the band without data set
    m_editor->InserirLabel();
    EXPECT_EQ(Root()->child(1)->childCount(), 1);
    EXPECT_EQ(Root()->child(1)->child(0)->data(0, TFrmLayoutXMLEditor::RoleImagem).toInt(), 2);
    const QString message = MessageOf([&] { m_editor->InserirCampo(); });
    EXPECT_EQ(message, "-A banda deve ter uma tabela.");
    EXPECT_EQ(Root()->child(1)->childCount(), 1);
    EXPECT_EQ(m_editor->Copia()->Bands()->GetBand(1)->Objects()->Count(), 1);

    m_editor->TreeBand->setCurrentItem(Root()->child(0));
    m_editor->InserirCampo();
    EXPECT_EQ(Root()->child(0)->childCount(), 2);
    EXPECT_EQ(Root()->child(0)->child(1)->data(0, TFrmLayoutXMLEditor::RoleImagem).toInt(), 3);
}

TEST_F(LayoutEditorTest, DeletingAnObjectRemovesItsNodeAndTheRootStays)
{
    m_editor->TreeBand->setCurrentItem(Root());
    EXPECT_TRUE(MessageOf([&] { m_editor->ExcluirObjeto(); }).startsWith('-'));
    EXPECT_EQ(Root()->childCount(), 3);
    m_editor->TreeBand->setCurrentItem(Root()->child(0));
    m_editor->ExcluirObjeto();
    EXPECT_EQ(Texts(Root()), "Layout#0(#1,NOTA FISCAL#2)");
    EXPECT_EQ(m_editor->Copia()->Bands()->Count(), 1);
    EXPECT_EQ(m_editor->Dock()->Selection()->Count(), 0);
}

TEST_F(LayoutEditorTest, CancelLeavesTheLayoutAndOkWritesTheCopy)
{
    m_editor->TreeBand->setCurrentItem(Root()->child(2));
    m_editor->PropriedadeEditada(Row("Texto"), QStringLiteral("DANFE"));
    m_editor->btnCancelar->click();
    EXPECT_EQ(m_layout.SaveToXML(), m_stored);

    m_editor = std::make_unique<TFrmLayoutXMLEditor>();
    m_editor->CreateForm();
    m_editor->Load(&m_layout);
    m_editor->TreeBand->setCurrentItem(Root()->child(2));
    m_editor->PropriedadeEditada(Row("Texto"), QStringLiteral("DANFE"));
    m_editor->Ok();
    EXPECT_EQ(m_editor->result(), QDialog::Accepted);
    EXPECT_EQ(m_layout.Objects()->GetObject(0)->Text(), "DANFE");
    EXPECT_EQ(m_layout.SaveToXML(), m_editor->Copia()->SaveToXML());
}

} // namespace
