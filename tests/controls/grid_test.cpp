/*
 * Exercises TKxDbGrid through its Qt item model. The tests cover row and title colours, the
 * optional check column and its ticks, alignment, the OnBeforeMask hook, rebinding a data source,
 * number, date and document formatting with and without the dictionary manager, and fitting column
 * widths. Most tests build a data set in memory, bind it through a TKxDataSource and read cells
 * back with model()->index(...).data(). The dictionary manager is a static setting of TKxDbGrid.
 * Tests that set it put nullptr back before leaving, and tests that need it absent set nullptr
 * first.
 */
#include "dccolumn.h"
#include "dccolumnlist.h"
#include "dcdomainlist.h"
#include "dcmetamanager.h"
#include "dctable.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxrounding.h"
#include "testdatabase.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A grid over an in-memory table of three columns and four rows.
class GridTest : public ::testing::Test {
protected:
    // Rows are loaded in CODIGO order 3, 1, 4, 2, so a row's position never matches its code and
    // re-sorting visibly moves rows. All four rows are posted before the source and grid are
    // bound, so the grid starts with the whole table.
    void SetUp() override
    {
        m_data.FieldDefs() = {{QStringLiteral("CODIGO"), ftInteger}, {QStringLiteral("NOME"), ftString, 20},
                              {QStringLiteral("SALDO"), ftInteger}};
        m_data.CreateDataSet();
        const QList<std::tuple<int, QString, int>> rows{
            {3, QStringLiteral("CARLA"), 10}, {1, QStringLiteral("ANA"), -5}, {4, QStringLiteral("DAVI"), 0},
            {2, QStringLiteral("BETO"), 7}};
        for (const auto& [codigo, nome, saldo] : rows) {
            m_data.Append();
            m_data.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(codigo);
            m_data.FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
            m_data.FieldByName(QStringLiteral("SALDO"))->SetAsInteger(saldo);
            m_data.Post();
        }
        m_data.MergeChangeLog();
        m_source.SetDataSet(&m_data);
        m_grid.SetDataSource(&m_source);
        m_grid.resize(400, 200);
    }

    // Looks the column up by field name rather than by position, so it still finds the right cell
    // after SetCheckField inserts the check column at index 0.
    QString Cell(int row, const char* field) const
    {
        return m_grid.model()->index(row, m_grid.ColumnOfField(QString::fromUtf8(field))).data().toString();
    }
    // Moves the current record by key. The selection tests rely on this because SetRowSelected and
    // GetRowSelected act on the current record.
    void GoTo(int codigo) { m_data.Locate(QStringLiteral("CODIGO"), codigo); }

    TKxClientDataSet m_data;
    TKxDataSource m_source;
    TKxDbGrid m_grid;
};

// The first row takes ColorOdd and the second ColorPair. The title colour is read from column 2 to
// show that SetColorTitle reaches a section other than the first.
TEST_F(GridTest, RowAndTitleColours)
{
    QAbstractItemModel* model = m_grid.model();
    EXPECT_EQ(model->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), m_grid.ColorOdd());
    EXPECT_EQ(model->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), m_grid.ColorPair());
    m_grid.SetColorTitle(Qt::red);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
}

// Turning the check field on prepends a column titled "Seleciona", and turning it off gives the
// index back as -1. While SetLoading(true) holds, the flag is stored but no check column is
// placed.
TEST_F(GridTest, CheckColumnGoesFirst)
{
    ASSERT_EQ(m_grid.Columns().size(), 3);
    m_grid.SetCheckField(true);
    ASSERT_EQ(m_grid.Columns().size(), 4);
    EXPECT_EQ(m_grid.CheckColumnIndex(), 0);
    EXPECT_EQ(m_grid.Columns()[0].Title, QStringLiteral("Seleciona"));
    m_grid.SetCheckField(false);
    EXPECT_EQ(m_grid.CheckColumnIndex(), -1);

    m_grid.SetLoading(true);
    m_grid.SetCheckField(true);
    EXPECT_TRUE(m_grid.CheckField());
    EXPECT_EQ(m_grid.CheckColumnIndex(), -1);
}

