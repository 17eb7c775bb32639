/*
 * Exercises TEntidadeCustom against a one-table database that SetUp builds with two rows, keys 10
 * and 11. TEntidadeTeste overrides the virtual steps and appends each step's name to a QStringList
 * owned by the fixture, so a test can compare the exact order of hooks that Create, Insert, Save,
 * LoadDictionary, Commit and destruction drive. The remaining tests go through the public API
 * only: loading by key, free where clauses, validation errors and their text form, rollback of a
 * failed commit, the validation and locate queries, datasets owned by the entity, and refusal of
 * names that are not identifiers.
 */
#include "entidadecustom.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// A small entity on a test table that records every virtual step it runs.
class TEntidadeTeste : public TEntidadeCustom {
public:
    // The log is held by pointer and not owned, so it must outlive the entity: destroying the
    // entity still appends "Cleanup" to it.
    explicit TEntidadeTeste(QStringList* log) : m_log(log) {}

    // Validation: NOME is required; VALOR must not be negative.
    bool RequireNome = true;

protected:
    // Runs once, on Create or on the first accessor that needs the definition, and sets the table,
    // key field and cache flag that every later step reads.
    void DefineEntity() override
    {
        *m_log << QStringLiteral("DefineEntity");
        SetTableName(QStringLiteral("EntTeste"));
        SetKeyField(QStringLiteral("PK_EntTeste"));
        // The flag is expected on both the entity and its dataset;
        // DefineEntityRunsOnFirstUseWithoutCreate checks the two.
        SetRefreshCache(true);
    }
    // Logs "Cleanup" only when DicList() is already null, so the expected log in
    // EightStepsRunInOrder proves that the base frees its own objects before calling this hook;
    // "Cleanup-early" would show the opposite order.
    void Cleanup() override
    {
        // The base has already freed its objects.
        *m_log << (DicList() == nullptr ? QStringLiteral("Cleanup") : QStringLiteral("Cleanup-early"));
    }
    // Called with an empty field name and allFields true when the whole record is checked, which
    // logs "ValidField::all"; a single-field check such as CheckField logs e.g.
    // "ValidField:VALOR".
    void ValidField(const QString& fieldName, bool allFields) override
    {
        TEntidadeCustom::ValidField(fieldName, allFields);
        *m_log << QStringLiteral("ValidField:") + fieldName + (allFields ? QStringLiteral(":all") : QString());
        // NOME is checked only when RequireNome is set and either the whole record or NOME itself
        // is being validated; a blank or spaces-only name adds an error tied to NOME.
        // ValidQryField throws while the validation query is closed.
        if (RequireNome && (allFields || fieldName == QLatin1String("NOME")) &&
            ValidQryField(QStringLiteral("NOME"))->AsString().trimmed().isEmpty())
            AddError(QStringLiteral("Nome não informado."), QStringLiteral("NOME"));
        // Zero passes; only a strictly negative VALOR, such as -1 or -3 in the tests below, adds
        // the error.
        if ((allFields || fieldName == QLatin1String("VALOR")) && ValidQryField(QStringLiteral("VALOR"))->AsFloat() < 0)
            AddError(QStringLiteral("Valor negativo."), QStringLiteral("VALOR"));
    }
    void LoadDictionary() override
    {
        *m_log << QStringLiteral("LoadDictionary");
        // The name is logged before the base step runs, so the entry appears whatever the base
        // does with the dictionary switched off.
        TEntidadeCustom::LoadDictionary();
    }
    // Expected only after a Save whose validation passed;
    // InvalidRowIsNotPostedAndErrorsKeepTheLineForm checks that it is absent otherwise.
    void AfterSave() override { *m_log << QStringLiteral("AfterSave"); }
    void FieldChanged(TKxField* field) override
    {
        // Only NOME is logged, so the QTD value written inside Insert leaves no FieldChanged
        // entry; the name match ignores case.
        if (field->FieldName().compare(QLatin1String("NOME"), Qt::CaseInsensitive) == 0)
            *m_log << QStringLiteral("FieldChanged:NOME");
    }
    // Must be absent after a failed commit; see FailedCommitRollsBackWholeAndKeepsTheEdits.
    void AfterCommit() override { *m_log << QStringLiteral("AfterCommit"); }

public:
    void Insert() override
    {
        *m_log << QStringLiteral("Insert");
        TEntidadeCustom::Insert();
        // Runs after the base Insert because only then is there a new row in insert state to write
        // into; the saved row is later found with QTD = 1.
        DataSet()->FieldByName(QStringLiteral("QTD"))->SetAsInteger(1);
    }
    // Public entry to the protected LoadDictionary step, so a test can place it between Save and
    // Commit.
    void RunLoadDictionary() { LoadDictionary(); }

private:
    QStringList* m_log;
};

