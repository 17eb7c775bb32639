#include "frasel.h"
#include "grfrasel.h"

#include "kxclientdataset.h"
#include "kxfield.h"

#include <QListWidget>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

std::string Std(const QString& s) { return s.toStdString(); }

// Four cells, out of caption order, with padded names and a second column.
void FillCells(TKxClientDataSet& data)
{
    TKxFieldDef key, nome, obs;
    key.Name = QStringLiteral("PK_CELULA");
    key.DataType = ftInteger;
    nome.Name = QStringLiteral("NOME");
    nome.DataType = ftString;
    nome.Size = 30;
    obs.Name = QStringLiteral("OBS");
    obs.DataType = ftString;
    obs.Size = 30;
    data.FieldDefs() = {key, nome, obs};
    data.CreateDataSet();
    const struct {
        int key;
        const char* nome;
        const char* obs;
    } rows[] = {{3, "VENDAS  ", " loja"}, {1, " COMPRAS", "matriz "}, {4, "Beta", ""}, {2, "ADMIN", "todos"}};
    for (const auto& r : rows) {
        data.Append();
        data.FieldByName(QStringLiteral("PK_CELULA"))->SetValue(r.key);
        data.FieldByName(QStringLiteral("NOME"))->SetValue(QString::fromUtf8(r.nome));
        data.FieldByName(QStringLiteral("OBS"))->SetValue(QString::fromUtf8(r.obs));
        data.Post();
    }
    data.MergeChangeLog();
    data.First();
}

// Clicks the state image (the check indicator) of a row, as the user does.
void ClickState(QAbstractItemView* view, const QRect& itemRect)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = itemRect;
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect check = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, check.center());
}

class GRFraSel : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillCells(data);
        frame.resize(300, 200);
        frame.Bind(&data, QStringLiteral("NOME"), QStringLiteral("OBS"), QStringLiteral("PK_CELULA"));
        frame.SetupColumns({}, -1, QStringLiteral("Células"), QStringLiteral("Observação"));
        frame.Load();
        frame.show();
    }
    QStringList Captions() const
    {
        QStringList list;
        for (int i = 0; i < frame.Count(); ++i)
            list << frame.Item(i)->text(0) + QLatin1Char('/') + frame.Item(i)->text(1) + QLatin1Char('/')
                        + frame.Chave(i) + QLatin1Char('/') + QString::number(frame.Estado(i));
        return list;
    }
    void Click(int row) { ClickState(frame.List, frame.List->visualItemRect(frame.Item(row))); }

    TKxClientDataSet data;
    TGRFraSel frame;
};

TEST_F(GRFraSel, BindingBuildsSortedTrimmedRowsWithTheKeyBehind)
{
    EXPECT_EQ(Std(Captions().join(QLatin1Char(' '))), "ADMIN/todos/2/1 Beta//4/1 COMPRAS/matriz/1/1 VENDAS/loja/3/1");
    EXPECT_EQ(frame.List->columnCount(), 2);
    EXPECT_EQ(Std(frame.List->headerItem()->text(1)), "Observação");
    EXPECT_EQ(frame.List->currentItem(), frame.Item(0));
    // Loading leaves the data set where it was.
    EXPECT_EQ(data.FieldByName(QStringLiteral("PK_CELULA"))->AsInteger(), 3);

    // No second field: one column.
    frame.Bind(&data, QStringLiteral("NOME"), QString(), QStringLiteral("PK_CELULA"));
    frame.Load();
    EXPECT_EQ(frame.List->columnCount(), 1);
    EXPECT_EQ(Std(frame.List->headerItem()->text(0)), "Células");

    // Reloading keeps the selected index and the list's enabled state.
    frame.List->setCurrentItem(frame.Item(2));
    frame.List->setEnabled(false);
    frame.Load();
    EXPECT_EQ(frame.List->currentItem(), frame.Item(2));
    EXPECT_FALSE(frame.List->isEnabled());
}

// Codes of the second column read as words (a user's or cell's status),
// unknown codes as stored; the caption column is wide enough for its text.
TEST_F(GRFraSel, SecondColumnShowsWordsForItsCodesAndCaptionsFit)
{
    frame.SetLegendas({{QStringLiteral("todos"), QStringLiteral("Todas as empresas")},
                       {QStringLiteral("loja"), QStringLiteral("Só a loja")}});
    frame.Load();
    EXPECT_EQ(Std(Captions().join(QLatin1Char(' '))),
              "ADMIN/Todas as empresas/2/1 Beta//4/1 COMPRAS/matriz/1/1 VENDAS/Só a loja/3/1");
    EXPECT_GE(frame.List->columnWidth(0), frame.List->fontMetrics().horizontalAdvance(QStringLiteral("COMPRAS")));
}