// Ticks belong to records, not to row positions. OnAfterSelect fires only when a tick actually
// changes, so three SetRowSelected(true) calls on two records give two events.
TEST_F(GridTest, TicksFollowTheRowsThroughSorting)
{
    int selects = 0;
    m_grid.OnAfterSelect = [&](TKxDbGrid*) { ++selects; };
    m_grid.SetCheckField(true);
    GoTo(1);
    m_grid.SetRowSelected(true);
    m_grid.SetRowSelected(true);  // no change, no event
    GoTo(4);
    m_grid.SetRowSelected(true);
    EXPECT_EQ(selects, 2);

    // Sorting by CODIGO orders the rows 1, 2, 3, 4, so the ticked codes 1 and 4 land at rows 0 and
    // 3. Row 0's check cell must then read Checked.
    m_data.SetIndexFieldNames(QStringLiteral("CODIGO"));
    QStringList ticked;
    for (int row = 0; row < m_data.RecordCount(); ++row)
        if (m_grid.RowTicked(row))
            ticked << Cell(row, "NOME");
    EXPECT_EQ(ticked, (QStringList{QStringLiteral("ANA"), QStringLiteral("DAVI")}));
    EXPECT_EQ(m_grid.model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Saved in bookmark order (the order of the rows as loaded), left on the last one.
    m_grid.SaveBookMarks()->Salva(&m_data, QStringLiteral("NOME"));
    EXPECT_EQ(m_grid.SaveBookMarks()->Values, (QStringList{QStringLiteral("ANA"), QStringLiteral("DAVI")}));
    EXPECT_EQ(m_data.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("DAVI"));

    // Unticking code 4 leaves one tick. SelectAllRows then ticks or unticks every record,
    // whichever one is current.
    GoTo(4);
    m_grid.SetRowSelected(false);
    EXPECT_EQ(m_grid.SelectedCount(), 1);
    m_grid.SelectAllRows(true);
    EXPECT_EQ(m_grid.SelectedCount(), 4);
    m_grid.SelectAllRows(false);
    EXPECT_EQ(m_grid.SelectedCount(), 0);
}

// Clicking the check cell of view row 2 both moves to that record and toggles its tick. RecNo
// counts from 1, hence 3. Space toggles the current record's tick again, and OnAfterState reports
// each new state in order.
TEST_F(GridTest, ClickAndSpaceOnTheCheckColumnTick)
{
    m_grid.SetCheckField(true);
    m_grid.show();
    QList<bool> states;
    m_grid.OnAfterState = [&](bool state) { states << state; };
    const QRect cell = m_grid.visualRect(m_grid.model()->index(2, 0));
    QTest::mouseClick(m_grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(m_data.RecNo(), 3);
    EXPECT_TRUE(m_grid.GetRowSelected());
    QTest::keyClick(&m_grid, Qt::Key_Space);
    EXPECT_FALSE(m_grid.GetRowSelected());
    EXPECT_EQ(states, (QList<bool>{true, false}));
    // A click elsewhere moves without ticking.
    QTest::mouseClick(m_grid.viewport(), Qt::LeftButton, {}, m_grid.visualRect(m_grid.model()->index(1, 2)).center());
    EXPECT_EQ(m_data.RecNo(), 2);
    EXPECT_FALSE(m_grid.GetRowSelected());
}

// The horizontal alignment of an integer cell follows its shown text: all digits align right, a
// leading minus aligns left. The value is masked with AlignHorizontal_Mask because the role may
// also carry vertical flags.
TEST_F(GridTest, IntegerAlignmentFollowsTheText)
{
    const int saldo = m_grid.ColumnOfField(QStringLiteral("SALDO"));
    const auto align = [&](int row) {
        return Qt::Alignment(m_grid.model()->index(row, saldo).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(0), Qt::AlignRight);  // 10
    EXPECT_EQ(align(1), Qt::AlignLeft);   // -5: the minus sign is not a digit
}

// The hook can rewrite both the background colour and the text before a cell is shown. It matches
// on the field name and the unmasked text, and the display role then returns the rewritten text.
// Row 1 in load order is the record with that name.
TEST_F(GridTest, BeforeMaskChangesColourAndText)
{
    m_grid.OnBeforeMask = [](TKxField* field, QColor& color, QString& text, bool, const TKxDbGridColumn&) {
        if (field->FieldName() == QLatin1String("NOME") && text == QLatin1String("ANA")) {
            color = Qt::yellow;
            text = QStringLiteral("Ana!");
        }
    };
    EXPECT_EQ(Cell(1, "NOME"), QStringLiteral("Ana!"));
    const int nome = m_grid.ColumnOfField(QStringLiteral("NOME"));
    EXPECT_EQ(m_grid.model()->index(1, nome).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
}

// Screens build their grids before their data: a source given its data set
// after the grid was bound to it (or given another one) shows that data set's
// rows, with the grid's own columns.
TEST(GridSource, ADataSetGivenToTheSourceLaterIsShown)
{
    // Builds a one-column data set holding the given names. Both tables are declared before the
    // source and the grid, so they are destroyed after them.
    auto tabela = [](const QStringList& nomes) {
        auto data = std::make_unique<TKxClientDataSet>();
        data->FieldDefs() = {{QStringLiteral("NOME"), ftString, 20}};
        data->CreateDataSet();
        for (const QString& nome : nomes) {
            data->Append();
            data->FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
            data->Post();
        }
        return data;
    };
    const auto primeira = tabela({QStringLiteral("ANA"), QStringLiteral("BETO"), QStringLiteral("CARLA")});
    const auto segunda = tabela({QStringLiteral("DAVI")});
    TKxDataSource source;
    TKxDbGrid grid;
    grid.SetDataSource(&source);
    // The grid's own column list is set before any data set exists, and ColumnsChanged applies it.
    // Each case below checks that switching data sets keeps exactly this one column.
    grid.Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Nome"), 120)};
    grid.ColumnsChanged();
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_EQ(grid.model()->rowCount(), 0);

    // Cases run in order: a first data set, a second one replacing it, then nullptr, which must
    // leave the grid empty. Each row must also lie inside the viewport, so the rows are laid out
    // where they can be seen.
    const struct {
        TKxClientDataSet* data;
        QStringList nomes;
    } casos[] = {{primeira.get(), {"ANA", "BETO", "CARLA"}}, {segunda.get(), {"DAVI"}}, {nullptr, {}}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nomes.join(QLatin1Char(',')).toStdString());
        source.SetDataSet(caso.data);
        EXPECT_EQ(grid.DataSet(), caso.data);
        ASSERT_EQ(grid.model()->rowCount(), caso.nomes.size());
        ASSERT_EQ(grid.Columns().size(), 1);
        for (int row = 0; row < caso.nomes.size(); ++row) {
            const QModelIndex cell = grid.model()->index(row, 0);
            EXPECT_EQ(cell.data().toString(), caso.nomes[row]);
            EXPECT_TRUE(grid.viewport()->rect().intersects(grid.visualRect(cell))) << "row " << row;
        }
    }
}

// Three grids show the same value 1234.5. The first has no dictionary, and its text is kept as the
// reference. The second has the dictionary, where a currency field without a domain uses the
// DECIMAL mask. The third binds a TKxClientDataSet, which must match the reference even with the
// dictionary set. The mask is asserted non-empty so that the second comparison proves something.
TEST(GridMasks, PlainTextWithoutDictionaryOrForeignDataSet)
{
    TKxDbGrid::SetDictionaryManager(nullptr);
    TKxDataSet data;
    data.FieldDefs() = {{QStringLiteral("VALOR"), ftCurrency, 4}};
    data.CreateDataSet();
    data.Append();
    data.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(1234.5);
    data.Post();
    TKxDataSource source;
    source.SetDataSet(&data);
    TKxDbGrid grid;
    grid.SetDataSource(&source);
    const QString plain = grid.model()->index(0, 0).data().toString();

    // With the dictionary, a currency column without a domain takes DECIMAL's mask.
    TKxDbGrid::SetDictionaryManager(GetMetaManager());
    TKxDbGrid other;
    other.SetDataSource(&source);
    const QString mask = GetMetaManager()->GetDomainMask(QStringLiteral("DECIMAL"));
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_EQ(other.model()->index(0, 0).data().toString(), FormatByMask(mask, 1234.5));

    // A data set that is not a TKxDataSet keeps its display text.
    TKxClientDataSet bare;
    bare.FieldDefs() = {{QStringLiteral("VALOR"), ftCurrency, 4}};
    bare.CreateDataSet();
    bare.Append();
    bare.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(1234.5);
    bare.Post();
    TKxDataSource bareSource;
    bareSource.SetDataSet(&bare);
    TKxDbGrid third;
    third.SetDataSource(&bareSource);
    EXPECT_EQ(third.model()->index(0, 0).data().toString(), plain);
    TKxDbGrid::SetDictionaryManager(nullptr);
}

}  // namespace

namespace {

// Whole numbers are keys, codes, years and document numbers: the dictionary's
// default mask must not turn the year 2026 into "2.026". Leading zeros of a
// code's own mask still hold; money keeps its separators.
TEST(GridMasks, WholeNumbersNeverShowAThousandsSeparator)
{
    // Uses a real table read through a query. GRD_CODIGO gets the mask "#,##0000". The expected
    // "0007" shows that a whole-number column keeps its mask's four zero places but drops the
    // grouping. PK_GRDANO has no entry in the table definition and still reads "1". The money
    // column VALOR must keep a '.' group separator.
    TKxTestDatabase db;
    db.Execute({QStringLiteral("CREATE TABLE GRDANO (PK_GRDANO INTEGER NOT NULL PRIMARY KEY, ANO INTEGER, "
                               "CODIGO INTEGER, VALOR NUMERIC(15,2))"),
                QStringLiteral("INSERT INTO GRDANO VALUES (1, 2026, 7, 1234.5)")});
    TDCMetaManager* meta = GetMetaManager();
    meta->SetConnection(db.Connection());
    meta->SetUseAppConnection(true);
    meta->LoadDomains();
    meta->Domains()->AddDomain(QStringLiteral("GRD_CODIGO"), 0, QStringLiteral("#,##0000"), 0, 0, false, false);
    TDCTable table;
    table.TableName = QStringLiteral("GRDANO");
    const QList<QPair<QString, QString>> columns{{QStringLiteral("ANO"), QStringLiteral("INTEGER")},
                                                 {QStringLiteral("CODIGO"), QStringLiteral("GRD_CODIGO")},
                                                 {QStringLiteral("VALOR"), QStringLiteral("VALOR_PADRAO")}};
    for (const auto& [name, domain] : columns) {
        TDCColumn* column = table.Columns()->AddItem();
        column->ColumnName = name;
        column->Domain = domain;
    }
    // The table definition is saved and the manager set before the query opens and the grid binds,
    // so the grid's columns are built with these domains.
    meta->SaveObject(otTable, QStringLiteral("GRDANO"), table.SaveToXML(), 0, 0);
    TKxDbGrid::SetDictionaryManager(meta);

    std::unique_ptr<TKxDataSet> data(TKxDataSet::CreateQuery(QStringLiteral("select * from GRDANO")));
    data->Open();
    TKxDataSource source;
    source.SetDataSet(data.get());
    TKxDbGrid grid;
    grid.SetDataSource(&source);
    auto cell = [&](const char* field) {
        return grid.model()->index(0, grid.ColumnOfField(QString::fromLatin1(field))).data().toString();
    };
    EXPECT_EQ(cell("ANO"), QStringLiteral("2026"));
    EXPECT_EQ(cell("PK_GRDANO"), QStringLiteral("1"));
    EXPECT_EQ(cell("CODIGO"), QStringLiteral("0007"));
    EXPECT_EQ(cell("VALOR"), FormatByMask(meta->GetDomainMask(QStringLiteral("VALOR_PADRAO")), 1234.5));
    EXPECT_TRUE(cell("VALOR").contains(QLatin1Char('.'))) << cell("VALOR").toStdString();

    // Detaches the data set and clears the static manager before FreeMetaManager releases it, so
    // no grid is left pointing at the freed manager.
    source.SetDataSet(nullptr);
    TKxDbGrid::SetDictionaryManager(nullptr);
    FreeMetaManager();
}

// A list column is wide enough for what it shows, not only for its declared
// size; a very long text stops at a limit instead of taking the whole grid.
TEST(GridColumns, WidenToTheirContentUpToALimit)
{
    // CURTO holds a text much shorter than its declared size of 200, LONGO holds 180 'M's, and N
    // holds a ten-digit integer. CURTO must be at least as wide as its text. LONGO must be
    // narrower than its text and no wider than max(120, 60 average character widths). N must fit
    // its digits.
    TKxDataSet data;
    data.FieldDefs() = {{QStringLiteral("CURTO"), ftString, 200}, {QStringLiteral("LONGO"), ftString, 200},
                        {QStringLiteral("N"), ftInteger}};
    data.CreateDataSet();
    data.Append();
    const QString empresa = QStringLiteral("Companhia Brasileira de Distribuição Norte Ltda");
    data.FieldByName(QStringLiteral("CURTO"))->SetAsString(empresa);
    data.FieldByName(QStringLiteral("LONGO"))->SetAsString(QString(180, QLatin1Char('M')));
    data.FieldByName(QStringLiteral("N"))->SetAsInteger(1234567890);
    data.Post();
    TKxDataSource source;
    source.SetDataSet(&data);
    TKxDbGrid grid;
    grid.resize(600, 200);
    grid.SetDataSource(&source);
    grid.RebuildColumns();
    const QFontMetrics metrics = grid.fontMetrics();
    const int curto = grid.ColumnOfField(QStringLiteral("CURTO"));
    EXPECT_GE(grid.columnWidth(curto), metrics.horizontalAdvance(empresa));
    const int longo = grid.ColumnOfField(QStringLiteral("LONGO"));
    EXPECT_LT(grid.columnWidth(longo), metrics.horizontalAdvance(QString(180, QLatin1Char('M'))));
    EXPECT_LE(grid.columnWidth(longo), qMax(120, metrics.averageCharWidth() * 60));
    const int n = grid.ColumnOfField(QStringLiteral("N"));
    EXPECT_GE(grid.columnWidth(n), metrics.horizontalAdvance(QStringLiteral("1234567890")));
    // What the view shows is what the columns keep (saved with the grid's settings).
    EXPECT_EQ(grid.Columns()[curto].Width, grid.columnWidth(curto));
    source.SetDataSet(nullptr);
}

// Fitting measures a text once for all its cells: the widths must still be
// those of measuring every cell, wherever the widest text sits and whatever
// the other rows repeat.
TEST(GridColumns, FittedWidthsMatchMeasuringEveryCell)
{
    // Sixty rows place each widest value away from the first rows. The widest client is at row 41,
    // after forty-one short ones. The widest status is at row 0, and every other status is "1",
    // which the hook rewrites. OBS is never set on row 0, is empty on rows where row % 5 == 1, and
    // holds two lines on row 23. The grid's own fitting must give the same widths as the plain
    // delegate measuring each cell.
    TKxDataSet data;
    data.FieldDefs() = {{QStringLiteral("CLIENTE"), ftString, 30}, {QStringLiteral("NUMERO"), ftInteger},
                        {QStringLiteral("STATUS"), ftString, 10}, {QStringLiteral("OBS"), ftString, 40}};
    data.CreateDataSet();
    for (int row = 0; row < 60; ++row) {
        data.Append();
        // The widest client is below forty repeats of a short one; the widest
        // status is the first row's.
        data.FieldByName(QStringLiteral("CLIENTE"))
            ->SetAsString(row == 41 ? QStringLiteral("COMERCIAL ATACADISTA WWW LTDA") : QStringLiteral("ANA"));
        // Rows 3, 10, 17, ..., 59 take a seven-digit value, for example row 3 stores 1000003; the
        // rest store their row number.
        data.FieldByName(QStringLiteral("NUMERO"))->SetAsInteger(row % 7 == 3 ? 1000000 + row : row);
        data.FieldByName(QStringLiteral("STATUS"))->SetAsString(row == 0 ? QStringLiteral("WWWWWWWWWW") : QStringLiteral("1"));
        // Blank and empty notes first, a note of two lines further down.
        if (row % 5 == 1)
            data.FieldByName(QStringLiteral("OBS"))->SetAsString(QString());
        else if (row == 23)
            data.FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("curta\nWWWWWWWWWWWWWWWW"));
        else if (row > 0)
            data.FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("nota %1").arg(row));
        data.Post();
    }
    TKxDataSource source;
    source.SetDataSet(&data);
    TKxDbGrid medido;
    TKxDbGrid celulaACelula;
    // A plain delegate measures every cell.
    celulaACelula.setItemDelegate(new QStyledItemDelegate(&celulaACelula));
    for (TKxDbGrid* grid : {&medido, &celulaACelula}) {
        grid->resize(500, 200);
        // The hook is installed before binding, so both grids fit STATUS to the shown text
        // "Aberto" rather than the stored "1".
        grid->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
            if (field->FieldName() == QLatin1String("STATUS") && text == QLatin1String("1"))
                text = QStringLiteral("Aberto");
        };
        grid->SetDataSource(&source);
        grid->RebuildColumns();
    }
    const QFontMetrics metrics = medido.fontMetrics();
    EXPECT_GE(medido.columnWidth(medido.ColumnOfField(QStringLiteral("CLIENTE"))),
              metrics.horizontalAdvance(QStringLiteral("COMERCIAL ATACADISTA WWW LTDA")));
    for (const char* campo : {"CLIENTE", "NUMERO", "STATUS", "OBS"}) {
        const int coluna = medido.ColumnOfField(QString::fromLatin1(campo));
        EXPECT_EQ(medido.columnWidth(coluna), celulaACelula.columnWidth(coluna)) << campo;
    }
    for (TKxDbGrid* grid : {&medido, &celulaACelula})
        grid->SetDataSource(nullptr);
}

}  // namespace

