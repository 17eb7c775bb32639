/*
 * Tests the data helper functions against a test database and against in-memory client data sets.
 * The database tests share a fixture with a three-row bank table, in which two rows share a name
 * and one name holds a quote. They check look-ups, bound values, identifier checks, SQL run inside
 * and outside explicit transactions, and a configuration value. The remaining tests cover opening
 * and closing groups of data sets, copying and saving record values, field emptiness, loading XML
 * data packets, key-based bookmarks and parsing column lists with captions.
 */
#include "kxdatautils.h"

#include "fbstatement.h"
#include "kxdatapacket.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A field definition of an in-memory table.
TKxFieldDef MemDef(const QString& name, TFieldType type, int size = 0)
{
    TKxFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    return def;
}

// Runs one statement inside RunInTransaction, binding params by position, and returns the first
// column of the first row, or an invalid QVariant when no row comes back; the cursor is closed
// inside the lambda.
QVariant UtilsScalar(TKxConnection* connection, const QString& sql, const QVariantList& params = {})
{
    QVariant result;
    connection->RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement statement(connection->Database(), transaction);
        statement.Prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            statement.SetParam(i, params[i]);
        statement.Execute();
        if (statement.Fetch())
            result = statement.Value(0);
        statement.CloseCursor();
    });
    return result;
}

// A bank register with a name holding a quote.
class DataUtilsDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rows 1 and 3 share the name Banco do Brasil with different branches, so a look-up by
        // name alone finds two rows while name plus branch tells them apart; the doubled quote in
        // row 2 stores O'Brien Bank.
        m_db.Execute({
            QStringLiteral("CREATE TABLE KXTESTEBANCOS (PK_BANCO INTEGER NOT NULL PRIMARY KEY, "
                           "NOME VARCHAR(40), AGENCIA VARCHAR(10))"),
            QStringLiteral("INSERT INTO KXTESTEBANCOS VALUES (1, 'Banco do Brasil', '0001')"),
            QStringLiteral("INSERT INTO KXTESTEBANCOS VALUES (2, 'O''Brien Bank', '0002')"),
            QStringLiteral("INSERT INTO KXTESTEBANCOS VALUES (3, 'Banco do Brasil', '0003')"),
        });
    }

    TKxConnection* Db() const { return m_db.Connection(); }

    TKxTestDatabase m_db;
};

// --- look-ups

TEST_F(DataUtilsDb, RecordExistsByValuesMatchesEveryColumn)
{
    const QStringList nomeAgencia{QStringLiteral("NOME"), QStringLiteral("AGENCIA")};
    EXPECT_TRUE(RecordExistsByValues(Db(), QStringLiteral("KXTESTEBANCOS"), {QStringLiteral("NOME")},
                                     {QStringLiteral("Banco do Brasil")}));
    // The mixed-case table name still finds the table.
    EXPECT_TRUE(RecordExistsByValues(Db(), QStringLiteral("KxTesteBancos"), nomeAgencia,
                                     {QStringLiteral("Banco do Brasil"), QStringLiteral("0003")}));
    // That name and branch 0002 belong to different rows, so requiring every column to match
    // fails.
    EXPECT_FALSE(RecordExistsByValues(Db(), QStringLiteral("KXTESTEBANCOS"), nomeAgencia,
                                      {QStringLiteral("Banco do Brasil"), QStringLiteral("0002")}));
    // Values are compared as given, not upper-cased with the command text.
    EXPECT_FALSE(RecordExistsByValues(nullptr, QStringLiteral("KXTESTEBANCOS"), {QStringLiteral("NOME")},
                                      {QStringLiteral("BANCO DO BRASIL")}));
}