TEST_F(GRFraSel, CheckedKeysFollowTheFramesOwnChangesOnly)
{
    QStringList keys = {QStringLiteral("1")};
    frame.BindSelection(&keys);
    EXPECT_EQ(Std(Captions().join(QLatin1Char(' '))), "ADMIN/todos/2/1 Beta//4/1 COMPRAS/matriz/1/2 VENDAS/loja/3/1");

    Click(0);
    EXPECT_EQ(frame.Estado(0), 2);
    EXPECT_EQ(Std(keys.join(QLatin1Char(','))), "1,2");
    Click(2);
    EXPECT_EQ(frame.Estado(2), 1);
    EXPECT_EQ(Std(keys.join(QLatin1Char(','))), "2");

    // A change the owner makes itself leaves the list alone.
    frame.Item(3)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Std(keys.join(QLatin1Char(','))), "2");

    // Ticking all adds the keys of the rows it ticks (not the one already ticked).
    frame.CheckAll(true);
    keys.sort();
    EXPECT_EQ(Std(keys.join(QLatin1Char(','))), "1,2,4");
    // Reloading unticks the rows but keeps the list.
    frame.Load();
    EXPECT_EQ(frame.Estado(0), 1);
    EXPECT_EQ(keys.size(), 3);
    frame.CheckAll(true);
    frame.CheckAll(false);
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(GRFraSel, IndexOfCaption)
{
    const struct {
        const char* text;
        int index;
    } cases[] = {{"  beta ", 1}, {"COMPRAS", 2}, {"vendas", 3}, {"VEND", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(frame.IndexOfCaption(QString::fromUtf8(c.text)), c.index) << c.text;
}

TEST_F(GRFraSel, LocateSelectedMovesTheDataSetToTheRowsKey)
{
    TKxField* key = data.FieldByName(QStringLiteral("PK_CELULA"));
    frame.List->setCurrentItem(frame.Item(1));
    EXPECT_EQ(key->AsInteger(), 3);  // without the follow flag the data set stays
    frame.LocateSelected();
    EXPECT_EQ(key->AsInteger(), 4);

    frame.Acompanha = true;
    frame.List->setCurrentItem(frame.Item(2));
    EXPECT_EQ(key->AsInteger(), 1);

    // No row selected: nothing.
    frame.List->setCurrentItem(nullptr);
    data.First();
    frame.LocateSelected();
    EXPECT_EQ(key->AsInteger(), 3);

    // An owner's handler replaces the frame's and calls it first.
    int calls = 0;
    frame.OnListChange = [&](TGRFraSel* sender, QTreeWidgetItem* item, TGRListChange change) {
        sender->ListChange(item, change);
        ++calls;
    };
    frame.List->setCurrentItem(frame.Item(0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(key->AsInteger(), 2);
}

class FraSel : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillCells(data);
        frame.resize(300, 200);
        frame.Bind(&data, QStringLiteral("NOME"), QStringLiteral("OBS"), QStringLiteral("PK_CELULA"));
        frame.Load();
        frame.show();
    }
    void Click(int row) { ClickState(frame.List, frame.List->visualItemRect(frame.List->item(row))); }
    QString Checked() const
    {
        QStringList list;
        for (int i = 0; i < frame.Count(); ++i)
            if (frame.Marcado(i))
                list << frame.Chave(i);
        return list.join(QLatin1Char(','));
    }

    TKxClientDataSet data;
    TfraSel frame;
};

TEST_F(FraSel, CaptionJoinsTheSecondFieldAndKeysAreChecked)
{
    ASSERT_EQ(frame.Count(), 4);
    EXPECT_EQ(Std(frame.List->item(0)->text()), "ADMIN - todos");
    EXPECT_EQ(Std(frame.List->item(1)->text()), "Beta - ");
    EXPECT_EQ(frame.List->currentRow(), 0);
    // No check boxes before a list is bound.
    EXPECT_FALSE(frame.List->item(0)->data(Qt::CheckStateRole).isValid());

    QStringList keys = {QStringLiteral("3")};
    frame.BindSelection(&keys);
    EXPECT_EQ(Std(Checked()), "3");
    Click(0);
    Click(2);
    EXPECT_EQ(Std(Checked()), "2,1,3");
    EXPECT_EQ(Std(keys.join(QLatin1Char(','))), "3,2,1");
    Click(3);
    EXPECT_EQ(Std(keys.join(QLatin1Char(','))), "2,1");
    frame.CheckAll(true);
    EXPECT_EQ(keys.size(), 4);
    frame.CheckAll(false);
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(FraSel, SingleChoiceKeepsOnlyTheLastChecked)
{
    frame.SelecaoUnica = true;
    QStringList keys = {QStringLiteral("1")};
    frame.BindSelection(&keys);
    Click(3);
    EXPECT_EQ(Std(Checked()), "3");
    EXPECT_EQ(Std(keys.join(QLatin1Char(','))), "3");
    Click(0);
    EXPECT_EQ(Std(Checked()), "2");
    EXPECT_EQ(Std(keys.join(QLatin1Char(','))), "2");
    Click(0);
    EXPECT_EQ(Std(Checked()), "");
    EXPECT_TRUE(keys.isEmpty());
}

} // namespace
