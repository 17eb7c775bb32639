#include "kxclientdataset.h"
#include "kxexception.h"

#include <gtest/gtest.h>

// Save points of the change log: setting one back undoes exactly what was
// changed after it and leaves what was pending before it.
namespace {

class TTable : public TKxClientDataSet {
public:
    QVector<QVector<QVariant>> Source;

protected:
    void InternalOpen() override
    {
        for (QVector<QVariant> row : std::as_const(Source))
            LoadRow(std::move(row));
    }
};

class SavePointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.FieldDefs() = {TKxFieldDef{QStringLiteral("CODIGO"), ftInteger},
                          TKxFieldDef{QStringLiteral("NOME"), ftString, 20}};
        ds.Source = {{1, QStringLiteral("A")}, {2, QStringLiteral("B")}, {3, QStringLiteral("C")},
                     {4, QStringLiteral("D")}};
        ds.Open();
    }

    TKxField* Codigo() { return ds.FieldByName(QStringLiteral("CODIGO")); }
    TKxField* Nome() { return ds.FieldByName(QStringLiteral("NOME")); }

    void Go(int codigo) { ASSERT_TRUE(ds.Locate(QStringLiteral("CODIGO"), codigo)); }

    void SetNome(int codigo, const char* nome)
    {
        Go(codigo);
        ds.Edit();
        Nome()->SetAsString(QString::fromLatin1(nome));
        ds.Post();
    }

    void Add(int codigo, const char* nome)
    {
        ds.Append();
        Codigo()->SetAsInteger(codigo);
        Nome()->SetAsString(QString::fromLatin1(nome));
        ds.Post();
    }

    // Every visible row with its state and original name: "1A 2B*(b) 5E+".
    std::string Rows()
    {
        const TKxBookmark here = ds.GetBookmark();
        std::string out;
        ds.DisableControls();
        for (ds.First(); !ds.Eof(); ds.Next()) {
            if (!out.empty())
                out += ' ';
            out += std::to_string(Codigo()->AsInteger()) + Nome()->AsString().toStdString();
            switch (ds.UpdateStatus()) {
            case usModified:
                out += "*(" + Nome()->OldValue().toString().toStdString() + ")";
                break;
            case usInserted:
                out += "+";
                break;
            default:
                break;
            }
        }
        if (here > 0 && ds.BookmarkValid(here))
            ds.GotoBookmark(here);
        ds.EnableControls();
        return out;
    }

    TTable ds;
};

TEST_F(SavePointTest, UndoesTheChangesAfterItAndKeepsThoseBefore)
{
    SetNome(2, "b");
    Go(4);
    ds.Delete();
    Add(5, "E");
    const std::string before = Rows();
    ASSERT_EQ(before, "1A 2b*(B) 3C 5E+");
    const int changesBefore = ds.ChangeCount();
    Go(3);
    const TKxBookmark at3 = ds.GetBookmark();
    const int marker = ds.SavePoint();

    SetNome(2, "bb");   // a changed row changed again
    SetNome(1, "a");    // an unchanged row changed
    SetNome(5, "e");    // an inserted row changed
    Go(3);
    ds.Delete();        // a delete
    Go(5);
    ds.Delete();        // an inserted row deleted for good
    Add(6, "F");        // an insert
    ASSERT_EQ(Rows(), "1a*(A) 2bb*(B) 6F+");

    ds.SetSavePoint(marker);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(ds.ChangeCount(), changesBefore);
    EXPECT_EQ(ds.GetBookmark(), at3);
    EXPECT_EQ(Codigo()->AsInteger(), 3);

    // The log itself is whole again: undoing it all gives back the table as loaded.
    ds.CancelUpdates();
    EXPECT_EQ(Rows(), "1A 2B 3C 4D");
}

TEST_F(SavePointTest, MarkersNestAndStayValidForAnotherReturn)
{
    const int first = ds.SavePoint();
    SetNome(1, "x");
    const int second = ds.SavePoint();
    SetNome(2, "y");
    ds.SetSavePoint(second);
    EXPECT_EQ(Rows(), "1x*(A) 2B 3C 4D");
    SetNome(3, "z");
    ds.SetSavePoint(second);
    EXPECT_EQ(Rows(), "1x*(A) 2B 3C 4D");
    ds.SetSavePoint(first);
    EXPECT_EQ(Rows(), "1A 2B 3C 4D");
    EXPECT_EQ(ds.ChangeCount(), 0);
    // Taken after the marker set back: its changes are undone, so is it.
    EXPECT_THROW(ds.SetSavePoint(second), EKxError);
    ds.SetSavePoint(first);
}