TEST_F(DataUtilsDb, ValuesWithQuotesAreBoundNotPasted)
{
    // The quoted name is found, and text shaped like a SQL condition matches nothing because it is
    // compared as a plain value.
    EXPECT_TRUE(RecordExistsByValues(Db(), QStringLiteral("KXTESTEBANCOS"), {QStringLiteral("NOME")},
                                     {QStringLiteral("O'Brien Bank")}));
    EXPECT_FALSE(RecordExistsByValues(Db(), QStringLiteral("KXTESTEBANCOS"), {QStringLiteral("NOME")},
                                      {QStringLiteral("x' OR '1' = '1")}));

    TKxClientDataSet edit;
    edit.FieldDefs().append(MemDef(QStringLiteral("NOME"), ftString, 40));
    edit.CreateDataSet();
    edit.Append();
    edit.Fields(0)->SetAsString(QStringLiteral("O'Brien Bank"));
    // RecordExists takes its values from the given fields of a record that is still being
    // appended.
    EXPECT_TRUE(RecordExists(Db(), QStringLiteral("KXTESTEBANCOS"), {QStringLiteral("NOME")}, {edit.Fields(0)}));
    edit.Fields(0)->SetAsString(QStringLiteral("O'Brien"));
    EXPECT_FALSE(RecordExists(Db(), QStringLiteral("KXTESTEBANCOS"), {QStringLiteral("NOME")}, {edit.Fields(0)}));

    // The result is a list whose first entry is the first requested column, here key 2.
    const QVariant found = KxLocateInfo(Db(), QStringLiteral("KXTESTEBANCOS"), {QStringLiteral("NOME")},
                                        {QStringLiteral("O'Brien Bank")}, {QStringLiteral("PK_BANCO")});
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(found.toList().value(0).toInt(), 2);
}

TEST_F(DataUtilsDb, NamesThatAreNotIdentifiersAreRefused)
{
    // Each bad name, whether it carries SQL text, a semicolon, nothing at all or a leading digit,
    // must throw.
    const QString badTables[] = {QStringLiteral("KXTESTEBANCOS WHERE 1=1 --"), QStringLiteral("KXTESTEBANCOS;"),
                                 QStringLiteral(""), QStringLiteral("1TABELA")};
    for (const QString& table : badTables) {
        EXPECT_THROW(RecordExistsByValues(Db(), table, {QStringLiteral("NOME")}, {1}), EKxError) << table.toStdString();
        EXPECT_THROW(KxLocateInfo(Db(), table, {QStringLiteral("PK_BANCO")}, {1}, {QStringLiteral("NOME")}), EKxError);
        EXPECT_THROW(GetSQLValue(Db(), table, QStringLiteral("NOME"), QString()), EKxError);
    }
    // Column names in the key list and in the result list are checked the same way as table names.
    EXPECT_THROW(RecordExistsByValues(Db(), QStringLiteral("KXTESTEBANCOS"), {QStringLiteral("NOME = NOME OR 1")}, {1}),
                 EKxError);
    EXPECT_THROW(KxLocateInfo(Db(), QStringLiteral("KXTESTEBANCOS"), {QStringLiteral("PK_BANCO")}, {1},
                              {QStringLiteral("NOME FROM RDB$DATABASE --")}),
                 EKxError);
    // The bank rows are all still there.
    EXPECT_EQ(UtilsScalar(Db(), QStringLiteral("SELECT COUNT(*) FROM KXTESTEBANCOS")).toInt(), 3);
}

TEST_F(DataUtilsDb, RecordExistsNeedsOneValuePerColumn)
{
    // Two columns with only one value are refused with an error.
    EXPECT_THROW(RecordExistsByValues(Db(), QStringLiteral("KXTESTEBANCOS"),
                                      {QStringLiteral("NOME"), QStringLiteral("AGENCIA")}, {QStringLiteral("x")}),
                 EKxError);
}

