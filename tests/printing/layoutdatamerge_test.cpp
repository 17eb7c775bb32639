// The merge of a layout with its group's rows: repetition in the four loop
// directions, page breaks (a band whose next row does not fit ends the page),
// the page counter of note groups, first- and last-page objects, wrapped
// fields, and the formats and alignments of field values.
#include "layoutdatamerge.h"

#include "datasetgroup.h"
#include "datasetgrouploader.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "mergedlayout.h"
#include "testdatabase.h"
#include "xmllayout.h"

#include <map>

#include <gtest/gtest.h>

namespace {

// The group's data sets in memory, served as the stored-group loader serves them.
class TMemLoader final : public IDataSetGroupLoader {
public:
    // `fields` as "NAME:type" with type s (string), i (integer), n (NUMERIC 15,4), d (date), f (double).
    TKxDataSet* Add(const QString& name, const QStringList& fields)
    {
        // Each spec "NAME:type" becomes one field definition, and an unknown type letter falls
        // back to string. NUMERIC gets precision 15 and size 4, matching a NUMERIC(15,4) column.
        // The data set is owned by the loader and the returned pointer stays valid for the
        // loader's life.
        auto dataSet = std::make_unique<TKxDataSet>();
        for (const QString& spec : fields) {
            TKxFieldDef def;
            def.Name = spec.section(':', 0, 0);
            const QString type = spec.section(':', 1, 1);
            def.DataType = type == "i" ? ftInteger : type == "n" ? ftBCD : type == "d" ? ftDate : type == "f" ? ftFloat : ftString;
            def.Size = def.DataType == ftString ? 200 : (def.DataType == ftBCD ? 4 : 0);
            def.Precision = def.DataType == ftBCD ? 15 : 0;
            dataSet->FieldDefs().append(def);
        }
        dataSet->CreateDataSet();
        m_sets.push_back({name, std::move(dataSet)});
        return m_sets.back().second.get();
    }
    // Appends rows: one list of texts per row, in field order.
    static void Rows(TKxDataSet* dataSet, const QList<QStringList>& rows)
    {
        // Texts are assigned in field order through SetAsString, so numbers and dates are written
        // as text. A row with fewer texts leaves its last fields unset.
        for (const QStringList& row : rows) {
            dataSet->Append();
            for (int i = 0; i < row.size(); ++i)
                dataSet->Fields(i)->SetAsString(row.at(i));
            dataSet->Post();
        }
        // The cursor is moved back to the first row so the merge starts there.
        dataSet->First();
    }