// Each test gets a fresh database and an empty log; an entity created in a test body is a local,
// so it is destroyed before these members and its Cleanup entry still lands in m_log.
class EntidadeCustomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The statements run in the order given: the table, then key 10 with QTD 3 and key 11 with
        // QTD 0, a layout the where and locate tests rely on.
        m_db.Execute({
            QStringLiteral("CREATE TABLE EntTeste (PK_EntTeste INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40) NOT NULL, "
                           "VALOR NUMERIC(15,2), QTD INTEGER)"),
            QStringLiteral("INSERT INTO EntTeste VALUES (10, 'Primeiro', 12.50, 3)"),
            QStringLiteral("INSERT INTO EntTeste VALUES (11, 'Segundo', 0, 0)"),
        });
    }

    // Reads the table through its own query rather than through an entity, so it reports what the
    // database holds and not the entity's in-memory edits. An empty where counts every row, since
    // it is appended after a trailing space.
    int CountRows(const QString& where = QString())
    {
        // The unique_ptr frees the query once the count is returned.
        auto query = std::unique_ptr<TKxDataSet>(
            TKxDataSet::CreateQuery(QStringLiteral("SELECT COUNT(*) AS N FROM EntTeste ") + where));
        query->Open();
        return query->FieldByName(QStringLiteral("N"))->AsInteger();
    }

    TKxTestDatabase m_db;
    QStringList m_log;
};

TEST_F(EntidadeCustomTest, EightStepsRunInOrder)
{
    // Create already runs DefineEntity, so the log holds exactly that one entry before anything
    // else is called.
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    EXPECT_EQ(m_log, QStringList{QStringLiteral("DefineEntity")});

    entity->Insert();
    // Setting NOME both logs FieldChanged:NOME and satisfies the required-name rule that Save
    // checks.
    entity->DataSet()->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Novo"));
    // Save validates the whole record, logging ValidField::all, and only then runs AfterSave.
    ASSERT_TRUE(entity->Save());
    // With the dictionary off the hook still runs; only its place in the log is checked.
    entity->SetUseDictionary(false);
    entity->RunLoadDictionary();
    entity->Commit();
    // Destroying the entity runs Cleanup, the last expected entry.
    entity.reset();

    const QStringList expected = {
        QStringLiteral("DefineEntity"),     QStringLiteral("Insert"),        QStringLiteral("FieldChanged:NOME"),
        QStringLiteral("ValidField::all"),  QStringLiteral("AfterSave"),     QStringLiteral("LoadDictionary"),
        QStringLiteral("AfterCommit"),      QStringLiteral("Cleanup"),
    };
    EXPECT_EQ(m_log, expected);
    // QTD = 1 comes from the Insert override, not from the test body.
    EXPECT_EQ(CountRows(QStringLiteral("WHERE NOME = 'Novo' AND QTD = 1")), 1);
}

TEST_F(EntidadeCustomTest, DefineEntityRunsOnFirstUseWithoutCreate)
{
    // Plain construction, not Create: DefineEntity has not run yet.
    TEntidadeTeste entity(&m_log);
    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_EQ(entity.TableName(), QStringLiteral("EntTeste"));
    EXPECT_EQ(entity.KeyField(), QStringLiteral("PK_EntTeste"));
    // Two accessors, one DefineEntity entry: the step runs on first use and not again.
    EXPECT_EQ(m_log, QStringList{QStringLiteral("DefineEntity")});
    EXPECT_TRUE(entity.RefreshCache());
    EXPECT_TRUE(entity.DataSet()->RefreshCache());
}