TEST_F(DataUtilsDb, KxLocateInfoGivesTheColumnsOfTheFirstMatch)
{
    const QVariant found = KxLocateInfo(Db(), QStringLiteral("KxTesteBancos"), {QStringLiteral("PK_BANCO")}, {1},
                                        {QStringLiteral("NOME")});
    // One result column gives a two-entry list: NOME of row 1, then an entry expected to be
    // invalid.
    ASSERT_EQ(found.typeId(), QMetaType::QVariantList);
    const QVariantList values = found.toList();
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0].toString(), QStringLiteral("Banco do Brasil"));
    EXPECT_FALSE(values[1].isValid());

    const QVariant two = KxLocateInfo(Db(), QStringLiteral("KXTESTEBANCOS"),
                                      {QStringLiteral("NOME"), QStringLiteral("AGENCIA")},
                                      {QStringLiteral("Banco do Brasil"), QStringLiteral("0003")},
                                      {QStringLiteral("PK_BANCO"), QStringLiteral("AGENCIA")});
    // With two result columns the list has three entries, starting with PK_BANCO 3 and AGENCIA
    // 0003.
    ASSERT_EQ(two.toList().size(), 3);
    EXPECT_EQ(two.toList()[0].toInt(), 3);
    EXPECT_EQ(two.toList()[1].toString(), QStringLiteral("0003"));

    // A key with no match gives an invalid QVariant, not an empty list.
    EXPECT_FALSE(KxLocateInfo(Db(), QStringLiteral("KxTesteBancos"), {QStringLiteral("PK_BANCO")}, {99},
                              {QStringLiteral("NOME")})
                     .isValid());
}

TEST_F(DataUtilsDb, KxLocateInfoWithoutResultColumnsCounts)
{
    // With no result columns the first entry is the number of matches; two rows are named Banco do
    // Brasil.
    const QVariant two = KxLocateInfo(Db(), QStringLiteral("KXTESTEBANCOS"), {QStringLiteral("NOME")},
                                      {QStringLiteral("Banco do Brasil")});
    ASSERT_TRUE(two.isValid());
    EXPECT_EQ(two.toList().value(0).toLongLong(), 2);
    // No match here gives an invalid QVariant, not a count of zero.
    EXPECT_FALSE(KxLocateInfo(Db(), QStringLiteral("KXTESTEBANCOS"), {QStringLiteral("NOME")}, {QStringLiteral("?")})
                     .isValid());
}

TEST_F(DataUtilsDb, KxLocateInfoRefusesKeyCountMismatchBeforeQuerying)
{
    // The table does not exist: a query would fail with the server's message instead.
    try {
        KxLocateInfo(Db(), QStringLiteral("TABELA_QUE_NAO_HA"), {QStringLiteral("A"), QStringLiteral("B")}, {1},
                     {QStringLiteral("NOME")});
        FAIL() << "no error";
    } catch (const EKxError& e) {
        // The message must be the count check's own text, which proves the check runs before any
        // query.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Erro:KxLocateInfo: Número dos valores das chaves incompatíveis com Campos Chaves!"));
    }
}

TEST_F(DataUtilsDb, GetSQLValueGivesTheFirstRowOrEmpty)
{
    // A null connection is passed, yet the values come from the fixture's table; the expression
    // may be an aggregate, and the last argument carries a WHERE clause.
    EXPECT_EQ(GetSQLValue(nullptr, QStringLiteral("KXTESTEBANCOS"), QStringLiteral("MAX(PK_BANCO)"), QString()).toInt(), 3);
    EXPECT_EQ(GetSQLValue(nullptr, QStringLiteral("KXTESTEBANCOS"), QStringLiteral("AGENCIA"),
                          QStringLiteral("WHERE PK_BANCO = 2"))
                  .toString(),
              QStringLiteral("0002"));
    // A clause matching no row gives an invalid QVariant.
    EXPECT_FALSE(
        GetSQLValue(nullptr, QStringLiteral("KXTESTEBANCOS"), QStringLiteral("NOME"), QStringLiteral("WHERE PK_BANCO = 99"))
            .isValid());
}