namespace {

// A column of a field the data set hides from views (Visible false) reads in
// the program's one format, as a shown field does, on every row: never the
// value's machine text ("1234.50", "0.00", "2024-03-10").
TEST(GridColumns, HiddenFieldColumnReadsInTheBrazilianFormat)
{
    // The columns name only their fields, so each format comes from the field itself. VALOR has
    // BCD scale 2, so "1234.5" reads "1.234,50" and "0" reads "0,00". FATOR shows only its value's
    // own places, such as 0,25 and 1,5. Dates read dd/MM/yyyy.
    TKxDbGrid::SetDictionaryManager(nullptr);
    TKxClientDataSet data;
    data.FieldDefs() = {{QStringLiteral("CODIGO"), ftInteger}, {QStringLiteral("VALOR"), ftBCD, 2},
                        {QStringLiteral("FATOR"), ftFloat}, {QStringLiteral("EMISSAO"), ftDate}};
    data.CreateDataSet();
    struct Linha {
        int codigo;
        const char* valor;
        double fator;
    };
    const Linha linhas[] = {{1, "1234.5", 0.25}, {2, "0", 1.5}};
    for (const Linha& linha : linhas) {
        data.Append();
        data.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(linha.codigo);
        data.FieldByName(QStringLiteral("VALOR"))->SetAsString(QString::fromLatin1(linha.valor));
        data.FieldByName(QStringLiteral("FATOR"))->SetAsFloat(linha.fator);
        data.FieldByName(QStringLiteral("EMISSAO"))->SetAsDate(QDate(2024, 3, 10));
        data.Post();
    }
    data.MergeChangeLog();
    // Visible is cleared after the rows are posted and before the grid binds. First makes the
    // first row current.
    for (const char* nome : {"VALOR", "FATOR", "EMISSAO"})
        data.FieldByName(QString::fromLatin1(nome))->Visible = false;
    data.First();
    TKxDataSource source;
    source.SetDataSet(&data);
    TKxDbGrid grid;
    grid.SetDataSource(&source);
    TKxDbGridColumn valor;
    valor.FieldName = QStringLiteral("VALOR");
    TKxDbGridColumn fator;
    fator.FieldName = QStringLiteral("FATOR");
    TKxDbGridColumn emissao;
    emissao.FieldName = QStringLiteral("EMISSAO");
    grid.Columns() = {valor, fator, emissao};
    grid.ColumnsChanged();
    const QStringList esperado[] = {
        {QStringLiteral("1.234,50"), QStringLiteral("0,25"), QStringLiteral("10/03/2024")},
        {QStringLiteral("0,00"), QStringLiteral("1,5"), QStringLiteral("10/03/2024")},
    };
    for (int linha = 0; linha < 2; ++linha)
        for (int coluna = 0; coluna < 3; ++coluna)
            EXPECT_EQ(grid.model()->index(linha, coluna).data().toString(), esperado[linha][coluna])
                << linha << " " << coluna;
}

}  // namespace