TEST_F(EntidadeCustomTest, WithoutKeyValueSelectsMinusOneAndOpensEmpty)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    EXPECT_TRUE(entity->KeyValue().isNull());
    // With no key the select is bound to -1, a key no row has, so opening yields an empty dataset
    // rather than an error.
    EXPECT_EQ(entity->DataSet()->ParamByName(QStringLiteral("PK_EntTeste")).toString(), QStringLiteral("-1"));
    // SetActive opens and closes the entity's dataset.
    entity->SetActive(true);
    EXPECT_TRUE(entity->Active());
    EXPECT_TRUE(entity->DataSet()->Active());
    EXPECT_TRUE(entity->DataSet()->IsEmpty());
    entity->SetActive(false);
    EXPECT_FALSE(entity->DataSet()->Active());
}

TEST_F(EntidadeCustomTest, LoadAnswersWhetherTheRowExists)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    // A missing key answers false but still leaves the dataset open, only empty.
    EXPECT_FALSE(entity->Load(999));
    EXPECT_TRUE(entity->DataSet()->Active());
    ASSERT_TRUE(entity->Load(10));
    // The key parameter reads back as the key just loaded.
    EXPECT_EQ(entity->DataSet()->ParamByName(QStringLiteral("PK_EntTeste")).toString(), QStringLiteral("10"));
    EXPECT_EQ(entity->ValidQryField(QStringLiteral("NOME"))->AsString(), QStringLiteral("Primeiro"));
    // A key given as text or as a float is written as an integer.
    ASSERT_TRUE(entity->Load(QStringLiteral("11")));
    EXPECT_EQ(entity->ValidQryField(QStringLiteral("NOME"))->AsString(), QStringLiteral("Segundo"));
}

TEST_F(EntidadeCustomTest, WhereReplacesTheKeyCondition)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    // The where clause replaces the key condition, so no parameter is left to bind and only key 10
    // (QTD 3) matches; key 11 has QTD 0.
    entity->SetWhere(QStringLiteral("QTD > 0"));
    entity->SetActive(true);
    EXPECT_EQ(entity->DataSet()->RecordCount(), 1);
    EXPECT_TRUE(entity->DataSet()->ParamNames().isEmpty());
}

TEST_F(EntidadeCustomTest, EditSaveAndCommitWriteTheRow)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    ASSERT_TRUE(entity->Load(10));
    entity->Edit();
    entity->DataSet()->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(99.5);
    ASSERT_TRUE(entity->Save());
    // Save only posts, returning the dataset to browse; the row reaches the table with Commit,
    // which also closes the dataset.
    EXPECT_EQ(entity->DataSet()->State(), dsBrowse);
    entity->Commit();
    EXPECT_FALSE(entity->DataSet()->Active());
    EXPECT_EQ(CountRows(QStringLiteral("WHERE PK_EntTeste = 10 AND VALOR = 99.5")), 1);
}

TEST_F(EntidadeCustomTest, InsertTakesAKeyFromTheTableGenerator)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    entity->Insert();
    const qint64 key = entity->DataSet()->FieldByName(QStringLiteral("PK_EntTeste"))->AsLargeInt();
    // The key is already filled in by Insert, before the row is saved.
    EXPECT_GT(key, 0);
    entity->DataSet()->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Gerado"));
    ASSERT_TRUE(entity->Save());
    entity->Commit();
    EXPECT_EQ(CountRows(QStringLiteral("WHERE PK_EntTeste = %1").arg(key)), 1);
}

TEST_F(EntidadeCustomTest, InvalidRowIsNotPostedAndErrorsKeepTheLineForm)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    entity->Insert();
    entity->DataSet()->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(-1);
    // Both rules fail, NOME never set and VALOR -1, so Save answers false and the row stays
    // unposted in insert state.
    EXPECT_FALSE(entity->Save());
    EXPECT_EQ(entity->DataSet()->State(), dsInsert);
    EXPECT_TRUE(entity->HasErrors());
    // Each line is the message followed by [field,field,severity]; with AddError the field name
    // fills both slots.
    const QStringList expected = {QStringLiteral("Nome não informado. [NOME,NOME,Error]"),
                                  QStringLiteral("Valor negativo. [VALOR,VALOR,Error]")};
    EXPECT_EQ(entity->Errors(), expected);
    // ErrorText joins the same lines with CRLF.
    EXPECT_EQ(entity->ErrorText(), expected.join(QStringLiteral("\r\n")));
    EXPECT_FALSE(m_log.contains(QStringLiteral("AfterSave")));
}