TEST_F(DataUtilsDb, ExecuteSQLRunsAndCommits)
{
    // ExecuteSQL gets no connection and must commit on its own, as a second connection reading
    // 9999 shows.
    EXPECT_TRUE(ExecuteSQL(QStringLiteral("UPDATE KXTESTEBANCOS SET AGENCIA = '9999' WHERE PK_BANCO = 1")));
    TKxConnection* other = m_db.NewConnection();
    EXPECT_EQ(UtilsScalar(other, QStringLiteral("SELECT AGENCIA FROM KXTESTEBANCOS WHERE PK_BANCO = 1")).toString(),
              QStringLiteral("9999"));
    // A failing statement throws EKxError rather than returning false.
    EXPECT_THROW(ExecuteSQL(QStringLiteral("UPDATE TABELA_QUE_NAO_HA SET X = 1")), EKxError);
}

TEST_F(DataUtilsDb, ExecuteSQLJoinsTheExplicitTransaction)
{
    {
        // Inside this scope ExecuteSQL joins tx, so the same connection already sees the delete;
        // leaving the scope without a commit undoes it and the count is back to 3.
        TKxTransacao tx(Db());
        ExecuteSQL(QStringLiteral("DELETE FROM KXTESTEBANCOS WHERE PK_BANCO = 3"));
        EXPECT_EQ(UtilsScalar(Db(), QStringLiteral("SELECT COUNT(*) FROM KXTESTEBANCOS")).toInt(), 2);
    }
    EXPECT_EQ(UtilsScalar(Db(), QStringLiteral("SELECT COUNT(*) FROM KXTESTEBANCOS")).toInt(), 3);
}

TEST_F(DataUtilsDb, OpenSQLGivesAnOpenQuery)
{
    // OpenSQL hands back an owning pointer to a query that is already open on all three rows.
    const auto query = OpenSQL(QStringLiteral("SELECT * FROM KXTESTEBANCOS ORDER BY PK_BANCO"));
    ASSERT_TRUE(query->Active());
    EXPECT_EQ(query->RecordCount(), 3);
    EXPECT_TRUE(query->RefreshCache());
    EXPECT_THROW(OpenSQL(QStringLiteral("SELECT * FROM TABELA_QUE_NAO_HA")), EKxError);
}

TEST_F(DataUtilsDb, MascaraProdutoComesFromTheGeneralConfiguration)
{
    // The mask is empty until CONFIGGERAL holds one, and the next call sees the update.
    EXPECT_EQ(GetMascaraProduto(), QString());
    m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET MASCARAPRODUTO = '99.99.999'")});
    EXPECT_EQ(GetMascaraProduto(), QStringLiteral("99.99.999"));
}

TEST(DataUtils, CliForFilter)
{
    // Kind 1 filters on cliente, while 2 and 0 filter on fornecedor; true appends a Situacao
    // condition.
    EXPECT_EQ(CliForFilter(false, 1), QStringLiteral("cliente = '1' "));
    EXPECT_EQ(CliForFilter(true, 1), QStringLiteral("cliente = '1' And Situacao = 'A'"));
    EXPECT_EQ(CliForFilter(false, 2), QStringLiteral("fornecedor = '1' "));
    EXPECT_EQ(CliForFilter(true, 0), QStringLiteral("fornecedor = '1'  And Situacao = 'A'"));
}

// --- data sets

class TTestMemory : public TKxClientDataSet {
public:
    TTestMemory(QStringList* log, const QString& name) : m_log(log)
    {
        Name = name;
        FieldDefs().append(MemDef(QStringLiteral("ID"), ftInteger));
    }

protected:
    void DoAfterOpen() override
    {
        *m_log << QStringLiteral("abre ") + Name;
        TKxClientDataSet::DoAfterOpen();
    }
    void DoBeforeClose() override
    {
        *m_log << QStringLiteral("fecha ") + Name;
        TKxClientDataSet::DoBeforeClose();
    }

private:
    QStringList* m_log;
};

