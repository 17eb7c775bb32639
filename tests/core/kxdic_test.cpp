/*
 * Checks the field-rule dictionary: TKxDicList loads kxDic rows for a table, turns their text
 * codes into severities and types, and checks the current row of a validation query against
 * required, range, list, unique and compare rules. The fixture builds DicTeste with three rows,
 * keys 1 and 2 in company 1 and key 3 in company 2 with codes A1, A2 and A1; AddRule writes one
 * kxDic row, and EntityOn returns a TEntidadeDic with the rules loaded and a row in edit or insert
 * state. A failing rule yields a line "DisplayName, message. [FIELD,DisplayName,Severity]", which
 * the entity exposes through Errors().
 */
#include "kxdiclist.h"

#include "entidadecustom.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// One kxDic row: the columns not given stay null.
struct TDicRow {
    // The column the rule applies to; Name is the display name used in the messages.
    QString Field;
    QString Name;
    // Defaults to "N", which leaves the required check off (an empty TIPO in ListRule yields only
    // the list line); set to a null QString, the column is NULL and the field is required as an
    // error.
    QString Empty = QStringLiteral("N");
    QString Unique;
    // Comma-separated scope columns; loading splits them and trims the spaces.
    QString UniqueScope;
    QString List;
    // Allowed values separated by semicolons, e.g. "A;B;C".
    QString ListValue;
    QString Range;
    // U checks only the start bound, D only the end, B both, as does a fresh item.
    QString RangeType;
    // Bounds are text: numbers may use a decimal comma ("100,50") and dates are day/month/year
    // ("31/12/2024").
    QString Start;
    QString End;
    QString Compare;
    // The other column the value is compared with; the message names this column, not a display
    // name.
    QString CompareField;
    // Codes U, D, E, L and G; an empty or unknown code reads as greater.
    QString CompareType;
};

// An entity over the dictionary's test table with the rules switched on.
class TEntidadeDic : public TEntidadeCustom {
protected:
    // Switches the dictionary on, so the rules that Rules loads take part in CheckField,
    // ValidateRecord and Save.
    void DefineEntity() override
    {
        SetTableName(QStringLiteral("DicTeste"));
        SetKeyField(QStringLiteral("PK_DicTeste"));
        SetUseDictionary(true);
    }

public:
    // Public entry to the protected LoadDictionary.
    void Rules() { LoadDictionary(); }
};

class KxDicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Row 1's DTINICIO of 1 January 2024 is the compare test's reference, and the codes per
        // company drive the unique tests.
        m_db.Execute({
            QStringLiteral("CREATE TABLE DicTeste (PK_DicTeste INTEGER NOT NULL PRIMARY KEY, FK_Empresa INTEGER, "
                           "CODIGO VARCHAR(10), NOME VARCHAR(40), QTD INTEGER, VALOR NUMERIC(15,2), "
                           "DTINICIO DATE, DTFIM DATE, TIPO VARCHAR(1))"),
            QStringLiteral("INSERT INTO DicTeste VALUES (1, 1, 'A1', 'Um', 5, 10.00, '2024-01-01', '2024-01-31', 'A')"),
            QStringLiteral("INSERT INTO DicTeste VALUES (2, 1, 'A2', 'Dois', 5, 20.00, '2024-02-01', '2024-02-28', 'B')"),
            QStringLiteral("INSERT INTO DicTeste VALUES (3, 2, 'A1', 'Tres', 5, 30.00, '2024-03-01', '2024-03-31', 'C')"),
        });
    }

    // Rules must be added before EntityOn, since that is where the dictionary is read.
    void AddRule(const TDicRow& row)
    {
        // The table name is written in lower case while the entity uses "DicTeste", so the lookup
        // must ignore case for any rule to load.
        const QString sql = QStringLiteral(
            "INSERT INTO kxDic (pk_kxDic, TableName, FieldName, Name, CheckEmpty, CheckUnique, CheckUniqueScope, "
            "CheckList, CheckListValue, CheckRange, CheckRangeType, CheckStartRangeValue, CheckEndRangeValue, "
            "CheckCompare, CheckCompareField, CheckCompareType) VALUES (?, 'dicteste', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?)");
        // A null QString becomes SQL NULL rather than an empty string, so a TDicRow field left
        // unset stays NULL in the table.
        auto text = [](const QString& s) { return s.isNull() ? QVariant() : QVariant(s); };
        // Incremented before use: the first rule gets key 1 and each later one the next.
        ++m_nextRule;
        const QVariantList values = {m_nextRule, row.Field, row.Name, text(row.Empty), text(row.Unique),
                                     text(row.UniqueScope), text(row.List), text(row.ListValue), text(row.Range),
                                     text(row.RangeType), text(row.Start), text(row.End), text(row.Compare),
                                     text(row.CompareField), text(row.CompareType)};
        TKxConnection* connection = GetDefaultConnection();
        connection->RunInTransaction([&](TFbTransaction& transaction) {
            TFbStatement statement(connection->Database(), transaction);
            statement.Prepare(sql);
            // Values bind by position, 0 to 14, in the order of the column list above.
            for (int i = 0; i < values.size(); ++i)
                statement.SetParam(i, values[i]);
            statement.Execute();
        });
    }

    // The entity on row `key` in edit state (0: a new row in insert state).
    TEntidadeCustom::Ptr<TEntidadeDic> EntityOn(int key)
    {
        // The dictionary is loaded before the row is loaded or inserted.
        auto entity = TEntidadeCustom::Create<TEntidadeDic>();
        entity->Rules();
        if (key > 0) {
            // EXPECT rather than ASSERT: a missing row marks the test failed but the entity is
            // still returned.
            EXPECT_TRUE(entity->Load(key));
            entity->Edit();
        } else {
            entity->Insert();
        }
        return entity;
    }

    void Set(TEntidadeCustom* entity, const char* field, const QVariant& value)
    {
        TKxField* f = entity->DataSet()->FieldByName(QLatin1String(field));
        // A null QVariant clears the field, so a case can ask for null as well as for zero or an
        // empty value.
        if (value.isNull())
            f->Clear();
        else
            f->SetValue(value);
    }

    TKxTestDatabase m_db;
    int m_nextRule = 0;
};