TEST_F(EntidadeCustomTest, CheckFieldAnswersTrueOnFailureAndValidateRecordFalse)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    ASSERT_TRUE(entity->Load(10));
    entity->Edit();
    entity->DataSet()->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(-3);
    // CheckField answers true when the field fails; the lowercase name reaches ValidField
    // upper-cased, as the log entry shows.
    EXPECT_TRUE(entity->CheckField(QStringLiteral("valor")));
    EXPECT_TRUE(m_log.contains(QStringLiteral("ValidField:VALOR")));
    EXPECT_EQ(entity->Errors().size(), 1);
    // ValidateRecord has the opposite sense: false while any rule fails.
    EXPECT_FALSE(entity->ValidateRecord());

    entity->DataSet()->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(3);
    // The error from the earlier check does not linger: after a passing check HasErrors is false.
    EXPECT_FALSE(entity->CheckField(QStringLiteral("VALOR")));
    EXPECT_FALSE(entity->HasErrors());
    EXPECT_TRUE(entity->ValidateRecord());
}

TEST_F(EntidadeCustomTest, ValidateRecordSkipsTheChecksWithoutARow)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    entity->SetActive(true);  // empty
    // With no current row the record checks are skipped and ValidateRecord answers true; the log
    // shows ValidField never ran for the whole record.
    EXPECT_TRUE(entity->ValidateRecord());
    EXPECT_FALSE(m_log.contains(QStringLiteral("ValidField::all")));
}

TEST_F(EntidadeCustomTest, AddingTextAddsEveryNonEmptyLine)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    // The text is split on CRLF and on LF; the blank line and the trailing newline add nothing,
    // leaving 2 entries.
    entity->AddErrors(QStringLiteral("a [X,X,Error]\r\n\r\nb [Y,Y,Warning]\n"));
    EXPECT_EQ(entity->Errors().size(), 2);
    EXPECT_TRUE(entity->HasErrors());
    entity->ClearErrors();
    EXPECT_FALSE(entity->HasErrors());
    // A null text adds no error.
    entity->AddErrors(QString());
    EXPECT_FALSE(entity->HasErrors());
}

// A failed write rolls back every row of the commit and leaves the edits in
// memory, so the user can correct and commit again.
TEST_F(EntidadeCustomTest, FailedCommitRollsBackWholeAndKeepsTheEdits)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    // 1=1 replaces the key condition so both rows are loaded and can change in a single commit.
    entity->SetWhere(QStringLiteral("1=1"));
    entity->SetActive(true);
    ASSERT_EQ(entity->DataSet()->RecordCount(), 2);
    TKxDataSet* data = entity->DataSet();
    data->Locate(QStringLiteral("PK_EntTeste"), 10);
    data->Edit();
    data->FieldByName(QStringLiteral("QTD"))->SetAsInteger(77);
    // Post keeps the change in memory; only Commit writes it.
    data->Post();
    // A second new row with the key of an existing one: the insert fails.
    data->Append();
    data->FieldByName(QStringLiteral("PK_EntTeste"))->SetAsInteger(11);
    data->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Duplicado"));
    data->Post();

    // Handlers are tried in order, so an EKxDatabaseError fails the test before the general
    // EKxError handler can accept it.
    try {
        entity->Commit();
        FAIL() << "the commit should fail";
    } catch (const EKxDatabaseError&) {
        FAIL() << "the failure must come out as a plain error";
    } catch (const EKxError& error) {
        EXPECT_FALSE(error.Message().isEmpty());
    }
    EXPECT_FALSE(m_log.contains(QStringLiteral("AfterCommit")));
    // After the failure no transaction is left open, the QTD edit of row 10 is not in the table,
    // and the dataset is still open with both pending changes, one edit and one insert.
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    EXPECT_EQ(CountRows(QStringLiteral("WHERE QTD = 77")), 0);
    ASSERT_TRUE(data->Active());
    EXPECT_EQ(data->ChangeCount(), 2);

    // Corrected, the same edits go through.
    ASSERT_TRUE(data->Locate(QStringLiteral("NOME"), QStringLiteral("Duplicado")));
    data->Edit();
    // Key 12 is free, so the retry writes both the QTD edit and the new row.
    data->FieldByName(QStringLiteral("PK_EntTeste"))->SetAsInteger(12);
    data->Post();
    entity->Commit();
    EXPECT_EQ(CountRows(QStringLiteral("WHERE QTD = 77")), 1);
    EXPECT_EQ(CountRows(QStringLiteral("WHERE PK_EntTeste = 12")), 1);
}