TEST(DataUtils, SetDataSetsActiveClosesInReverseOrder)
{
    QStringList log;
    TTestMemory master(&log, QStringLiteral("mestre")), detail(&log, QStringLiteral("detalhe")),
        other(&log, QStringLiteral("outro"));
    // other starts out open, so activating must skip it and log only master and detail.
    other.Open();
    log.clear();

    // The null entry is skipped, and opening follows the list order.
    SetDataSetsActive({&master, nullptr, &detail, &other}, true);
    EXPECT_EQ(log, QStringList({QStringLiteral("abre mestre"), QStringLiteral("abre detalhe")}));
    log.clear();
    // Closing walks the list backwards, so other closes first and master last.
    SetDataSetsActive({&master, nullptr, &detail, &other}, false);
    EXPECT_EQ(log, QStringList({QStringLiteral("fecha outro"), QStringLiteral("fecha detalhe"),
                                QStringLiteral("fecha mestre")}));
    EXPECT_FALSE(master.Active());
}

TEST_F(DataUtilsDb, ReopenByPKReloadsTheCurrentRecord)
{
    TKxDataSet query;
    // The query runs on the default connection with a key parameter and is opened before another
    // connection changes the row.
    query.SetCommandText(QStringLiteral("SELECT * FROM KXTESTEBANCOS WHERE PK_BANCO = :PK_BANCO"));
    query.SetParamByName(QStringLiteral("PK_BANCO"), 2);
    query.Open();
    m_db.NewConnection();
    UtilsScalar(m_db.NewConnection(), QStringLiteral("UPDATE KXTESTEBANCOS SET AGENCIA = '7777' WHERE PK_BANCO = 2"));
    // ReopenByPK must reload the current record by its key, so the branch 7777 written by another
    // connection has to show.
    ReopenByPK(&query);
    ASSERT_TRUE(query.Active());
    EXPECT_EQ(query.FieldByName(QStringLiteral("AGENCIA"))->AsString(), QStringLiteral("7777"));
}

TEST(DataUtils, FieldAsStrOrZero)
{
    TKxClientDataSet data;
    data.FieldDefs().append(MemDef(QStringLiteral("FK_CLIFOR"), ftInteger));
    data.CreateDataSet();
    data.Append();
    // A null field gives "0" rather than an empty string, and the field name is matched regardless
    // of case.
    EXPECT_EQ(FieldAsStrOrZero(&data, QStringLiteral("FK_CLIFOR")), QStringLiteral("0"));
    data.Fields(0)->SetAsInteger(15);
    EXPECT_EQ(FieldAsStrOrZero(&data, QStringLiteral("fk_clifor")), QStringLiteral("15"));
}

TEST(DataUtils, IsFieldEmptyByKind)
{
    TKxClientDataSet data;
    struct Case {
        const char* name;
        TFieldType type;
        QVariant value;
        bool empty;
    };
    // String and memo fields count as empty when null or whitespace only, numbers when zero, and
    // dates when null.
    const Case cases[] = {
        {"S_NULO", ftString, QVariant(), true},
        {"S_BRANCO", ftString, QStringLiteral("   "), true},
        {"S_TEXTO", ftString, QStringLiteral(" a "), false},
        {"M_BRANCO", ftMemo, QStringLiteral("\r\n "), true},
        {"I_ZERO", ftInteger, 0, true},
        {"I_VALOR", ftInteger, 7, false},
        {"L_ZERO", ftLargeint, 0, true},
        {"F_ZERO", ftFloat, 0.0, true},
        {"F_VALOR", ftFloat, 0.5, false},
        {"B_ZERO", ftBCD, QVariant::fromValue(TKxDecimal(0, 2)), true},
        {"B_VALOR", ftBCD, QVariant::fromValue(TKxDecimal(1, 2)), false},
        {"D_VALOR", ftDate, QDate(2024, 1, 31), false},
        {"D_NULO", ftDate, QVariant(), true},
        {"LOGICO", ftBoolean, true, true},  // kinds outside the lists count as empty
    };
    // String fields get size 10, and the decimal field gets size 2 and precision 15, before the
    // table is built.
    for (const Case& c : cases) {
        TKxFieldDef def = MemDef(QString::fromLatin1(c.name), c.type);
        if (c.type == ftString)
            def.Size = 10;
        if (c.type == ftBCD) {
            def.Size = 2;
            def.Precision = 15;
        }
        data.FieldDefs().append(def);
    }
    data.CreateDataSet();
    data.Append();
    for (const Case& c : cases) {
        // Invalid values are skipped, so those fields stay null.
        if (c.value.isValid())
            data.FieldByName(QString::fromLatin1(c.name))->SetValue(c.value);
    }
    for (const Case& c : cases)
        EXPECT_EQ(IsFieldEmpty(data.FieldByName(QString::fromLatin1(c.name))), c.empty) << c.name;
    // A null field pointer counts as empty.
    EXPECT_TRUE(IsFieldEmpty(nullptr));
}