TEST_F(KxDicTest, LoadDictionaryReadsTheRowsOfTheTable)
{
    // Two rows for QTD: the list keeps one QTD item, carrying the second row's values (name
    // Quantidade, warning, less or equal).
    TDicRow later{QStringLiteral("QTD"), QStringLiteral("Quantidade")};
    later.Empty = QStringLiteral("W");
    later.CompareType = QStringLiteral("LE");
    AddRule({QStringLiteral("QTD"), QStringLiteral("Qtd")});
    AddRule(later);
    TDicRow nome{QStringLiteral("NOME"), QStringLiteral("Nome")};
    nome.Empty = QString();  // empty: required as an error
    nome.UniqueScope = QStringLiteral("FK_Empresa, CODIGO");
    AddRule(nome);

    TKxDicList list;
    // Loading without a table name throws.
    EXPECT_THROW(list.LoadDictionary(), EKxError);
    list.SetTableName(QStringLiteral("DicTeste"));
    list.LoadDictionary();
    // QTD and NOME: the duplicate QTD rows collapse, so the count is 2.
    ASSERT_EQ(list.Count(), 2);
    // Find ignores case.
    TKxDicItem* qtd = list.Find(QStringLiteral("qtd"));
    ASSERT_TRUE(qtd);
    EXPECT_EQ(qtd->DisplayName, QStringLiteral("Quantidade"));
    EXPECT_EQ(qtd->CheckEmpty, kdsWarning);
    EXPECT_EQ(qtd->CheckCompareType, kctLessEqual);
    // Items keep load order, QTD at 0 and NOME at 1; indexes out of range give nullptr.
    TKxDicItem* nomeItem = list.Item(1);
    ASSERT_TRUE(nomeItem);
    EXPECT_EQ(nomeItem->CheckEmpty, kdsError);
    EXPECT_EQ(nomeItem->CheckUniqueScope, (QStringList{QStringLiteral("FK_Empresa"), QStringLiteral("CODIGO")}));
    // A NULL compare code on a loaded row reads as greater.
    EXPECT_EQ(nomeItem->CheckCompareType, kctGreater);
    EXPECT_EQ(list.Item(2), nullptr);
    EXPECT_EQ(list.Item(-1), nullptr);
    EXPECT_EQ(list.Find(QStringLiteral("VALOR")), nullptr);
    // Add on an existing name, in any case, returns the item already there.
    EXPECT_EQ(list.Add(QStringLiteral("Qtd")), qtd);

    // A fresh item is required as an error and compares by greater or equal.
    TKxDicItem* fresh = list.Add(QStringLiteral("VALOR"));
    // A fresh item differs from a loaded one with NULL codes: it compares by greater or equal
    // instead of greater.
    EXPECT_EQ(fresh->CheckEmpty, kdsError);
    EXPECT_EQ(fresh->CheckRangeType, krtBoth);
    EXPECT_EQ(fresh->CheckCompareType, kctGreaterEqual);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(KxDicTest, SeverityAndTypeTexts)
{
    EXPECT_EQ(TKxDicItem::SeverityOf(QStringLiteral("E")), kdsError);
    EXPECT_EQ(TKxDicItem::SeverityOf(QStringLiteral("W")), kdsWarning);
    EXPECT_EQ(TKxDicItem::SeverityOf(QStringLiteral("X")), kdsOff);
    // Any text other than E or W, including an empty one, turns the check off.
    EXPECT_EQ(TKxDicItem::SeverityOf(QString()), kdsOff);
    // Empty and unknown compare codes fall back to greater.
    const std::pair<const char*, TKxDicCompareType> compares[] = {
        {"U", kctGreater}, {"D", kctLess}, {"E", kctEqual}, {"L", kctLessEqual},
        {"G", kctGreaterEqual}, {"", kctGreater}, {"Z", kctGreater}};
    for (const auto& [text, type] : compares)
        EXPECT_EQ(TKxDicItem::CompareTypeOf(QLatin1String(text)), type) << text;
    EXPECT_EQ(TKxDicItem::RangeTypeOf(QStringLiteral("U")), krtUp);
    EXPECT_EQ(TKxDicItem::RangeTypeOf(QStringLiteral("D")), krtDown);
    EXPECT_EQ(TKxDicItem::RangeTypeOf(QStringLiteral("B")), krtBoth);
}

TEST_F(KxDicTest, RequiredRulePerFieldKind)
{
    TDicRow qtd{QStringLiteral("QTD"), QStringLiteral("Quantidade")};
    qtd.Empty = QStringLiteral("E");
    // A failing required rule hides the item's other rules.
    qtd.Range = QStringLiteral("E");
    qtd.Start = QStringLiteral("1");
    qtd.End = QStringLiteral("3");
    AddRule(qtd);
    TDicRow nome{QStringLiteral("NOME"), QStringLiteral("Nome")};
    nome.Empty = QStringLiteral("W");
    AddRule(nome);
    TDicRow data{QStringLiteral("DTINICIO"), QStringLiteral("Início")};
    data.Empty = QString();
    AddRule(data);

    // Each failing case yields exactly one line: for QTD 0 the range 1..3 also fails but is not
    // reported.
    const QString qtdLine = QStringLiteral("Quantidade, está vazio(a) ou zerado(a). [QTD,Quantidade,Error]");
    const QString nomeLine = QStringLiteral("Nome, está vazio(a) ou zerado(a). [NOME,Nome,Warning]");
    const QString dataLine = QStringLiteral("Início, está vazio(a) ou zerado(a). [DTINICIO,Início,Error]");
    struct Case {
        const char* field;
        QVariant value;
        QString line;  // empty: passes
    };
    // Zero and null both fail for a number; an empty and a null name fail but a single space
    // passes, so the check does not trim; only a null date fails.
    const Case cases[] = {
        {"QTD", QVariant(0), qtdLine},
        {"QTD", QVariant(), qtdLine},
        {"QTD", QVariant(2), QString()},
        {"NOME", QVariant(QString()), nomeLine},
        {"NOME", QVariant(), nomeLine},
        {"NOME", QVariant(QStringLiteral(" ")), QString()},
        {"DTINICIO", QVariant(), dataLine},
        {"DTINICIO", QVariant(QDate(2024, 5, 1)), QString()},
    };
    // One entity on row 1 serves every case; each CheckField replaces the errors of the one
    // before.
    auto entity = EntityOn(1);
    for (const Case& c : cases) {
        Set(entity.get(), c.field, c.value);
        entity->CheckField(QLatin1String(c.field));
        EXPECT_EQ(entity->Errors(), c.line.isEmpty() ? QStringList() : QStringList{c.line})
            << c.field << " " << c.value.toString().toStdString();
    }
}

TEST_F(KxDicTest, RangeRule)
{
    TDicRow both{QStringLiteral("VALOR"), QStringLiteral("Valor")};
    both.Range = QStringLiteral("E");
    both.Start = QStringLiteral("10");
    // The decimal comma reads as a decimal point: the upper bound is 100.5.
    both.End = QStringLiteral("100,50");
    AddRule(both);
    TDicRow up{QStringLiteral("QTD"), QStringLiteral("Quantidade")};
    up.Range = QStringLiteral("W");
    up.RangeType = QStringLiteral("U");
    // Only the start bound is checked: 4 fails, 5 and 500 pass.
    up.Start = QStringLiteral("5");
    AddRule(up);
    TDicRow down{QStringLiteral("DTFIM"), QStringLiteral("Fim")};
    down.Range = QStringLiteral("E");
    down.RangeType = QStringLiteral("D");
    // Only the end bound is checked: 31/12/2024 passes, 1 January 2025 fails.
    down.End = QStringLiteral("31/12/2024");
    AddRule(down);

    const QString valor = QStringLiteral("Valor, está fora da faixa de valores permitidos. [VALOR,Valor,Error]");
    const QString qtd =
        QStringLiteral("Quantidade, está fora da faixa de valores permitidos. [QTD,Quantidade,Warning]");
    const QString fim = QStringLiteral("Fim, está fora da faixa de valores permitidos. [DTFIM,Fim,Error]");
    struct Case {
        const char* field;
        QVariant value;
        QString line;
    };
    // Both bounds are inclusive: 10.0 and 100.5 pass while 9.99 and 100.51 fail.
    const Case cases[] = {
        {"VALOR", 9.99, valor},  {"VALOR", 10.0, QString()}, {"VALOR", 100.5, QString()},
        {"VALOR", 100.51, valor}, {"QTD", 4, qtd},           {"QTD", 5, QString()},
        {"QTD", 500, QString()},  {"DTFIM", QDate(2024, 12, 31), QString()},
        {"DTFIM", QDate(2025, 1, 1), fim},
    };
    auto entity = EntityOn(1);
    for (const Case& c : cases) {
        Set(entity.get(), c.field, c.value);
        // CheckField answers true exactly when a line is produced, warnings included.
        EXPECT_EQ(entity->CheckField(QLatin1String(c.field)), !c.line.isEmpty()) << c.field;
        EXPECT_EQ(entity->Errors(), c.line.isEmpty() ? QStringList() : QStringList{c.line})
            << c.field << " " << c.value.toString().toStdString();
    }
}

TEST_F(KxDicTest, ListRule)
{
    TDicRow tipo{QStringLiteral("TIPO"), QStringLiteral("Tipo")};
    tipo.List = QStringLiteral("W");
    tipo.ListValue = QStringLiteral("A;B;C");
    AddRule(tipo);
    const QString line = QStringLiteral("Tipo, está fora da faixa de valores permitidos. [TIPO,Tipo,Warning]");
    auto entity = EntityOn(1);
    // Only a listed value passes; an unlisted one, an empty string and null all fail, and with
    // Empty left at N only the list line appears.
    const std::pair<QVariant, bool> cases[] = {
        {QStringLiteral("B"), true}, {QStringLiteral("X"), false}, {QString(), false}, {QVariant(), false}};
    for (const auto& [value, passes] : cases) {
        Set(entity.get(), "TIPO", value);
        entity->CheckField(QStringLiteral("TIPO"));
        EXPECT_EQ(entity->Errors(), passes ? QStringList() : QStringList{line}) << value.toString().toStdString();
    }
}

TEST_F(KxDicTest, UniqueRuleWithScopeExcludesTheRowBeingEdited)
{
    TDicRow codigo{QStringLiteral("CODIGO"), QStringLiteral("Código")};
    codigo.Unique = QStringLiteral("E");
    codigo.UniqueScope = QStringLiteral("FK_Empresa");
    AddRule(codigo);
    const QString line =
        QStringLiteral("Existe outro Código, com o mesmo valor já cadastrado. [CODIGO,Código,Error]");

    // Row 1 keeps its own code: the row itself is excluded by its key.
    auto entity = EntityOn(1);
    // Row 1 holds A1 in company 1; the only other A1 is row 3 in company 2, so it passes.
    EXPECT_FALSE(entity->CheckField(QStringLiteral("CODIGO")));
    // The code of row 2 in the same company is taken.
    Set(entity.get(), "CODIGO", QStringLiteral("A2"));
    EXPECT_TRUE(entity->CheckField(QStringLiteral("CODIGO")));
    EXPECT_EQ(entity->Errors(), QStringList{line});
    // Row 3 holds "A1" in another company: outside the scope.
    entity = EntityOn(3);
    EXPECT_FALSE(entity->CheckField(QStringLiteral("CODIGO")));

    // A new row has no key to exclude.
    entity = EntityOn(0);
    // Company 1 puts the new row in the same scope as rows 1 and 2, so A1 clashes with row 1 and
    // Z9 with nothing.
    Set(entity.get(), "FK_Empresa", 1);
    Set(entity.get(), "CODIGO", QStringLiteral("A1"));
    EXPECT_TRUE(entity->CheckField(QStringLiteral("CODIGO")));
    Set(entity.get(), "CODIGO", QStringLiteral("Z9"));
    EXPECT_FALSE(entity->CheckField(QStringLiteral("CODIGO")));
    // Values reach the SQL bound: a quote is only a character.
    Set(entity.get(), "CODIGO", QStringLiteral("' OR ''='"));
    EXPECT_FALSE(entity->CheckField(QStringLiteral("CODIGO")));
}

TEST_F(KxDicTest, UniqueRuleOnTheKeyFieldCountsTheRowItself)
{
    TDicRow key{QStringLiteral("PK_DicTeste"), QStringLiteral("Código interno")};
    key.Unique = QStringLiteral("W");
    AddRule(key);
    auto entity = EntityOn(2);
    // Row 2 keeping its own key passes.
    EXPECT_FALSE(entity->CheckField(QStringLiteral("PK_DicTeste")));
    entity = EntityOn(0);
    Set(entity.get(), "PK_DicTeste", 2);
    // A new row given key 2 clashes with row 2; CheckField answers true although the rule is only
    // a warning, and the line ends with the display name and Warning.
    EXPECT_TRUE(entity->CheckField(QStringLiteral("PK_DicTeste")));
    EXPECT_TRUE(entity->Errors().first().endsWith(QStringLiteral("[PK_DicTeste,Código interno,Warning]")));
}

TEST_F(KxDicTest, UniqueRuleRefusesNamesThatAreNotIdentifiers)
{
    TDicRow codigo{QStringLiteral("CODIGO"), QStringLiteral("Código")};
    codigo.Unique = QStringLiteral("E");
    codigo.UniqueScope = QStringLiteral("FK_Empresa=1 OR 1");
    AddRule(codigo);
    auto entity = EntityOn(1);
    // The scope text is not a list of column names, so the check throws EKxError.
    EXPECT_THROW(entity->CheckField(QStringLiteral("CODIGO")), EKxError);
}

TEST_F(KxDicTest, CompareRule)
{
    TDicRow fim{QStringLiteral("DTFIM"), QStringLiteral("Fim")};
    fim.Compare = QStringLiteral("E");
    fim.CompareField = QStringLiteral("DTINICIO");
    fim.CompareType = QStringLiteral("G");
    AddRule(fim);
    const QString line = QStringLiteral("Fim, deve ser maior ou igual a DTINICIO. [DTFIM,Fim,Error]");
    auto entity = EntityOn(1);  // 01/01/2024
    // G means greater or equal: an equal date passes, one a day before 1 January 2024 fails.
    const std::pair<QDate, bool> cases[] = {
        {QDate(2024, 1, 1), true}, {QDate(2024, 2, 1), true}, {QDate(2023, 12, 31), false}};
    for (const auto& [value, passes] : cases) {
        Set(entity.get(), "DTFIM", value);
        entity->CheckField(QStringLiteral("DTFIM"));
        EXPECT_EQ(entity->Errors(), passes ? QStringList() : QStringList{line}) << value.toString().toStdString();
    }
}

TEST_F(KxDicTest, CompareRelationTexts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"U", "maior que"}, {"D", "menor que"}, {"E", "igual a"}, {"L", "menor ou igual a"},
        {"G", "maior ou igual a"}};
    for (const auto& [type, relation] : cases) {
        // A new list and query each round, so items from earlier codes do not accumulate.
        TKxDicList list;
        TKxDataSet query;
        // An in-memory dataset with A = -1 and B = 5 serves as the validation query, so no table
        // is needed.
        query.FieldDefs() = {TKxFieldDef{QStringLiteral("A"), ftInteger}, TKxFieldDef{QStringLiteral("B"), ftInteger}};
        query.CreateDataSet();
        query.Append();
        query.FieldByName(QStringLiteral("A"))->SetAsInteger(-1);
        query.FieldByName(QStringLiteral("B"))->SetAsInteger(5);
        list.SetValidQuery(&query);
        TKxDicItem* item = list.Add(QStringLiteral("A"));
        item->DisplayName = QStringLiteral("A");
        // Required check off, so -1 is judged by the compare rule alone.
        item->CheckEmpty = kdsOff;
        item->CheckCompare = kdsWarning;
        item->CheckCompareField = QStringLiteral("B");
        item->CheckCompareType = TKxDicItem::CompareTypeOf(QLatin1String(type));
        // -1 is less than 5, so only D (less) and L (less or equal) pass; U, E and G each give a
        // line naming the relation.
        const bool passes = std::string(type) == "D" || std::string(type) == "L";
        const QString expected = QStringLiteral("A, deve ser ") + QString::fromUtf8(relation) +
                                 QStringLiteral(" B. [A,A,Warning]");
        // ValidField returns the line itself, empty when the field passes.
        EXPECT_EQ(list.ValidField(QStringLiteral("A")), passes ? QString() : expected) << type;
    }
}