TEST_F(EntidadeCustomTest, CommitInsideTheCallersTransactionLeavesTheCommitToTheCaller)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    {
        // The guard opens a transaction on the default connection that stays open for the whole
        // block.
        TKxTransacao transaction(GetDefaultConnection());
        entity->Insert();
        entity->DataSet()->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Na transação"));
        ASSERT_TRUE(entity->Save());
        // Commit finds a transaction already in progress and leaves it open instead of committing
        // it.
        entity->Commit();
        EXPECT_TRUE(GetDefaultConnection()->InTransaction());
        // No commit: the guard rolls back.
    }
    // Nothing reached the table because the guard rolled back.
    EXPECT_EQ(CountRows(QStringLiteral("WHERE NOME = 'Na transação'")), 0);
}

TEST_F(EntidadeCustomTest, ValidQryRefusals)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    try {
        // Before the entity is opened its validation query is closed, so reading a field throws;
        // the message ends with :table:field.
        entity->ValidQryField(QStringLiteral("NOME"));
        FAIL();
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("-TEntidadeCustom: Query de validaçõo está fechada :EntTeste:NOME"));
    }

    auto other = std::unique_ptr<TKxDataSet>(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM EntTeste")));
    // Assigned before it is opened; GetValidQry then returns this very query.
    entity->SetValidQry(other.get());
    other->Open();
    EXPECT_EQ(entity->GetValidQry(), other.get());
    EXPECT_FALSE(entity->ValidQryIsEmpty());
    // Once the external query is destroyed, GetValidQry and ValidQryField throw instead of using
    // it.
    other.reset();
    try {
        entity->GetValidQry();
        FAIL();
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("-TEntidadeCustom: ValidQry não foi associada :EntTeste"));
    }
    try {
        entity->ValidQryField(QStringLiteral("NOME"));
        FAIL();
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("-TEntidadeCustom: ValidQry não foi associada :EntTeste:NOME"));
    }
    // A null validation query falls back to the entity's own dataset.
    entity->SetValidQry(nullptr);
    EXPECT_EQ(entity->GetValidQry(), entity->DataSet());
}

TEST_F(EntidadeCustomTest, LocateQuery)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    // The :QTD marker in the locate SQL is what LocateParams lists.
    entity->SetLocateSQL(QStringLiteral("SELECT NOME FROM EntTeste WHERE QTD = :QTD"));
    try {
        // Reading a locate field before Locate has run throws.
        entity->LocateField(QStringLiteral("NOME"));
        FAIL();
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("-TEntidadeCustom: Locate foi executado, a query está fechada :EntTeste:NOME"));
    }
    EXPECT_EQ(entity->LocateParams(), QStringList{QStringLiteral("QTD")});
    entity->SetLocateParam(QStringLiteral("QTD"), 3);
    // QTD 3 matches key 10, whose NOME is Primeiro; QTD 42 matches nothing and Locate answers
    // false.
    ASSERT_TRUE(entity->Locate());
    EXPECT_EQ(entity->LocateField(QStringLiteral("NOME"))->AsString(), QStringLiteral("Primeiro"));
    entity->SetLocateParam(QStringLiteral("QTD"), 42);
    EXPECT_FALSE(entity->Locate());
}

TEST_F(EntidadeCustomTest, NewDataSetIsFreedWithTheEntity)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    // The entity owns the dataset it makes, so the QPointer turns null when the entity is
    // destroyed.
    QPointer<TKxDataSet> query = entity->NewDataSet(QStringLiteral("SELECT * FROM EntTeste"));
    ASSERT_TRUE(query);
    // Expected true here, where DefineEntity turned RefreshCache on.
    EXPECT_TRUE(query->RefreshCache());
    query->Open();
    EXPECT_EQ(query->RecordCount(), 2);
    entity.reset();
    EXPECT_TRUE(query.isNull());
}

TEST_F(EntidadeCustomTest, NamesThatAreNotIdentifiersAreRefused)
{
    auto entity = TEntidadeCustom::Create<TEntidadeTeste>(&m_log);
    // The bad table name is stored without complaint; the refusal comes from SetKeyField, which
    // throws EKxError.
    entity->SetTableName(QStringLiteral("EntTeste; DELETE FROM EntTeste"));
    EXPECT_THROW(entity->SetKeyField(QStringLiteral("PK_EntTeste")), EKxError);
}

} // namespace