TEST_F(SavePointTest, AnEditInProgressIsNotPartOfTheSavePoint)
{
    Go(2);
    ds.Edit();
    Nome()->SetAsString(QStringLiteral("editando"));
    const int duringEdit = ds.SavePoint();
    ds.Post();
    ds.Append();
    Codigo()->SetAsInteger(9);
    const int duringInsert = ds.SavePoint();
    ds.Post();
    ASSERT_EQ(Rows(), "1A 2editando*(B) 3C 4D 9+");

    ds.SetSavePoint(duringInsert);
    EXPECT_EQ(Rows(), "1A 2editando*(B) 3C 4D");
    EXPECT_EQ(Codigo()->AsInteger(), 2);  // where the insert started from

    ds.SetSavePoint(duringEdit);
    EXPECT_EQ(Rows(), "1A 2B 3C 4D");

    // A pending edit when setting back is cancelled.
    Go(1);
    ds.Edit();
    Nome()->SetAsString(QStringLiteral("pendente"));
    ds.SetSavePoint(duringEdit);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(Rows(), "1A 2B 3C 4D");
}

TEST_F(SavePointTest, BookmarksOfRestoredRowsStillWorkAndNewOnesDoNot)
{
    Go(4);
    const TKxBookmark at4 = ds.GetBookmark();
    const int marker = ds.SavePoint();
    ds.Delete();
    Add(7, "G");
    const TKxBookmark at7 = ds.GetBookmark();
    ds.SetSavePoint(marker);
    EXPECT_TRUE(ds.BookmarkValid(at4));
    EXPECT_FALSE(ds.BookmarkValid(at7));
    // A new row never takes the bookmark of one that was undone.
    Add(8, "H");
    EXPECT_NE(ds.GetBookmark(), at7);
    ds.GotoBookmark(at4);
    EXPECT_EQ(Codigo()->AsInteger(), 4);
}

// Filter and order are today's, applied to the restored rows; the current row
// gone from the view leaves the position where it was.
TEST_F(SavePointTest, RestoredRowsFollowTheCurrentFilterAndOrder)
{
    Go(3);
    const int marker = ds.SavePoint();
    Go(3);
    ds.Delete();
    Add(0, "Z");
    ds.SetIndexFieldNames(QStringLiteral("NOME"));
    ds.SetFilter(QStringLiteral("CODIGO <> 3"));
    ds.SetFiltered(true);
    ds.SetSavePoint(marker);
    EXPECT_EQ(Rows(), "1A 2B 4D");
    ds.SetFiltered(false);
    ds.SetIndexFieldNames(QStringLiteral("CODIGO"));
    EXPECT_EQ(Rows(), "1A 2B 3C 4D");
}

// Once the rows are replaced or the log merged or cancelled, a marker would
// bring back what is no longer a change: it is refused.
TEST_F(SavePointTest, MarkersEndWithTheRowsTheyDescribe)
{
    struct Case {
        const char* name;
        std::function<void(TTable&)> step;
    };
    const Case cases[] = {
        {"merge", [](TTable& t) { t.MergeChangeLog(); }},
        {"cancel updates", [](TTable& t) { t.CancelUpdates(); }},
        {"reopen",
         [](TTable& t) {
             t.Close();
             t.Open();
         }},
        {"empty", [](TTable& t) { t.EmptyDataSet(); }},
    };
    for (const Case& c : cases) {
        const int marker = ds.SavePoint();
        SetNome(1, "x");
        c.step(ds);
        EXPECT_THROW(ds.SetSavePoint(marker), EKxError) << c.name;
        ds.Close();
        ds.Open();
    }
    const int released = ds.SavePoint();
    ds.ReleaseSavePoint(released);
    EXPECT_THROW(ds.SetSavePoint(released), EKxError);
    ds.Close();
    EXPECT_THROW(ds.SavePoint(), EKxError);
}

// The order of the changes survives: after undoing a delete, the writes go
// in the order the remaining changes were made.
TEST_F(SavePointTest, ChangesKeepTheirOrderForTheWriteBack)
{
    class TOrder : public TKxUpdateResolver {
    public:
        std::string Seen;
        void ApplyRow(TKxClientDataSet*, const TKxChangedRow& row) override
        {
            Seen += std::to_string(row.NewValue(0).toInt());
            Seen += row.Kind() == ukInsert ? "+" : row.Kind() == ukDelete ? "-" : "*";
        }
    };
    SetNome(3, "c");
    Go(1);
    ds.Delete();
    const int marker = ds.SavePoint();
    Go(2);
    ds.Delete();
    ds.SetSavePoint(marker);
    SetNome(4, "d");
    TOrder order;
    EXPECT_EQ(ds.ApplyUpdates(order, 0), 0);
    EXPECT_EQ(order.Seen, "3*1-4*");
}

} // namespace