TEST_F(KxDicTest, ValidRecordJoinsTheFieldsInOrderAndSaveRefusesOnErrors)
{
    TDicRow nome{QStringLiteral("NOME"), QStringLiteral("Nome")};
    nome.Empty = QStringLiteral("E");
    AddRule(nome);
    TDicRow qtd{QStringLiteral("QTD"), QStringLiteral("Quantidade")};
    qtd.Empty = QStringLiteral("W");
    AddRule(qtd);

    auto entity = EntityOn(0);
    Set(entity.get(), "QTD", 0);
    // Save refuses while any rule fails; NOME's error line comes before QTD's, whose zero fails as
    // a warning.
    EXPECT_FALSE(entity->Save());
    const QStringList expected = {
        QStringLiteral("Nome, está vazio(a) ou zerado(a). [NOME,Nome,Error]"),
        QStringLiteral("Quantidade, está vazio(a) ou zerado(a). [QTD,Quantidade,Warning]")};
    EXPECT_EQ(entity->Errors(), expected);
    // Refused, the row stays in insert state.
    EXPECT_EQ(entity->DataSet()->State(), dsInsert);

    Set(entity.get(), "NOME", QStringLiteral("Quatro"));
    Set(entity.get(), "QTD", 1);
    // With both fields fixed Save posts and the dataset returns to browse.
    EXPECT_TRUE(entity->Save());
    EXPECT_EQ(entity->DataSet()->State(), dsBrowse);
}