TEST(DataUtils, RecordValuesSkipReadOnlyFields)
{
    TKxClientDataSet data;
    data.FieldDefs() << MemDef(QStringLiteral("A"), ftInteger) << MemDef(QStringLiteral("B"), ftString, 10)
                     << MemDef(QStringLiteral("C"), ftInteger);
    data.CreateDataSet();
    data.Fields(1)->ReadOnly = true;
    data.Append();
    data.Fields(0)->SetAsInteger(1);
    data.Fields(2)->SetAsInteger(3);
    data.Post();

    // The list has four entries for three fields; B, which is read-only, and the last entry both
    // come back invalid.
    const QVariantList values = GetRecordValues(&data);
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[0].toInt(), 1);
    EXPECT_FALSE(values[1].isValid());
    EXPECT_EQ(values[2].toInt(), 3);
    EXPECT_FALSE(values[3].isValid());

    data.Append();
    // Writing the list into a new record fills A and C and leaves read-only B null.
    SetRecordValues(&data, values);
    data.Post();
    EXPECT_EQ(data.Fields(0)->AsInteger(), 1);
    EXPECT_TRUE(data.Fields(1)->IsNull());
    EXPECT_EQ(data.Fields(2)->AsInteger(), 3);
}

class CopyRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        // source has SO_ORIGEM, which target lacks, and target spells its key in lower case; the
        // tests show fields paired by name regardless of case, with unmatched fields left out.
        source.FieldDefs() << MemDef(QStringLiteral("PK_ITEM"), ftInteger)
                           << MemDef(QStringLiteral("NOME"), ftString, 20)
                           << MemDef(QStringLiteral("SO_ORIGEM"), ftInteger);
        source.CreateDataSet();
        source.Append();
        source.Fields(0)->SetAsInteger(10);
        source.Fields(1)->SetAsString(QStringLiteral("parafuso"));
        source.Fields(2)->SetAsInteger(5);
        source.Post();

        target.FieldDefs() << MemDef(QStringLiteral("pk_item"), ftInteger)
                           << MemDef(QStringLiteral("NOME"), ftString, 20);
        target.CreateDataSet();
        // A generated key, as a new record of a register gets.
        target.OnNewRecord = [](TKxClientDataSet* ds) { ds->Fields(0)->SetAsInteger(501); };
    }

    TKxClientDataSet source, target;
};

TEST_F(CopyRecord, WithoutKeysTheTargetKeepsItsOwnKey)
{
    // Without keys, the new target record keeps 501 from OnNewRecord, NOME is copied, and the
    // record ends up posted.
    CopyRecordValues(&source, &target, false);
    EXPECT_EQ(target.State(), dsBrowse);
    ASSERT_EQ(target.RecordCount(), 1);
    EXPECT_EQ(target.Fields(0)->AsInteger(), 501);
    EXPECT_EQ(target.Fields(1)->AsString(), QStringLiteral("parafuso"));
}

TEST_F(CopyRecord, WithKeysTheKeyIsCopiedToo)
{
    // With keys, PK_ITEM 10 overwrites the generated 501.
    CopyRecordValues(&source, &target, true);
    EXPECT_EQ(target.Fields(0)->AsInteger(), 10);
}