    void SelectDataSet(const QString& name) override
    {
        // A name that matches no set leaves the selection at -1 and keeps the name, so the next
        // access throws "-sem conjunto <name>". The match ignores case, and with duplicate names
        // the last one wins because the loop does not stop.
        m_current = -1;
        m_asked = name;
        for (size_t i = 0; i < m_sets.size(); ++i) {
            if (m_sets[i].first.compare(name, Qt::CaseInsensitive) == 0)
                m_current = int(i);
        }
    }
    QStringList GetDataSetNames() const override
    {
        QStringList names;
        for (const auto& set : m_sets)
            names << set.first;
        return names;
    }
    // Every accessor below goes through Current, so any of them throws when no set is selected.
    int RecordCount() const override { return Current()->RecordCount(); }
    bool Eof() const override { return Current()->Eof(); }
    int RecNo() const override { return Current()->RecNo(); }
    void SetRecNo(int recNo) override { Current()->SetRecNo(recNo); }
    QStringList GetFieldNames() const override { return Current()->FieldNames(); }
    void GetFieldValue(const QString& name, QVariant& value) const override
    {
        value = Current()->FieldByName(name)->Value();
    }
    void First() override { Current()->First(); }
    void Last() override { Current()->Last(); }
    // Next returns the record number after the move, not a status.
    int Next() override
    {
        Current()->Next();
        return Current()->RecNo();
    }
    TKxDataSet* GetDataSet() const override { return Current(); }

private:
    TKxDataSet* Current() const
    {
        if (m_current < 0)
            throw EKxError("-sem conjunto " + m_asked);
        return m_sets[size_t(m_current)].second.get();
    }
    std::vector<std::pair<QString, std::unique_ptr<TKxDataSet>>> m_sets;
    int m_current = -1;
    QString m_asked;
};

// A band with an empty data set name serves as a plain container that holds the repeating bands.
// direction is the loop direction, from 0 to 3, as exercised in the loop test.
TLayoutBand* Band(TLayoutBand* parent, int left, int top, int width, int height, const QString& dataSet = {},
                  int direction = 0)
{
    TLayoutBand* band = parent->Bands()->AddBand();
    band->SetBounds(left, top, width, height);
    band->SetDataSetName(dataSet);
    band->SetLoopDirection(direction);
    return band;
}

// Labels are one line high; printMode and pmString drive the first-page and last-page behaviour
// tested below.
TLayoutLabel* Label(TLayoutBand* band, int left, int top, int width, const QString& text, int printMode = 0,
                    const QString& pmString = {})
{
    TLayoutLabel* label = band->Objects()->AddLabel();
    label->SetBounds(left, top, width, 1);
    label->SetText(text);
    label->PrintMode = printMode;
    label->PMString = pmString;
    return label;
}

// The field's text is the column name it prints, and wrap lets a long value run onto further
// lines.
TLayoutField* Field(TLayoutBand* band, int left, int top, int width, const QString& name, bool wrap = false)
{
    TLayoutField* field = band->Objects()->AddField();
    field->SetBounds(left, top, width, 1);
    field->SetText(name);
    field->Wrap = wrap;
    return field;
}

std::unique_ptr<TXMLLayout> NewLayout(const QString& group = {})
{
    auto layout = std::make_unique<TXMLLayout>();
    // An 80 by 40 layout is larger than any band used here, so the layout's own edges never cause
    // a break.
    layout->SetBounds(0, 0, 80, 40);
    layout->DataSetGroup = group;
    return layout;
}

// "line:column:text" of every item of a page, in print order.
QStringList Page(TMergedLayout& merged, int page)
{
    // The value of MaxRow is not used. The items are then read in list order and written as
    // top:left:text.
    merged.MaxRow();
    QStringList items;
    TLayoutPrintCoordList* list = merged.GetPage(page)->Items();
    for (int i = 0; i < list->Count(); ++i)
        items << QStringLiteral("%1:%2:%3").arg(list->GetItem(i)->Top()).arg(list->GetItem(i)->Left()).arg(list->GetItem(i)->Text());
    return items;
}

// Rows "1".."n" of a one-column data set ITEM.
QList<QStringList> Numbered(int n)
{
    QList<QStringList> rows;
    for (int i = 1; i <= n; ++i)
        rows << QStringList{QString::number(i)};
    return rows;
}

// A call that does not throw returns "<sem erro>", so a missing refusal shows up as a mismatched
// message. Exceptions other than EKxError are not caught.
QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return QStringLiteral("<sem erro>");
}

// ------------------------------------------------------------------ pages

// A one-row header band and 25 items in a container with room for 10.
TEST(LayoutDataMergeTest, ItemsBreakIntoPagesAndTheHeaderRepeatsOnEach)
{
    auto layout = NewLayout();
    // The header band has no container, so its one NOTA row prints at its place on every page. The
    // field at column 2, row 1 is padded to its width of 20.
    Field(Band(layout.get(), 0, 0, 80, 3, "NOTA"), 2, 1, 20, "RAZAO");
    Field(Band(Band(layout.get(), 0, 5, 80, 10), 0, 0, 80, 1, "ITENS"), 4, 0, 6, "ITEM");
    auto loader = std::make_shared<TMemLoader>();
    TMemLoader::Rows(loader->Add("NOTA", {"RAZAO:s"}), {{"Cliente"}});
    TMemLoader::Rows(loader->Add("ITENS", {"ITEM:i"}), Numbered(25));

    TLayoutDataMerge merge(layout.get(), loader);
    const auto merged = merge.Execute();
    ASSERT_EQ(merged->PageCount(), 3);
    const int first[] = {1, 11, 21};
    const int count[] = {10, 10, 5};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        QStringList expected{QStringLiteral("1:2:Cliente             ")};
        for (int i = 0; i < count[p]; ++i)
            expected << QStringLiteral("%1:4:%2").arg(5 + i).arg(QString::number(first[p] + i).leftJustified(6));
        EXPECT_EQ(Page(*merged, p), expected);
    }
    // LineForInch keeps "1/6" because nothing in the layout changes it.
    EXPECT_EQ(merged->LineForInch, "1/6");
    EXPECT_EQ(merged->MaxRow(), 14);
    // TotalPages stays empty because the layout names no note group.
    EXPECT_EQ(merge.TotalPages(), "");
}

