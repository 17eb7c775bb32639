#include "kxclientdataset.h"
#include "kxexception.h"

#include <gtest/gtest.h>

namespace {

TKxFieldDef Def(const char* name, TFieldType type, int size = 0, bool required = false)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(name);
    d.DataType = type;
    d.Size = size;
    d.Required = required;
    return d;
}

// A table filled on open from Source, as a query would be.
class TRowsDataSet : public TKxClientDataSet {
public:
    QVector<QVector<QVariant>> Source;

protected:
    void InternalOpen() override
    {
        for (QVector<QVariant> row : std::as_const(Source))
            LoadRow(std::move(row));
    }
};

} // namespace

// Fields are made when asked for and their layout is shared between data
// sets of the same definitions: what one data set's owner sets must never
// show on another, and definitions changed in place must be seen.
TEST(ClientDataSetFields, DataSetsOfTheSameDefinitionsKeepFieldsOfTheirOwn)
{
    const QVector<TKxFieldDef> defs{Def("CODIGO", ftInteger), Def("NOME", ftString, 10)};
    TRowsDataSet a, b;
    a.FieldDefs() = defs;
    b.FieldDefs() = defs;
    a.Source = {{1, QStringLiteral("ANA")}};
    b.Source = {{2, QStringLiteral("BIA")}};
    a.Open();
    b.Open();
    a.FieldByName(QStringLiteral("NOME"))->DisplayLabel = QStringLiteral("Nome");
    EXPECT_NE(a.FieldByName(QStringLiteral("NOME")), b.FieldByName(QStringLiteral("NOME")));
    EXPECT_EQ(b.FieldByName(QStringLiteral("NOME"))->DisplayLabel, QStringLiteral("NOME"));
    EXPECT_EQ(b.FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("BIA"));
    EXPECT_EQ(b.FieldByName(QStringLiteral("NOME"))->DataSet(), &b);

    // Changed in place after both opened: only b's reopen sees it.
    b.Close();
    b.FieldDefs()[1].Name = QStringLiteral("APELIDO");
    b.Open();
    EXPECT_EQ(b.FieldNames(), QStringList({"CODIGO", "APELIDO"}));
    EXPECT_EQ(b.FindField(QStringLiteral("NOME")), nullptr);
    EXPECT_EQ(b.FieldByName(QStringLiteral("APELIDO"))->AsString(), QStringLiteral("BIA"));
    EXPECT_EQ(a.FieldNames(), QStringList({"CODIGO", "NOME"}));
    a.Close();
    a.Open();
    EXPECT_EQ(a.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("ANA"));
}

TEST(ClientDataSetFields, ReopenWithOtherColumnsKeepsTheFieldsOfTheSameNameAndType)
{
    TRowsDataSet ds;
    ds.FieldDefs() = {Def("CODIGO", ftInteger), Def("NOME", ftString, 10), Def("VALOR", ftFloat),
                      Def("OBS", ftString, 5)};
    ds.Source = {{1, QStringLiteral("ANA"), 2.5, QStringLiteral("X")}};
    ds.Open();
    TKxField* nome = ds.FieldByName(QStringLiteral("NOME"));
    nome->DisplayLabel = QStringLiteral("Nome");
    ds.Close();
    // NOME moves, VALOR changes type, OBS goes, DATA comes.
    ds.FieldDefs() = {Def("DATA", ftDate), Def("VALOR", ftInteger), Def("CODIGO", ftInteger), Def("NOME", ftString, 10)};
    ds.Source = {{QDate(2024, 5, 1), 7, 1, QStringLiteral("ANA")}};
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 4);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")), nome);
    EXPECT_EQ(nome->Index(), 3);
    EXPECT_EQ(nome->DisplayLabel, QStringLiteral("Nome"));
    EXPECT_EQ(nome->AsString(), QStringLiteral("ANA"));
    TKxField* valorNovo = ds.FieldByName(QStringLiteral("VALOR"));
    EXPECT_EQ(valorNovo->DataType(), ftInteger);
    EXPECT_EQ(valorNovo->AsInteger(), 7);
    EXPECT_EQ(ds.FindField(QStringLiteral("OBS")), nullptr);
    EXPECT_EQ(ds.Fields(0)->AsDate(), QDate(2024, 5, 1));
    EXPECT_EQ(ds.Fields(4), nullptr);
}