TEST_F(KxDicTest, ChecksNeedAValidationQuery)
{
    TKxDicList list;
    try {
        // Without a validation query ValidField throws, and so does ValidRecord.
        list.ValidField(QStringLiteral("X"));
        FAIL();
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("-TKxDicList.ValidField: não foi informada a query de validação"));
    }
    EXPECT_THROW(list.ValidRecord(), EKxError);

    // A closed validation query has no row to check.
    TKxDataSet closed;
    list.SetValidQuery(&closed);
    list.Add(QStringLiteral("X"));
    // A closed query has no current row, so ValidRecord checks nothing and returns an empty
    // string.
    EXPECT_EQ(list.ValidRecord(), QString());
}

TEST_F(KxDicTest, UniqueRuleNeedsATableName)
{
    TKxDicList list;
    TKxDataSet query;
    query.FieldDefs() = {TKxFieldDef{QStringLiteral("A"), ftInteger}};
    query.CreateDataSet();
    query.Append();
    query.FieldByName(QStringLiteral("A"))->SetAsInteger(1);
    list.SetValidQuery(&query);
    // Both queries are set but no table name, so the unique check throws for want of one.
    list.SetUniqueQuery(&query);
    TKxDicItem* item = list.Add(QStringLiteral("A"));
    item->CheckUnique = kdsError;
    try {
        list.ValidField(QStringLiteral("A"));
        FAIL();
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("-TKxDicItem.ValidUnique: Não foi informado o nome da tablela "
                                                  "para efetuação da checagem."));
    }
}

} // namespace