namespace {

// Columns without a format of their own: amounts drop the zeros past the
// second place, quantities every trailing zero, registrations and phones
// stored bare show their masks.
TEST(GridColumns, AmountsAndDocumentsReadAsTheUserWritesThem)
{
    // VALORPARCELA pads to two places but keeps longer fractions: 8925 reads "8.925,00" and
    // 0.12345 reads "0,12345". QTDE drops every trailing zero. Fourteen or eleven bare digits in
    // CNPJCPF get their masks, and text that is already punctuated stays as it is. Phones of ten
    // or eleven digits and eight-digit CEPs are masked, while shorter or non-digit text stays as
    // written. The same eleven digits in DESCRICAO stay bare, so the masks depend on the column
    // and not only on the digits.
    TKxDbGrid::SetDictionaryManager(nullptr);
    TKxClientDataSet data;
    data.FieldDefs() = {{QStringLiteral("VALORPARCELA"), ftBCD, 5},   {QStringLiteral("QTDE"), ftBCD, 6},
                        {QStringLiteral("PRECO"), ftCurrency, 4},     {QStringLiteral("CNPJCPF"), ftString, 14},
                        {QStringLiteral("TELEFONE"), ftString, 15},   {QStringLiteral("CEP"), ftString, 8},
                        {QStringLiteral("DESCRICAO"), ftString, 20}};
    data.CreateDataSet();
    struct Linha {
        const char* valores[7];
        const char* vistos[7];
    } linhas[] = {
        {{"8925", "10", "1.5", "11222333000181", "1133334444", "01310100", "12345678901"},
         {"8.925,00", "10", "1,50", "11.222.333/0001-81", "(11) 3333-4444", "01310-100", "12345678901"}},
        {{"0.12345", "2.5", "1.2345", "12345678909", "11987654321", "0131", "CAIXA"},
         {"0,12345", "2,5", "1,2345", "123.456.789-09", "(11) 98765-4321", "0131", "CAIXA"}},
        {{"1", "0.000001", "0", "12.345.678", "ramal 12", "", ""},
         {"1,00", "0,000001", "0,00", "12.345.678", "ramal 12", "", ""}},
    };
    for (const Linha& linha : linhas) {
        data.Append();
        for (int i = 0; i < 7; ++i) {
            // An empty string in valores leaves that field unassigned, and its cell must read
            // empty.
            if (*linha.valores[i])
                data.Fields(i)->SetAsString(QString::fromLatin1(linha.valores[i]));
        }
        data.Post();
    }
    data.MergeChangeLog();
    TKxDataSource source;
    source.SetDataSet(&data);
    TKxDbGrid grid;
    grid.SetDataSource(&source);
    for (int l = 0; l < 3; ++l) {
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(grid.model()->index(l, c).data().toString(), QString::fromLatin1(linhas[l].vistos[c]))
                << l << " " << c;
    }
    // A display format of the field's own stays as it is.
    data.FieldByName(QStringLiteral("QTDE"))->DisplayFormat = QStringLiteral("#,##0.000000");
    // ColumnsChanged is called after DisplayFormat changes, so the grid uses the new format.
    grid.ColumnsChanged();
    EXPECT_TRUE(grid.model()->index(0, 1).data().toString().startsWith(QStringLiteral("10,0000")))
        << grid.model()->index(0, 1).data().toString().toStdString();
    // Headers read as captions.
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Valor Parcela"));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Qtde."));
}

