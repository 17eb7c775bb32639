/*
 * Tests a Qt item model that presents a client data set: rows of the data set become model rows,
 * visible fields become columns, and edits through setData are posted back to the record. The
 * fixture builds five fields, hides one, relabels one and makes one read-only. It then appends
 * three rows and merges the change log, so each test starts with no pending changes and the cursor
 * on the first row.
 */
#include "kxdatasetmodel.h"

#include "kxclientdataset.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TKxFieldDef MakeDef(const QString& name, TFieldType type, int size = 0, int precision = 0)
{
    TKxFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Precision = precision;
    return def;
}

class DataSetModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ds.FieldDefs() = {
            MakeDef(QStringLiteral("CODIGO"), ftInteger),
            MakeDef(QStringLiteral("NOME"), ftString, 40),
            MakeDef(QStringLiteral("VALOR"), ftBCD, 2, 15),
            MakeDef(QStringLiteral("EMISSAO"), ftDate),
            MakeDef(QStringLiteral("OCULTO"), ftString, 10),
        };
        m_ds.CreateDataSet();
        m_ds.FieldByName(QStringLiteral("OCULTO"))->Visible = false;
        m_ds.FieldByName(QStringLiteral("NOME"))->DisplayLabel = QStringLiteral("Nome do cliente");
        m_ds.FieldByName(QStringLiteral("CODIGO"))->ReadOnly = true;
        AddRow(1, QStringLiteral("ANA"), TKxDecimal(123450, 2), QDate(2024, 1, 31));
        AddRow(2, QStringLiteral("BIA"), TKxDecimal(5, 2), QDate(2024, 2, 1));
        // The third row leaves EMISSAO unset, so its date cell must read as an empty string.
        AddRow(3, QStringLiteral("CAIO"), TKxDecimal(0, 2), QDate());
        // Merging here makes ChangeCount start at zero, so one edited row later counts as exactly
        // one change.
        m_ds.MergeChangeLog();
        m_ds.First();
    }

    void AddRow(int codigo, const QString& nome, const TKxDecimal& valor, const QDate& emissao)
    {
        m_ds.Append();
        m_ds.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(codigo);
        m_ds.FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
        m_ds.FieldByName(QStringLiteral("VALOR"))->SetAsBCD(valor);
        // An invalid date leaves the field null instead of storing a date.
        if (emissao.isValid())
            m_ds.FieldByName(QStringLiteral("EMISSAO"))->SetAsDate(emissao);
        m_ds.Post();
    }

    TKxClientDataSet m_ds;
};

TEST_F(DataSetModel, ShowsVisibleRowsAndFieldsWithoutMovingTheCursor)
{
    TKxDataSetModel model(&m_ds);
    EXPECT_EQ(model.rowCount(), 3);
    // Five fields minus the hidden OCULTO give four columns; column 1 takes the display label set
    // in SetUp.
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome do cliente"));
    // No label was set for CODIGO, yet the model is expected to show it as Código.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    // Moving to the last row first proves that reading cells by model row leaves the cursor alone,
    // which RecNo staying 3 confirms below.
    m_ds.Last();
    // TKxDecimal(123450, 2) is 1234.50, shown with a dot for thousands and a comma for decimals.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("1.234,50"));
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("0,05"));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("31/01/2024"));
    EXPECT_EQ(model.data(model.index(2, 3)).toString(), QString());
    EXPECT_EQ(model.data(model.index(1, 1), Qt::EditRole).toString(), QStringLiteral("BIA"));
    EXPECT_EQ(m_ds.RecNo(), 3);
    // CODIGO was made read-only, so its cells lack the editable flag while NOME's have it.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(DataSetModel, SetDataEditsAndPostsTheRow)
{
    TKxDataSetModel model(&m_ds);
    int changed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex&) {
        EXPECT_EQ(from.row(), 1);
        ++changed;
    });
    // Editing row 1 must move to that record, post it and leave the data set browsing on record 2
    // with one logged change.
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("BEATRIZ")));
    EXPECT_GT(changed, 0);
    EXPECT_EQ(m_ds.State(), dsBrowse);
    EXPECT_EQ(m_ds.RecNo(), 2);
    EXPECT_EQ(m_ds.ChangeCount(), 1);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("BEATRIZ"));
    // Both refusals must still leave the data set in browse mode, not stuck in edit.
    EXPECT_FALSE(model.setData(model.index(1, 0), 9));  // read-only
    EXPECT_FALSE(model.setData(model.index(1, 3), QStringLiteral("não é data")));
    EXPECT_EQ(m_ds.State(), dsBrowse);
}

TEST_F(DataSetModel, ResetsWhenRowsComeAndGo)
{
    TKxDataSetModel model(&m_ds);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&]() { ++resets; });
    // AddRow appends and posts, leaving the cursor on the new fourth row, which Delete then
    // removes.
    AddRow(4, QStringLiteral("DANI"), TKxDecimal(1, 2), QDate());
    EXPECT_EQ(model.rowCount(), 4);
    m_ds.Delete();
    EXPECT_EQ(model.rowCount(), 3);
    m_ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    // Append, delete and close each change the set of rows, so at least three resets are expected.
    EXPECT_GE(resets, 3);
}

} // namespace

// A plain data set freed before its model: the model empties itself and its
// own end no longer touches the dead data set.
TEST(DataSetModelLifetime, DataSetFreedFirstLeavesAnEmptyModel)
{
    auto ds = std::make_unique<TKxClientDataSet>();
    ds->FieldDefs() = {MakeDef(QStringLiteral("CODIGO"), ftInteger)};
    ds->CreateDataSet();
    ds->Append();
    ds->Fields(0)->SetAsInteger(7);
    ds->Post();
    auto model = std::make_unique<TKxDataSetModel>(ds.get());
    ASSERT_EQ(model->rowCount(), 1);
    ds.reset();
    EXPECT_EQ(model->rowCount(), 0);
    // A null DataSet() shows the model has dropped its pointer to the freed object.
    EXPECT_EQ(model->DataSet(), nullptr);
    model.reset();
}