// Before, a band at Top 1 and Height 2 in a container 6 lines high printed
// its third row on the container's last line and past it.
TEST(LayoutDataMergeTest, ABandWhoseNextRowDoesNotFitEndsThePage)
{
    auto layout = NewLayout();
    Field(Band(Band(layout.get(), 0, 5, 80, 6), 0, 1, 80, 2, "ITENS"), 0, 0, 3, "ITEM");
    auto loader = std::make_shared<TMemLoader>();
    TMemLoader::Rows(loader->Add("ITENS", {"ITEM:i"}), Numbered(5));
    const auto merged = TLayoutDataMerge(layout.get(), loader).Execute();
    ASSERT_EQ(merged->PageCount(), 3);
    EXPECT_EQ(Page(*merged, 0), (QStringList{"6:0:1  ", "8:0:2  "}));
    EXPECT_EQ(Page(*merged, 1), (QStringList{"6:0:3  ", "8:0:4  "}));
    EXPECT_EQ(Page(*merged, 2), (QStringList{"6:0:5  "}));
}

TEST(LayoutDataMergeTest, LoopDirectionsPlaceTheRows)
{
    struct Caso {
        const char* nome;
        int direction;
        int containerWidth, containerHeight;
        int bandWidth, bandHeight;
        int rows;
        int pages;
        QStringList firstPage;  // "line:column" of each row on page 1
    };
    // Two examples. Direction 2 fills downward, then across: 2 rows per column times 2 columns of
    // 10 in a width of 25 gives 4 per page, so 7 rows take 2 pages. Direction 3 fills across, then
    // down: in height 3 with two-line bands only one band row fits, so 2 per page and 5 rows take
    // 3 pages.
    const Caso casos[] = {
        {"linha", 0, 40, 4, 10, 1, 6, 2, {"5:0", "6:0", "7:0", "8:0"}},
        {"linha, duas linhas por registro", 0, 40, 5, 10, 2, 3, 2, {"5:0", "7:0"}},
        {"coluna", 1, 30, 1, 10, 1, 4, 2, {"5:0", "5:10", "5:20"}},
        {"coluna, largura que não divide", 1, 25, 1, 10, 1, 3, 2, {"5:0", "5:10"}},
        // A third column would start at 20 and run past the container's 25.
        {"linha/coluna", 2, 25, 2, 10, 1, 7, 2, {"5:0", "6:0", "5:10", "6:10"}},
        {"linha/coluna, largura que divide", 2, 20, 2, 10, 1, 4, 1, {"5:0", "6:0", "5:10", "6:10"}},
        {"coluna/linha", 3, 20, 2, 10, 1, 4, 1, {"5:0", "5:10", "6:0", "6:10"}},
        {"coluna/linha, altura que não divide", 3, 20, 3, 10, 2, 5, 3, {"5:0", "5:10"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto layout = NewLayout();
        TLayoutBand* container = Band(layout.get(), 0, 5, caso.containerWidth, caso.containerHeight);
        Field(Band(container, 0, 0, caso.bandWidth, caso.bandHeight, "ITENS", caso.direction), 0, 0, 1, "ITEM");
        auto loader = std::make_shared<TMemLoader>();
        TMemLoader::Rows(loader->Add("ITENS", {"ITEM:i"}), Numbered(caso.rows));
        const auto merged = TLayoutDataMerge(layout.get(), loader).Execute();
        EXPECT_EQ(merged->PageCount(), caso.pages);
        QStringList places;
        TLayoutPrintCoordList* items = merged->GetPage(0)->Items();
        for (int i = 0; i < items->Count(); ++i)
            places << QStringLiteral("%1:%2").arg(items->GetItem(i)->Top()).arg(items->GetItem(i)->Left());
        EXPECT_EQ(places, caso.firstPage);
        // Summing every page checks that no row is lost or printed twice across the breaks.
        int printed = 0;
        for (int p = 0; p < merged->PageCount(); ++p)
            printed += merged->GetPage(p)->Items()->Count();
        EXPECT_EQ(printed, caso.rows);
    }
}

TEST(LayoutDataMergeTest, PageCounterOfNoteGroups)
{
    struct Caso {
        const char* group;
        const char* itemSet;
        int items;
        int perPage;
        QStringList counters;
    };
    // COUNT_PAGE becomes "page/total" only for the named note groups paired with their item set.
    // The total is items over perPage rounded up: 25 over 10 gives 3, and 12 over 10 gives 2. The
    // other group names, including the lower-case one, get "page/" with no total.
    const Caso casos[] = {
        {"NF SAIDA (COMPLETO)", "ITENS_PRODUTOS", 25, 10, {"1/3", "2/3", "3/3"}},
        {"NF SAIDA (COMPLETO)", "ITENS_PRODUTOS", 20, 10, {"1/2", "2/2"}},
        {"NF ENTRADA", "CONJUNTO ITENS", 12, 10, {"1/2", "2/2"}},
        {"PEDIDO_VENDA", "ITENS_PRODUTOS", 20, 10, {"1/", "2/"}},
        {"nf saida", "ITENS_PRODUTOS", 20, 10, {"1/", "2/"}},
        // Without items per page there is no total, where the division failed before.
        {"NF SAIDA (COMPLETO)", "ITENS_PRODUTOS", 20, 0, {"1/", "2/"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.group) + " " + std::to_string(caso.perPage));
        auto layout = NewLayout(QString::fromUtf8(caso.group));
        Label(layout.get(), 70, 0, 8, "COUNT_PAGE");
        Field(Band(Band(layout.get(), 0, 5, 80, 10), 0, 0, 80, 1, caso.itemSet), 0, 0, 3, "ITEM");
        auto loader = std::make_shared<TMemLoader>();
        TMemLoader::Rows(loader->Add(caso.itemSet, {"ITEM:i"}), Numbered(caso.items));
        TLayoutDataMerge merge(layout.get(), loader);
        merge.ItensPorPagina = caso.perPage;
        const auto merged = merge.Execute();
        QStringList counters;
        for (int p = 0; p < merged->PageCount(); ++p)
            counters << merged->GetPage(p)->Items()->FindAt(70, 0)->Text();
        EXPECT_EQ(counters, caso.counters);
    }
}

TEST(LayoutDataMergeTest, NoteGroupWithoutItsItemDataSetIsRefusedNamingIt)
{
    auto layout = NewLayout("NF SAIDA (COMPLETO)");
    Label(layout.get(), 0, 0, 5, "x");
    auto loader = std::make_shared<TMemLoader>();
    loader->Add("ITENS", {"ITEM:i"});
    TLayoutDataMerge merge(layout.get(), loader);
    merge.ItensPorPagina = 10;
    // The message is TMemLoader's own error for an unknown name, which shows the merge selected
    // ITENS_PRODUTOS and asked it for data before printing anything.
    EXPECT_EQ(MessageOf([&] { merge.Execute(); }), "-sem conjunto ITENS_PRODUTOS");
}

TEST(LayoutDataMergeTest, FirstAndLastPageObjects)
{
    auto layout = NewLayout();
    // printMode 1 prints the label on the first page only.
    Label(layout.get(), 0, 30, 14, "SO NA PRIMEIRA", 1);
    // printMode 2 prints PMString "CONTINUA" on every page but the last, and the last gets the
    // label's own text.
    Label(layout.get(), 0, 31, 8, "TOTAL 99", 2, "CONTINUA");
    Field(Band(Band(layout.get(), 0, 5, 80, 10), 0, 0, 80, 1, "ITENS"), 0, 0, 2, "ITEM");
    auto loader = std::make_shared<TMemLoader>();
    TMemLoader::Rows(loader->Add("ITENS", {"ITEM:i"}), Numbered(25));
    const auto merged = TLayoutDataMerge(layout.get(), loader).Execute();
    ASSERT_EQ(merged->PageCount(), 3);
    const QStringList expected[] = {{"30:0:SO NA PRIMEIRA", "31:0:CONTINUA"}, {"31:0:CONTINUA"}, {"31:0:TOTAL 99"}};
    for (int p = 0; p < 3; ++p) {
        QStringList fixed;
        for (const QString& item : Page(*merged, p)) {
            if (item.startsWith("30:") || item.startsWith("31:"))
                fixed << item;
        }
        EXPECT_EQ(fixed, expected[p]) << p;
    }
}

// ------------------------------------------------------------------ wrapped fields

TEST(LayoutDataMergeTest, WrappedFieldPrintsOneLinePerRepetition)
{
    struct Caso {
        const char* nome;
        int room;  // lines of the container
        QList<QStringList> pages;
    };
    const Caso casos[] = {
        {"cabe inteiro", 10, {{"5:0:ABCDEFGHIJ", "5:12:1", "6:0:KLMNOPQRST", "7:0:UVWXY", "8:0:curto", "8:12:2"}}},
        // The row's third line goes on first on the next page; its other
        // objects are not printed again there.
        {"termina na página seguinte", 2,
         {{"5:0:ABCDEFGHIJ", "5:12:1", "6:0:KLMNOPQRST"}, {"5:0:UVWXY", "6:0:curto", "6:12:2"}}},
        // With room for one line only, each page takes one line: before, the
        // second line was printed over the first.
        {"uma linha por página", 1,
         {{"5:0:ABCDEFGHIJ", "5:12:1"}, {"5:0:KLMNOPQRST"}, {"5:0:UVWXY"}, {"5:0:curto", "5:12:2"}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto layout = NewLayout();
        TLayoutBand* itens = Band(Band(layout.get(), 0, 5, 80, caso.room), 0, 0, 80, 1, "ITENS");
        Field(itens, 0, 0, 10, "TEXTO", true);
        Field(itens, 12, 0, 1, "ITEM");
        auto loader = std::make_shared<TMemLoader>();
        TMemLoader::Rows(loader->Add("ITENS", {"TEXTO:s", "ITEM:i"}),
                         {{"ABCDEFGHIJKLMNOPQRSTUVWXY", "1"}, {"curto", "2"}});
        const auto merged = TLayoutDataMerge(layout.get(), loader).Execute();
        ASSERT_EQ(merged->PageCount(), caso.pages.size());
        for (int p = 0; p < merged->PageCount(); ++p) {
            QStringList trimmed;
            for (const QString& item : Page(*merged, p))
                trimmed << item.trimmed();
            EXPECT_EQ(trimmed, caso.pages.at(p)) << p;
        }
    }
}

// ------------------------------------------------------------------ the caller's hook, reuse

TEST(LayoutDataMergeTest, CallerReshapesTheRowsBeforeTheMergeAndTheLayoutCanBeMergedAgain)
{
    auto layout = NewLayout();
    Field(Band(Band(layout.get(), 0, 5, 80, 3), 0, 0, 80, 1, "ITENS"), 0, 0, 2, "ITEM");
    Label(layout.get(), 70, 0, 10, "COUNT_PAGE");
    auto loader = std::make_shared<TMemLoader>();
    TMemLoader::Rows(loader->Add("NOTA", {"RAZAO:s"}), {{"x"}});
    TMemLoader::Rows(loader->Add("ITENS", {"ITEM:i"}), Numbered(5));
    QStringList seen;
    TLayoutDataMerge merge(layout.get(), loader);
    // The hook runs for every data set the loader holds, NOTA included even though no band uses
    // it, in the order the sets were added. Deleting the first row removes it from the data set
    // itself.
    merge.OnDataSet = [&](const QString& name, TKxDataSet* dataSet) {
        seen << name;
        if (name == "ITENS") {
            dataSet->First();
            dataSet->Delete();
            // The cursor is left at the end, yet rows 2 to 5 still print, so the merge goes back
            // to the first row on its own.
            dataSet->Last();
        }
    };
    const auto merged = merge.Execute();
    EXPECT_EQ(seen, (QStringList{"NOTA", "ITENS"}));
    ASSERT_EQ(merged->PageCount(), 2);
    // The container is 3 lines high, so the four remaining rows split into 3 and 1. The counter
    // has no total because the layout names no group.
    EXPECT_EQ(Page(*merged, 0), (QStringList{"0:70:1/", "5:0:2 ", "6:0:3 ", "7:0:4 "}));
    EXPECT_EQ(Page(*merged, 1), (QStringList{"0:70:2/", "5:0:5 "}));

    const QString first = Page(*merged, 0).join('|') + Page(*merged, 1).join('|');
    // The second merge has no hook. The deleted row stays gone from the data set, and the cursor
    // is rewound first; equal pages show the first merge left the layout unchanged.
    loader->SelectDataSet("ITENS");
    loader->First();
    const auto again = TLayoutDataMerge(layout.get(), loader).Execute();
    ASSERT_EQ(again->PageCount(), 2);
    EXPECT_EQ(Page(*again, 0).join('|') + Page(*again, 1).join('|'), first);
}

// The items inside a band whose data set came back empty can never print;
// the merge used to ask for new pages without end.
TEST(LayoutDataMergeTest, RowsUnderAnEmptyMasterEndTheMerge)
{
    auto layout = NewLayout();
    Label(layout.get(), 0, 0, 5, "topo");
    TLayoutBand* nota = Band(layout.get(), 0, 2, 80, 20, "NOTA");
    Field(nota, 0, 0, 10, "RAZAO");
    Field(Band(nota, 0, 2, 80, 5, "ITENS"), 0, 0, 2, "ITEM");
    auto loader = std::make_shared<TMemLoader>();
    // NOTA has no rows, so neither its field nor the nested ITENS rows print. The merge stops with
    // one page holding only the label outside the band.
    loader->Add("NOTA", {"RAZAO:s"});
    TMemLoader::Rows(loader->Add("ITENS", {"ITEM:i"}), Numbered(3));
    const auto merged = TLayoutDataMerge(layout.get(), loader).Execute();
    ASSERT_EQ(merged->PageCount(), 1);
    EXPECT_EQ(Page(*merged, 0), QStringList{"0:0:topo"});
}

TEST(LayoutDataMergeTest, FieldOnAMissingColumnStopsTheMerge)
{
    auto layout = NewLayout();
    Field(Band(layout.get(), 0, 0, 80, 1, "NOTA"), 0, 0, 5, "NAOEXISTE");
    auto loader = std::make_shared<TMemLoader>();
    TMemLoader::Rows(loader->Add("NOTA", {"RAZAO:s"}), {{"x"}});
    // The column is looked up only while a row is merged, and its absence raises EKxError from
    // Execute.
    EXPECT_THROW(TLayoutDataMerge(layout.get(), loader).Execute(), EKxError);
}

TEST(LayoutDataMergeTest, MergedPagesSortAndFindTheirItems)
{
    TMergedLayout merged;
    EXPECT_EQ(merged.MaxRow(), 0);
    TLayoutPrintPage* page = merged.AddPage();
    // Place takes left, then top, then text, and the text is the left value. FindAt also takes
    // left, then top, so (3, 0) matches nothing.
    const int places[][2] = {{5, 3}, {0, 3}, {9, 1}, {2, 7}};
    for (const auto& place : places)
        page->Items()->AddItem()->Place(place[0], place[1], QString::number(place[0]));
    EXPECT_EQ(page->Items()->FindAt(0, 3)->Text(), "0");
    EXPECT_EQ(page->Items()->FindAt(3, 0), nullptr);
    merged.AddPage()->Items()->AddItem()->Place(0, 4, "b");
    // MaxRow is the largest top over all pages: 7 from the first page beats 4 from the second. An
    // empty result gives 0.
    EXPECT_EQ(merged.MaxRow(), 7);
    QStringList order;
    for (int i = 0; i < page->Items()->Count(); ++i)
        order << QStringLiteral("%1,%2").arg(page->Items()->GetItem(i)->Top()).arg(page->Items()->GetItem(i)->Left());
    // The items are listed by top, then left, whatever order they were added in.
    EXPECT_EQ(order, (QStringList{"1,9", "3,0", "3,5", "7,2"}));
}

// ------------------------------------------------------------------ formats

TEST(LayoutDataMergeTest, FormatsAndAlignments)
{
    struct Caso {
        const char* format;
        const char* value;
        int width;
        int align;
        const char* expected;
    };
    // "0,00" uses a decimal comma and dot thousands, and rounds half away from zero on the decimal
    // value, so -1234567,125 becomes -1.234.567,13. Align 0 is left, 1 is centre (AB in 7 gives 2
    // spaces before and 3 after), 2 is right, and 3 cuts into width-long pieces joined by "\r\n".
    // A width of 0 adds no padding, and a longer value is not cut. CNPJ_CPF applies a mask only to
    // 14 or 11 digits.
    const Caso casos[] = {
        {"0,00", "2500,5", 10, 2, "  2.500,50"},
        {"0,00", "", 6, 0, "0,00  "},
        {"0,00", "2,675", 4, 0, "2,68"},   // decimal rounding, not the binary double's 2,67
        {"0,00", "1,005", 4, 0, "1,01"},
        {"0,00", "-1234567,125", 0, 0, "-1.234.567,13"},
        {"0,000", "0,5", 0, 0, "0,500"},
        {"0,0000", "12", 0, 0, "12,0000"},
        {"0,00000", "1234,123456", 0, 0, "1.234,12346"},
        {"CNPJ_CPF", "12345678000199", 18, 0, "12.345.678/0001-99"},
        {"CNPJ_CPF", "12345678901", 14, 0, "123.456.789-01"},
        {"CNPJ_CPF", "123456789012", 12, 0, "123456789012"},
        {"CEP", "01310100", 9, 0, "01310-100"},
        {"FONE_FAX", "32145678", 9, 0, "3214-5678"},
        {"FONE_FAX", "1132145678", 13, 0, "(11)3214-5678"},
        {"MES_EXTENSO", "05/03/2021", 0, 0, "Março"},
        {"DATA_EXTENSO", "05/03/2021", 0, 0, "5 de Março de 2021."},
        {"DATA_EXTENSO", "25/12/2020", 0, 0, "25 de Dezembro de 2020."},
        {"NUMERO_EXTENSO", "0", 5, 0, "     "},
        {"", "AB", 7, 1, "  AB   "},
        {"", "ABC", 7, 1, "  ABC  "},
        {"", "AB", 5, 2, "   AB"},
        {"", "texto longo", 5, 0, "texto longo"},
        {"", "ABCDEFG", 3, 3, "ABC\r\nDEF\r\nG"},
        {"desconhecido", "sem formato", 0, 0, "sem formato"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.format) + " " + caso.value);
        EXPECT_EQ(TLayoutDataMerge::FormatValue(QString::fromUtf8(caso.format), QString::fromUtf8(caso.value),
                                                caso.width, caso.align),
                  QString::fromUtf8(caso.expected));
    }
}

TEST(LayoutDataMergeTest, AmountsInWordsAreFilledWithStarsToTheWidth)
{
    // The amount in words is filled with stars up to the width, and the last character is a space.
    const QString words = TLayoutDataMerge::FormatValue("VALOR_EXTENSO", "1", 40, 0);
    ASSERT_EQ(words.size(), 40);
    EXPECT_TRUE(words.startsWith("UM REAL"));
    EXPECT_TRUE(words.endsWith("*** "));
    // Breaking into lines with align 3 gives the same text one character shorter: 39 instead of
    // 40.
    const QString broken = TLayoutDataMerge::FormatValue("VALOR_EXTENSO", "1", 40, 3);
    EXPECT_EQ(broken.size(), 39);
    EXPECT_EQ(broken, words.left(39));

    const QString longer = TLayoutDataMerge::FormatValue("VALOR_EXTENSO", "2345,67", 20, 3);
    const QStringList lines = longer.split("\r\n");
    ASSERT_GT(lines.size(), 2);
    // Every broken line but the last is exactly 20 wide, and the last is 19 and ends in a star,
    // matching the single-line case.
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines.at(i).size(), 20);
    EXPECT_EQ(lines.last().size(), 19);
    EXPECT_TRUE(lines.last().endsWith('*'));
    EXPECT_TRUE(TLayoutDataMerge::FormatValue("NUMERO_EXTENSO", "21", 0, 0).startsWith("VINTE E UM"));
    // NUMERO_EXTENSO spells the number without the currency word that VALOR_EXTENSO adds.
    EXPECT_FALSE(TLayoutDataMerge::FormatValue("NUMERO_EXTENSO", "2", 0, 0).contains("REAIS"));
}

TEST(LayoutDataMergeTest, FormattingErrorsNameTheFormatAndTheValue)
{
    struct Caso {
        const char* format;
        const char* value;
    };
    // An empty date, an impossible date, text where a number is expected and text for an amount in
    // words are each refused.
    const Caso casos[] = {{"MES_EXTENSO", ""}, {"DATA_EXTENSO", "31/02/2021"}, {"0,00", "abc"}, {"VALOR_EXTENSO", "x"}};
    for (const Caso& caso : casos) {
        // The message puts a bare "\r" between its two parts and two spaces before "Valor:".
        EXPECT_EQ(MessageOf([&] { TLayoutDataMerge::FormatValue(caso.format, caso.value, 10, 0); }),
                  QString::fromUtf8("-Erro na Formatação do campo\rMáscara: ") + caso.format + "  Valor: " + caso.value);
    }
}

// ------------------------------------------------------------------ with a stored group

class MergeStoredGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table mixes NUMERIC, DOUBLE PRECISION and DATE columns so the merge formats values
        // as the database driver returns them.
        m_db.Execute({"CREATE TABLE TST_ITEM (FK INTEGER, SEQ INTEGER, DESCRICAO VARCHAR(60), VALOR NUMERIC(15,4), "
                      "PESO DOUBLE PRECISION, EMISSAO DATE)"});
        m_db.Execute({"INSERT INTO TST_ITEM VALUES (7, 1, 'Parafuso', 2.675, 1.005, '2021-03-05')",
                      "INSERT INTO TST_ITEM VALUES (7, 2, 'Porca', 2500.5, 0, '2020-12-25')"});
        m_group.SetName("NF SAIDA (COMPLETO)");
        // :PK is bound from the loader's parameter values; both rows have FK 7, so
        // SetParamValues({7}) selects them in SEQ order.
        m_group.AddDataSet("ITENS_PRODUTOS")->SQL =
            "SELECT SEQ, DESCRICAO, VALOR, PESO, EMISSAO FROM TST_ITEM WHERE FK = :PK ORDER BY SEQ";
    }
    TKxTestDatabase m_db;
    TDataSetGroup m_group;
};