// Quantities keep every place their value carries and no more, whatever the
// column's scale; money beside them keeps its two places; the edit text keeps
// the stored precision.
TEST(GridColumns, QuantitiesShowThePlacesTheirValueCarries)
{
    // The three quantity columns show exactly the places a value carries, whatever their scale:
    // 1.125 reads "1,125", 1234 reads "1.234" and 0 reads "0". Quantities keep the thousands
    // separator. VALORTOTAL is money: 10 reads "10,00", while 1.125 and 0.000001 keep their longer
    // fractions.
    TKxDbGrid::SetDictionaryManager(nullptr);
    TKxClientDataSet data;
    data.FieldDefs() = {{QStringLiteral("QUANTIDADE"), ftBCD, 6}, {QStringLiteral("QTDPEDIDA"), ftFloat},
                        {QStringLiteral("QTDE_ENTREGUE"), ftBCD, 3}, {QStringLiteral("VALORTOTAL"), ftBCD, 6}};
    data.CreateDataSet();
    struct Linha {
        const char* valores[4];
        const char* vistos[4];
    } linhas[] = {
        {{"10", "10", "10", "10"}, {"10", "10", "10", "10,00"}},
        {{"2.5", "2.5", "2.5", "2.5"}, {"2,5", "2,5", "2,5", "2,50"}},
        {{"1.125", "1.125", "1.125", "1.125"}, {"1,125", "1,125", "1,125", "1,125"}},
        {{"1234.000001", "0.5", "1234", "0.000001"}, {"1.234,000001", "0,5", "1.234", "0,000001"}},
        {{"0", "0", "0", "0"}, {"0", "0", "0", "0,00"}},
    };
    for (const Linha& linha : linhas) {
        data.Append();
        for (int i = 0; i < 4; ++i)
            data.Fields(i)->SetAsString(QString::fromLatin1(linha.valores[i]));
        data.Post();
    }
    data.MergeChangeLog();
    TKxDataSource source;
    source.SetDataSet(&data);
    TKxDbGrid grid;
    grid.SetDataSource(&source);
    for (int l = 0; l < int(std::size(linhas)); ++l) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(grid.model()->index(l, c).data().toString(), QString::fromLatin1(linhas[l].vistos[c]))
                << l << " " << c;
    }
    // EditRole returns the stored number rather than the display text, so 1234.000001 keeps all
    // six places for editing.
    EXPECT_DOUBLE_EQ(grid.model()->index(3, 0).data(Qt::EditRole).toDouble(), 1234.000001);
}

}  // namespace