TEST_F(CopyRecord, APendingTargetRecordIsUsed)
{
    // A record that is already being appended is filled in place: no second record is added, and
    // the earlier NOME is replaced.
    target.Append();
    target.Fields(1)->SetAsString(QStringLiteral("antes"));
    CopyRecordValues(&source, &target, false);
    EXPECT_EQ(target.RecordCount(), 1);
    EXPECT_EQ(target.Fields(1)->AsString(), QStringLiteral("parafuso"));
}

// Two rows, the second without FORMULA, so that field must come out null; FORMULA is a text blob
// read into a memo field.
const char* const kLayoutPacket = R"xml(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="CAMPO" fieldtype="string" WIDTH="20"/>
<FIELD attrname="POSICAO" fieldtype="i4"/>
<FIELD attrname="FORMULA" fieldtype="bin.hex" SUBTYPE="Text"/>
</FIELDS><PARAMS/></METADATA><ROWDATA>
<ROW CAMPO="CNPJ" POSICAO="1" FORMULA="Copy(X, 1, 14)"/>
<ROW CAMPO="NOME" POSICAO="15"/>
</ROWDATA></DATAPACKET>)xml";

TEST(DataUtils, LoadClientDataSetFromReplacesTheRows)
{
    TKxClientDataSet target;
    target.FieldDefs() << MemDef(QStringLiteral("CAMPO"), ftString, 30)
                       << MemDef(QStringLiteral("POSICAO"), ftInteger)
                       << MemDef(QStringLiteral("FORMULA"), ftMemo)
                       << MemDef(QStringLiteral("EXTRA"), ftString, 5);
    target.CreateDataSet();
    target.Append();
    target.Fields(0)->SetAsString(QStringLiteral("VELHO"));
    target.Post();

    // Packet text is given and the path is left empty; the old VELHO row is replaced, and EXTRA,
    // which the packet lacks, is allowed.
    LoadClientDataSetFrom(&target, QString::fromUtf8(kLayoutPacket), QString());
    ASSERT_EQ(target.RecordCount(), 2);
    target.First();
    EXPECT_EQ(target.FieldByName(QStringLiteral("CAMPO"))->AsString(), QStringLiteral("CNPJ"));
    EXPECT_EQ(target.FieldByName(QStringLiteral("FORMULA"))->AsString(), QStringLiteral("Copy(X, 1, 14)"));
    target.Next();
    EXPECT_EQ(target.FieldByName(QStringLiteral("POSICAO"))->AsInteger(), 15);
    EXPECT_TRUE(target.FieldByName(QStringLiteral("FORMULA"))->IsNull());
    EXPECT_FALSE(target.Locate(QStringLiteral("CAMPO"), QStringLiteral("VELHO")));
}

TEST(DataUtils, LoadClientDataSetFromReadsTheFileWhenNoTextIsGiven)
{
    // Writes the packet to a file through TKxDataPacket, so the call with empty text must read it
    // from the path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.xml"));
    {
        TKxClientDataSet packet;
        TKxDataPacket::LoadFromText(&packet, QString::fromUtf8(kLayoutPacket));
        TKxDataPacket::SaveToFile(&packet, path);
    }
    TKxClientDataSet target;
    target.FieldDefs() << MemDef(QStringLiteral("CAMPO"), ftString, 30)
                       << MemDef(QStringLiteral("POSICAO"), ftInteger)
                       << MemDef(QStringLiteral("FORMULA"), ftMemo);
    target.CreateDataSet();
    LoadClientDataSetFrom(&target, QString(), path);
    EXPECT_EQ(target.RecordCount(), 2);
}

TEST(DataUtils, LoadClientDataSetFromNeedsEveryPacketField)
{
    TKxClientDataSet target;
    target.FieldDefs() << MemDef(QStringLiteral("CAMPO"), ftString, 30);
    target.CreateDataSet();
    // The packet's POSICAO and FORMULA have no field in target, so loading throws.
    EXPECT_THROW(LoadClientDataSetFrom(&target, QString::fromUtf8(kLayoutPacket), QString()), EKxError);
}