TEST(ClientDataSetFields, DuplicateNamesFindTheFirstAndKeepTheirOrderAcrossAReopen)
{
    TRowsDataSet ds;
    ds.FieldDefs() = {Def("NOME", ftString, 10), Def("NOME", ftString, 10)};
    ds.Source = {{QStringLiteral("A"), QStringLiteral("B")}};
    ds.Open();
    TKxField* primeiro = ds.Fields(0);
    TKxField* segundo = ds.Fields(1);
    EXPECT_EQ(ds.FindField(QStringLiteral("NOME")), primeiro);
    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.Fields(0), primeiro);
    EXPECT_EQ(ds.Fields(1), segundo);
    EXPECT_EQ(segundo->AsString(), QStringLiteral("B"));
}

// A column never asked for still has its definition's rule.
TEST(ClientDataSetFields, RequiredColumnNeverAskedForStillStopsThePost)
{
    TRowsDataSet ds;
    ds.FieldDefs() = {Def("CODIGO", ftInteger), Def("NOME", ftString, 10, true), Def("OBS", ftString, 10, true)};
    ds.Open();
    ds.Append();
    ds.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(1);
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("ANA"));
    try {
        ds.Post();
        FAIL() << "OBS is required";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-Campo 'Obs.' precisa ser preenchido."));
    }
    // The owner's word overrides the definition once the field exists.
    ds.FieldByName(QStringLiteral("OBS"))->Required = false;
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
}

// The same name objects asked for again (as a business object asks for its
// keys at every row) find the field of the layout open now, and a name
// changed in place by its owner is looked up as the new name.
TEST(ClientDataSetFields, NamesAskedAgainFollowReopensAndChangedNames)
{
    TRowsDataSet ds;
    const QString codigo = QStringLiteral("codigo");
    const QString obs = QStringLiteral("OBS");
    const QString nome = QStringLiteral("NOME");
    ds.FieldDefs() = {Def("CODIGO", ftInteger), Def("NOME", ftString, 10)};
    ds.Open();
    ASSERT_NE(ds.FindField(codigo), nullptr);
    EXPECT_EQ(ds.FindField(codigo)->Index(), 0);
    EXPECT_EQ(ds.FindField(obs), nullptr);
    EXPECT_EQ(ds.FindField(nome)->Index(), 1);
    // Twenty names asked in between push the first ones out of what is kept.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ds.FindField(QStringLiteral("X%1").arg(i)), nullptr);
    EXPECT_EQ(ds.FindField(codigo)->Index(), 0);
    // The very string asked for, then changed in place by its owner.
    QString mudado = QStringLiteral("CODIGO").toLower();
    EXPECT_EQ(ds.FindField(mudado)->Index(), 0);
    mudado.replace(QStringLiteral("codigo"), QStringLiteral("nome"));
    EXPECT_EQ(ds.FindField(mudado)->Index(), 1);
    mudado[0] = QLatin1Char('x');
    EXPECT_EQ(ds.FindField(mudado), nullptr);
    mudado[0] = QLatin1Char('n');
    ds.Close();
    ds.FieldDefs() = {Def("OBS", ftString, 5), Def("NOME", ftString, 10), Def("CODIGO", ftInteger)};
    ds.Open();
    EXPECT_EQ(ds.FindField(codigo)->Index(), 2);
    ASSERT_NE(ds.FindField(obs), nullptr);
    EXPECT_EQ(ds.FindField(obs)->Index(), 0);
    EXPECT_EQ(ds.FindField(mudado)->Index(), 1);
}