TEST_F(MergeStoredGroupTest, ValuesFromTheDatabaseAreFormattedExactly)
{
    auto layout = NewLayout("NF SAIDA (COMPLETO)");
    Label(layout.get(), 70, 0, 8, "COUNT_PAGE");
    TLayoutBand* itens = Band(Band(layout.get(), 0, 5, 80, 10), 0, 0, 80, 1, "ITENS_PRODUTOS");
    Field(itens, 0, 0, 10, "DESCRICAO");
    Field(itens, 10, 0, 10, "VALOR")->Format = "0,00";
    Field(itens, 20, 0, 6, "PESO")->Format = "0,00";
    Field(itens, 30, 0, 30, "EMISSAO")->Format = "DATA_EXTENSO";
    Field(itens, 62, 0, 8, "VALOR");
    auto loader = TDataSetGroupLoader::Create(&m_group);
    loader->SetParamValues({7});
    loader->Open();
    TLayoutDataMerge merge(layout.get(), loader);
    merge.ItensPorPagina = 10;
    const auto merged = merge.Execute();
    ASSERT_EQ(merged->PageCount(), 1);
    QStringList trimmed;
    for (const QString& item : Page(*merged, 0))
        trimmed << item.trimmed();
    // NUMERIC 2.675 rounds to 2,68. DOUBLE 1.005, which as a binary double lies just under 1.005,
    // still gives 1,01. The unformatted VALOR drops the trailing scale zeros and uses a decimal
    // comma (2,675 and 2500,5). Two items at 10 per page give the counter 1/1.
    EXPECT_EQ(trimmed, (QStringList{"0:70:1/1", "5:0:Parafuso", "5:10:2,68", "5:20:1,01", "5:30:5 de Março de 2021.",
                                    "5:62:2,675", "6:0:Porca", "6:10:2.500,50", "6:20:0,00",
                                    "6:30:25 de Dezembro de 2020.", "6:62:2500,5"}));
}

TEST_F(MergeStoredGroupTest, BandOnADataSetTheGroupLacksIsRefusedNamingIt)
{
    auto layout = NewLayout("PEDIDO_VENDA");
    Field(Band(layout.get(), 0, 0, 80, 1, "CONJUNTO ITENS"), 0, 0, 5, "DESCRICAO");
    auto loader = TDataSetGroupLoader::Create(&m_group);
    loader->SetParamValues({7});
    loader->Open();
    // The message names the loader's group, NF SAIDA (COMPLETO), not the PEDIDO_VENDA the layout
    // asks for.
    EXPECT_EQ(MessageOf([&] { TLayoutDataMerge(layout.get(), loader).Execute(); }),
              QString::fromUtf8("-O conjunto de dados \"CONJUNTO ITENS\" não existe no grupo de dados "
                                "\"NF SAIDA (COMPLETO)\"."));
}

}  // namespace