class BookMark : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.FieldDefs() << MemDef(QStringLiteral("EMPRESA"), ftInteger)
                         << MemDef(QStringLiteral("NUMERO"), ftInteger)
                         << MemDef(QStringLiteral("NOME"), ftString, 10);
        data.CreateDataSet();
        // Four rows keyed by EMPRESA and NUMERO, with NOME values such as 2-1 to tell them apart.
        const int rows[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
        for (const auto& r : rows) {
            data.Append();
            data.Fields(0)->SetAsInteger(r[0]);
            data.Fields(1)->SetAsInteger(r[1]);
            data.Fields(2)->SetAsString(QStringLiteral("%1-%2").arg(r[0]).arg(r[1]));
            data.Post();
        }
    }

    TKxClientDataSet data;
    const QStringList keys{QStringLiteral("EMPRESA"), QStringLiteral("NUMERO")};
};

TEST_F(BookMark, FindsTheRecordAgainByItsKeys)
{
    data.SetRecNo(3);
    TKxBookMark mark;
    // Record 3 has keys 2 and 1, and the mark keeps these values rather than a position.
    GetKxBookMark(&data, keys, mark);
    ASSERT_TRUE(mark.Valid);
    EXPECT_EQ(mark.KeyValues, QVariantList({2, 1}));
    data.First();
    // The mark alone is enough to move data back to the record 2-1.
    GotoKxBookMark(mark);
    EXPECT_EQ(data.Fields(2)->AsString(), QStringLiteral("2-1"));
}

TEST_F(BookMark, AGoneRecordLeavesTheDataSetAtTheEnd)
{
    data.SetRecNo(2);
    TKxBookMark mark;
    GetKxBookMark(&data, keys, mark);
    // Deleting the marked record makes the later search fail, which leaves the cursor at Eof
    // rather than where it was.
    data.Delete();
    data.First();
    GotoKxBookMark(mark);
    EXPECT_TRUE(data.Eof());
}

TEST_F(BookMark, NothingHappensWhileEditingOrOnAnEmptyDataSet)
{
    data.SetRecNo(4);
    TKxBookMark mark;
    GetKxBookMark(&data, keys, mark);
    data.First();
    // While editing, the go-to does nothing, so RecNo stays 1.
    data.Edit();
    GotoKxBookMark(mark);
    EXPECT_EQ(data.RecNo(), 1);
    data.Cancel();

    TKxClientDataSet empty;
    empty.FieldDefs() << MemDef(QStringLiteral("EMPRESA"), ftInteger);
    empty.CreateDataSet();
    // Both an empty data set and a closed one give a mark with Valid false.
    GetKxBookMark(&empty, {QStringLiteral("EMPRESA")}, mark);
    EXPECT_FALSE(mark.Valid);
    TKxClientDataSet closed;
    GetKxBookMark(&closed, {QStringLiteral("EMPRESA")}, mark);
    EXPECT_FALSE(mark.Valid);
}

TEST(DataUtils, ColumnListsWithCaptions)
{
    struct Case {
        const char* list;
        const char* names;
        const char* captions;
    };
    // A name may be followed by a double-quoted caption; captions are trimmed, commas inside the
    // quotes are kept, a name without a caption stands for itself, and an empty list gives empty
    // strings.
    const Case cases[] = {
        {R"(NOME "Nome do cliente", CODIGO)", "NOME,CODIGO", "Nome do cliente,CODIGO"},
        {R"( PK_BANCO " Banco " )", "PK_BANCO", "Banco"},
        {R"(VALOR "Valor, em R$",DATA "Data")", "VALOR,DATA", "Valor, em R$,Data"},
        {"A,B", "A,B", "A,B"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColumnNamesOf(QString::fromUtf8(c.list)), QString::fromUtf8(c.names)) << c.list;
        EXPECT_EQ(ColumnCaptionsOf(QString::fromUtf8(c.list)), QString::fromUtf8(c.captions)) << c.list;
    }
}

} // namespace
