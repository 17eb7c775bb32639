#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxvalues.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

QVariant Dec(qint64 units, int scale)
{
    return QVariant::fromValue(TKxDecimal(units, scale));
}

// A table filled on open from Source, as a query would be.
class TTestDataSet : public TKxClientDataSet {
public:
    QVector<QVector<QVariant>> Source;

protected:
    void InternalOpen() override
    {
        ReserveRows(Source.size());
        for (QVector<QVariant> row : std::as_const(Source))
            LoadRow(std::move(row));
    }
};

class TRecorder : public TKxDataSetObserver {
public:
    QVector<TKxDataEvent> Events;
    void DataSetEvent(TKxClientDataSet*, TKxDataEvent event, TKxField*) override { Events << event; }
    int Count(TKxDataEvent e) const { return int(Events.count(e)); }
};

class ClientDataSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto def = [](const char* name, TFieldType type, int size = 0) {
            TKxFieldDef d;
            d.Name = QString::fromLatin1(name);
            d.DataType = type;
            d.Size = size;
            return d;
        };
        ds.FieldDefs() = {def("CODIGO", ftInteger), def("NOME", ftString, 20), def("VALOR", ftBCD, 2),
                          def("EMISSAO", ftDate)};
        ds.Source = {
            {1, QStringLiteral("MARIA"), Dec(1050, 2), QDate(2024, 1, 31)},
            {2, QStringLiteral("ana"), Dec(200, 2), QDate(2024, 2, 1)},
            {3, QStringLiteral("ANA PAULA"), QVariant(), QDate(2023, 12, 25)},
            {4, QVariant(), Dec(99999, 2), QVariant()},
            {5, QStringLiteral("BRUNO"), Dec(-500, 2), QDate(2024, 1, 15)},
        };
    }

    // Every event, by name, in the order it fired.
    void Record()
    {
        auto rec = [this](const char* name) {
            return [this, name](TKxClientDataSet*) { log << QString::fromLatin1(name); };
        };
        ds.BeforeOpen = rec("BeforeOpen");
        ds.AfterOpen = rec("AfterOpen");
        ds.BeforeClose = rec("BeforeClose");
        ds.AfterClose = rec("AfterClose");
        ds.BeforeInsert = rec("BeforeInsert");
        ds.OnNewRecord = rec("OnNewRecord");
        ds.AfterInsert = rec("AfterInsert");
        ds.BeforeEdit = rec("BeforeEdit");
        ds.AfterEdit = rec("AfterEdit");
        ds.BeforePost = rec("BeforePost");
        ds.AfterPost = rec("AfterPost");
        ds.BeforeCancel = rec("BeforeCancel");
        ds.AfterCancel = rec("AfterCancel");
        ds.BeforeDelete = rec("BeforeDelete");
        ds.AfterDelete = rec("AfterDelete");
        ds.BeforeScroll = rec("BeforeScroll");
        ds.AfterScroll = rec("AfterScroll");
    }

    QStringList Take()
    {
        QStringList result = log;
        log.clear();
        return result;
    }

    QList<int> Codes()
    {
        QList<int> codes;
        for (int i = 0; i < ds.RecordCount(); ++i)
            codes << ds.ValueAt(i, 0).toInt();
        return codes;
    }

    TKxField* F(const char* name) { return ds.FieldByName(QString::fromLatin1(name)); }

    TTestDataSet ds;
    QStringList log;
};

// --- state machine and events

TEST_F(ClientDataSetTest, OpenFiresEventsAndPositionsOnTheFirstRow)
{
    Record();
    TRecorder observer;
    ds.AddObserver(&observer);
    ds.Open();
    EXPECT_EQ(Take(), QStringList({"BeforeOpen", "AfterOpen", "AfterScroll"}));
    EXPECT_EQ(observer.Events, QVector<TKxDataEvent>({deUpdateState, deLayoutChange}));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(F("CODIGO")->AsInteger(), 1);

    ds.Close();
    EXPECT_EQ(Take(), QStringList({"BeforeClose", "AfterClose"}));
    EXPECT_EQ(ds.State(), dsInactive);
    EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(ClientDataSetTest, EmptyTableHasBofAndEofAndNoScrollOnOpen)
{
    ds.Source.clear();
    Record();
    ds.Open();
    EXPECT_EQ(Take(), QStringList({"BeforeOpen", "AfterOpen"}));
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(F("NOME")->IsNull());
    EXPECT_THROW(ds.Delete(), EKxError);
}

TEST_F(ClientDataSetTest, NavigationSetsBofAndEofAsTheLoopsExpect)
{
    ds.Open();
    ds.Next();
    EXPECT_FALSE(ds.Bof());
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 5);
    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());

    QList<int> seen;
    while (!ds.Eof()) {
        seen << F("CODIGO")->AsInteger();
        ds.Next();
    }
    EXPECT_EQ(seen, QList<int>({1, 2, 3, 4, 5}));
    EXPECT_EQ(ds.RecNo(), 5);  // Next at the last row stays there

    seen.clear();
    ds.Last();
    while (!ds.Bof()) {
        seen << F("CODIGO")->AsInteger();
        ds.Prior();
    }
    EXPECT_EQ(seen, QList<int>({5, 4, 3, 2, 1}));

    EXPECT_EQ(ds.MoveBy(10), 4);
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.MoveBy(-2), -2);
    EXPECT_EQ(ds.RecNo(), 3);
    ds.SetRecNo(2);
    EXPECT_EQ(F("CODIGO")->AsInteger(), 2);
}

TEST_F(ClientDataSetTest, SingleRowIsVisitedOnce)
{
    ds.Source.resize(1);
    ds.Open();
    int visits = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        ++visits;
    EXPECT_EQ(visits, 1);
}

TEST_F(ClientDataSetTest, EditPostAppendFireInTheUsualOrder)
{
    ds.Open();
    Record();
    TRecorder observer;
    ds.AddObserver(&observer);

    ds.Edit();
    F("NOME")->SetAsString(QStringLiteral("MARIA JOSE"));
    EXPECT_TRUE(ds.Modified());
    ds.Append();  // posts the pending edit first
    EXPECT_EQ(Take(), QStringList({"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeInsert",
                                   "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.RecNo(), 6);
    EXPECT_TRUE(observer.Count(deFieldChange) == 1);
    EXPECT_LT(observer.Events.indexOf(deUpdateRecord), observer.Events.lastIndexOf(deUpdateState));

    F("CODIGO")->SetAsInteger(6);
    ds.Post();
    EXPECT_EQ(Take(), QStringList({"BeforePost", "AfterPost"}));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_EQ(ds.ChangeCount(), 2);

    ds.Edit();
    ds.Cancel();
    EXPECT_EQ(Take(), QStringList({"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));

    ds.First();
    ds.Delete();
    EXPECT_EQ(Take(), QStringList({"BeforeScroll", "AfterScroll", "BeforeDelete", "BeforeScroll", "AfterDelete",
                                   "AfterScroll"}));
    EXPECT_EQ(F("CODIGO")->AsInteger(), 2);
}

TEST_F(ClientDataSetTest, EditOfAnEmptyTableInserts)
{
    ds.Source.clear();
    ds.Open();
    ds.Edit();
    EXPECT_EQ(ds.State(), dsInsert);
}

TEST_F(ClientDataSetTest, InsertGoesBeforeTheCurrentRowAndCancelReturns)
{
    ds.Open();
    ds.SetRecNo(3);
    ds.Insert();
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(ds.RecordCount(), 6);
    F("CODIGO")->SetAsInteger(99);
    ds.Post();
    EXPECT_EQ(Codes(), QList<int>({1, 2, 99, 3, 4, 5}));

    ds.SetRecNo(2);
    ds.Append();
    ds.Cancel();
    EXPECT_EQ(F("CODIGO")->AsInteger(), 2);
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST_F(ClientDataSetTest, ScrollPostsAModifiedInsertAndDropsAnUntouchedOne)
{
    ds.Open();
    ds.Append();
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.ChangeCount(), 0);

    ds.Append();
    F("CODIGO")->SetAsInteger(7);
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST_F(ClientDataSetTest, RequiredFieldStopsThePostAndKeepsTheInsert)
{
    ds.Open();
    F("NOME")->Required = true;
    F("NOME")->DisplayLabel = QStringLiteral("Nome");
    ds.Append();
    F("CODIGO")->SetAsInteger(6);
    try {
        ds.Post();
        FAIL() << "post without the required field";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-Campo 'Nome' precisa ser preenchido."));
    }
    EXPECT_EQ(ds.State(), dsInsert);
    F("NOME")->SetAsString(QStringLiteral("X"));
    ds.Post();
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(ClientDataSetTest, FailingOnNewRecordLeavesNoRow)
{
    ds.Open();
    ds.OnNewRecord = [](TKxClientDataSet*) { throw EKxError(QStringLiteral("-não")); };
    EXPECT_THROW(ds.Append(), EKxError);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(F("CODIGO")->AsInteger(), 1);
}

// --- fields

TEST_F(ClientDataSetTest, SettersRefuseOutsideEditAndValidateBeforeStoring)
{
    ds.Open();
    try {
        F("NOME")->SetAsString(QStringLiteral("X"));
        FAIL() << "set in browse";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-O registro não está em modo de edição."));
    }

    QStringList seen;
    F("NOME")->OnValidate = [&](TKxField* f) {
        seen << QStringLiteral("validate:") + f->AsString();
        if (f->AsString() == QLatin1String("RUIM"))
            throw EKxError(QStringLiteral("-Nome ruim."));
    };
    F("NOME")->OnChange = [&](TKxField* f) { seen << QStringLiteral("change:") + f->AsString(); };
    ds.Edit();
    F("NOME")->SetAsString(QStringLiteral("BOM"));
    EXPECT_THROW(F("NOME")->SetAsString(QStringLiteral("RUIM")), EKxError);
    EXPECT_EQ(F("NOME")->AsString(), QStringLiteral("BOM"));
    EXPECT_EQ(seen, QStringList({"validate:BOM", "change:BOM", "validate:RUIM"}));
    EXPECT_EQ(F("NOME")->OldValue().toString(), QStringLiteral("MARIA"));

    try {
        F("NOME")->SetAsString(QString(21, QLatin1Char('X')));
        FAIL() << "too long";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-O valor excede o tamanho do campo 'NOME' (20 caracteres)."));
    }
}

TEST_F(ClientDataSetTest, FieldsKeepTheirSettingsAcrossAReopen)
{
    ds.Open();
    TKxField* nome = F("NOME");
    nome->DisplayLabel = QStringLiteral("Nome do cliente");
    ds.Close();
    ds.Open();
    EXPECT_EQ(F("NOME"), nome);
    EXPECT_EQ(F("NOME")->DisplayLabel, QStringLiteral("Nome do cliente"));
    EXPECT_EQ(ds.FindField(QStringLiteral("nome")), nome);
    EXPECT_EQ(ds.FindField(QStringLiteral("NADA")), nullptr);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("NADA")), EKxError);
}

// --- change log

TEST_F(ClientDataSetTest, ChangeLogKeepsOriginalsUntilMerged)
{
    ds.Open();
    ds.Edit();
    F("VALOR")->SetAsString(QStringLiteral("1.234,56"));
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), usModified);
    EXPECT_EQ(F("VALOR")->OldValue(), Dec(1050, 2));

    ds.Edit();  // a second edit keeps the first original
    F("VALOR")->SetAsFloat(1);
    ds.Post();
    EXPECT_EQ(F("VALOR")->OldValue(), Dec(1050, 2));

    ds.Next();
    ds.Edit();
    ds.Post();  // nothing changed: no log entry
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    EXPECT_EQ(ds.ChangeCount(), 1);

    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.First();
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    EXPECT_EQ(F("VALOR")->OldValue(), Dec(100, 2));
}

TEST_F(ClientDataSetTest, DeletedRowsLeaveTheViewButStayInTheLog)
{
    ds.Open();
    ds.Edit();
    F("NOME")->SetAsString(QStringLiteral("ALTERADA"));
    ds.Post();
    ds.Delete();  // modified, then deleted
    ds.Append();
    F("CODIGO")->SetAsInteger(6);
    ds.Post();
    ds.Delete();  // inserted, then deleted: gone entirely
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(Codes(), QList<int>({2, 3, 4, 5}));

    // The delete reaches the resolver with the values as they were read.
    class TCapture : public TKxUpdateResolver {
    public:
        QStringList Seen;
        void ApplyRow(TKxClientDataSet*, const TKxChangedRow& row) override
        {
            Seen << QStringLiteral("%1 %2 %3").arg(row.Kind()).arg(row.OldValue(1).toString(), row.NewValue(1).toString());
        }
    } capture;
    EXPECT_EQ(ds.ApplyUpdates(capture, 0), 0);
    EXPECT_EQ(capture.Seen, QStringList({"2 MARIA MARIA"}));

    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(Codes(), QList<int>({1, 2, 3, 4, 5}));
    ds.First();
    EXPECT_EQ(F("NOME")->AsString(), QStringLiteral("MARIA"));

    ds.Delete();
    ds.MergeChangeLog();
    ds.CancelUpdates();
    EXPECT_EQ(Codes(), QList<int>({2, 3, 4, 5}));
}

TEST_F(ClientDataSetTest, DeleteWhileEditingDropsTheEditFirst)
{
    ds.Open();
    ds.Edit();
    F("NOME")->SetAsString(QStringLiteral("ALTERADA"));
    ds.Delete();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(F("CODIGO")->AsInteger(), 2);
    ds.CancelUpdates();
    ds.First();
    EXPECT_EQ(F("NOME")->AsString(), QStringLiteral("MARIA"));
}

TEST_F(ClientDataSetTest, RevertRecordUndoesOnlyTheCurrentRow)
{
    ds.Open();
    ds.Edit();
    F("NOME")->SetAsString(QStringLiteral("UM"));
    ds.Post();
    ds.Next();
    ds.Edit();
    F("NOME")->SetAsString(QStringLiteral("DOIS"));
    ds.Post();
    ds.RevertRecord();
    EXPECT_EQ(F("NOME")->AsString(), QStringLiteral("ana"));
    EXPECT_EQ(ds.ChangeCount(), 1);
    ds.Append();
    F("CODIGO")->SetAsInteger(9);
    ds.Post();
    ds.RevertRecord();
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST_F(ClientDataSetTest, EmptyDataSetDropsRowsAndLogDeleteAllRecordsDeletes)
{
    ds.Open();
    ds.Edit();
    F("NOME")->SetAsString(QStringLiteral("X"));
    ds.Post();
    ds.DeleteAll();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.ChangeCount(), 5);
    ds.CancelUpdates();
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.EmptyDataSet();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.CancelUpdates();
    EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(ClientDataSetTest, CreateDataSetMakesAnEmptyTableFromFieldDefs)
{
    TKxClientDataSet mem;
    EXPECT_THROW(mem.CreateDataSet(), EKxError);
    mem.FieldDefs() = ds.FieldDefs();
    mem.CreateDataSet();
    EXPECT_TRUE(mem.Active());
    EXPECT_TRUE(mem.IsEmpty());
    EXPECT_EQ(mem.FieldCount(), 4);
    mem.Append();
    mem.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(1);
    mem.Post();
    EXPECT_EQ(mem.RecordCount(), 1);
    EXPECT_EQ(mem.UpdateStatus(), usInserted);
}

// --- apply

class TFakeResolver : public TKxUpdateResolver {
public:
    int FailCode = -1;
    QStringList Seen;
    void ApplyRow(TKxClientDataSet*, const TKxChangedRow& row) override
    {
        const int codeField = 0;
        const int code = (row.Kind() == ukDelete ? row.OldValue(codeField) : row.NewValue(codeField)).toInt();
        QString line = QStringLiteral("%1:%2").arg(row.Kind()).arg(code);
        for (int i = 0; i < row.FieldCount(); ++i) {
            if (row.Changed(i))
                line += QLatin1Char(' ') + row.Field(i)->FieldName();
        }
        Seen << line;
        if (code == FailCode)
            throw EKxError(QStringLiteral("falhou %1").arg(code));
    }
};

TEST_F(ClientDataSetTest, ApplyUpdatesHandsRowsInChangeOrderAndCollectsErrors)
{
    ds.Open();
    ds.SetRecNo(2);
    ds.Edit();
    F("NOME")->SetAsString(QStringLiteral("ANA MARIA"));
    ds.Post();
    ds.Append();
    F("CODIGO")->SetAsInteger(6);
    ds.Post();
    ds.First();
    ds.Delete();

    QStringList errors;
    ds.OnReconcileError = [&](TKxClientDataSet*, const EKxError& e, const TKxChangedRow& row) {
        errors << e.Message() + QStringLiteral(" old=") + row.OldValue(1).toString();
    };
    TFakeResolver resolver;
    resolver.FailCode = 2;
    EXPECT_EQ(ds.ApplyUpdates(resolver, -1), 1);
    EXPECT_EQ(resolver.Seen, QStringList({"0:2 NOME", "1:6 CODIGO", "2:1"}));
    EXPECT_EQ(errors, QStringList({"falhou 2 old=ana"}));
    EXPECT_EQ(ds.ChangeCount(), 3);  // the caller merges after its commit

    resolver.Seen.clear();
    EXPECT_EQ(ds.ApplyUpdates(resolver, 0), 1);  // stops at the first error
    EXPECT_EQ(resolver.Seen, QStringList({"0:2 NOME"}));

    resolver.Seen.clear();
    EXPECT_EQ(ds.ApplyUpdates(resolver, 0, {ukDelete}), 0);
    EXPECT_EQ(resolver.Seen, QStringList({"2:1"}));
}

// --- filters

struct FilterCase {
    const char* Filter;
    int Options;
    QList<int> Codes;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.Filter << " (" << c.Options << ")";
}

class ClientDataSetFilterTest : public ClientDataSetTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(ClientDataSetFilterTest, ShowsTheMatchingRows)
{
    const FilterCase& c = GetParam();
    ds.Open();
    ds.FilterOptions = c.Options;
    ds.SetFilter(QString::fromUtf8(c.Filter));
    ds.SetFiltered(true);
    EXPECT_EQ(Codes(), c.Codes) << c.Filter;
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, ClientDataSetFilterTest,
    ::testing::Values(FilterCase{"CODIGO = 2", 0, {2}}, FilterCase{"CODIGO <> 2", 0, {1, 3, 4, 5}},
                      FilterCase{"CODIGO >= 4", 0, {4, 5}}, FilterCase{"CODIGO < 2 OR CODIGO > 4", 0, {1, 5}},
                      FilterCase{"NOME = 'ANA*'", 0, {3}}, FilterCase{"NOME = 'ANA*'", foCaseInsensitive, {2, 3}},
                      FilterCase{"NOME = 'ANA*'", foNoPartialCompare, {}},
                      FilterCase{"NOME <> 'ANA*'", 0, {1, 2, 5}},  // the null name matches no comparison
                      FilterCase{"NOME IS NULL", 0, {4}}, FilterCase{"NOME IS NOT NULL AND VALOR > 0", 0, {1, 2}},
                      FilterCase{"VALOR > 10.49", 0, {1, 4}}, FilterCase{"VALOR = -5", 0, {5}},
                      FilterCase{"VALOR < '2,5'", 0, {2, 5}},
                      FilterCase{"EMISSAO >= '01/01/2024' AND EMISSAO <= '31/01/2024'", 0, {1, 5}},
                      FilterCase{"NOT (CODIGO = 1 OR [NOME] = 'BRUNO')", 0, {2, 3, 4}},
                      FilterCase{"nome = 'ana' and not codigo = 3", 0, {2}},
                      FilterCase{"NOME = 'D''ÁVILA'", 0, {}}, FilterCase{"3 < CODIGO", 0, {4, 5}}));

TEST_F(ClientDataSetTest, FilterAndOnFilterRecordMustBothAccept)
{
    ds.Open();
    ds.Filter = QStringLiteral("CODIGO > 1");
    ds.OnFilterRecord = [this](TKxClientDataSet*) { return F("CODIGO")->AsInteger() % 2 == 1; };
    ds.SetFiltered(true);
    EXPECT_EQ(Codes(), QList<int>({3, 5}));
    EXPECT_EQ(F("CODIGO")->AsInteger(), 3);
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 5);
}

TEST_F(ClientDataSetTest, UnreadableFilterThrowsAndKeepsThePreviousOne)
{
    ds.Open();
    ds.SetFiltered(true);
    ds.SetFilter(QStringLiteral("CODIGO > 3"));
    for (const char* bad : {"CODIGO >", "CODIGO = 'abc'", "NADA = 1", "NOME = 'sem fim", "(CODIGO = 1",
                            "CODIGO 1", "EMISSAO = '32/01/2024'"}) {
        EXPECT_THROW(ds.SetFilter(QString::fromLatin1(bad)), EKxError) << bad;
        EXPECT_EQ(Codes(), QList<int>({4, 5})) << bad;
    }
    try {
        ds.SetFilter(QStringLiteral("NADA = 1"));
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("campo 'NADA' não encontrado"))) << e.what();
    }
}

TEST_F(ClientDataSetTest, PostedRowThatNoLongerMatchesLeavesTheView)
{
    ds.Open();
    ds.SetFilter(QStringLiteral("VALOR > 0"));
    ds.SetFiltered(true);
    ds.Edit();
    F("VALOR")->SetAsInteger(-1);
    ds.Post();
    EXPECT_EQ(Codes(), QList<int>({2, 4}));
    EXPECT_EQ(F("CODIGO")->AsInteger(), 2);
}

// --- index, ranges, Locate, bookmarks

TEST_F(ClientDataSetTest, IndexOrdersNullsFirstAndKeepsTheCurrentRow)
{
    ds.Open();
    ds.SetRecNo(2);
    ds.SetIndexFieldNames(QStringLiteral("VALOR"));
    EXPECT_EQ(Codes(), QList<int>({3, 5, 2, 1, 4}));
    EXPECT_EQ(F("CODIGO")->AsInteger(), 2);
    EXPECT_EQ(ds.RecNo(), 3);

    ds.SetIndexFieldNames(QStringLiteral("NOME"));  // case-sensitive: upper case first
    EXPECT_EQ(Codes(), QList<int>({4, 3, 5, 1, 2}));
    ds.SetIndexFieldNames(QStringLiteral("EMISSAO;CODIGO"));
    EXPECT_EQ(Codes(), QList<int>({4, 3, 5, 1, 2}));
    EXPECT_THROW(ds.SetIndexFieldNames(QStringLiteral("NADA")), EKxError);

    ds.SetIndexFieldNames(QStringLiteral("VALOR"));
    ds.Append();  // a posted row takes its place in the order
    F("CODIGO")->SetAsInteger(6);
    F("VALOR")->SetAsString(QStringLiteral("5"));
    ds.Post();
    EXPECT_EQ(Codes(), QList<int>({3, 5, 2, 6, 1, 4}));
    EXPECT_EQ(F("CODIGO")->AsInteger(), 6);

    ds.SetIndexFieldNames(QString());
    EXPECT_EQ(Codes(), QList<int>({1, 2, 3, 4, 5, 6}));
}

TEST_F(ClientDataSetTest, RangeKeepsIndexKeysWithinBothEnds)
{
    ds.Open();
    EXPECT_THROW(ds.SetRange({1}, {2}), EKxError);
    ds.SetIndexFieldNames(QStringLiteral("CODIGO"));
    ds.SetRange({2}, {4});
    EXPECT_EQ(Codes(), QList<int>({2, 3, 4}));
    EXPECT_EQ(F("CODIGO")->AsInteger(), 2);
    ds.SetIndexFieldNames(QStringLiteral("EMISSAO"));  // a new index drops the range
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.SetRange({QStringLiteral("01/01/2024")}, {QStringLiteral("31/01/2024")});
    EXPECT_EQ(Codes(), QList<int>({5, 1}));
    ds.CancelRange();
    EXPECT_EQ(ds.RecordCount(), 5);
}

// Details skip restricting again to the master row they already show: that
// relies on the range in force being told exactly, and on rows posted later
// following it without a new SetRange.
TEST_F(ClientDataSetTest, RangeInForceIsToldAndFollowsPostedRows)
{
    EXPECT_FALSE(ds.RangeIs({2}));  // closed
    ds.Open();
    ds.SetIndexFieldNames(QStringLiteral("CODIGO"));
    EXPECT_FALSE(ds.RangeIs({2}));  // no range yet
    ds.SetRange({7}, {7});
    EXPECT_TRUE(ds.IsEmpty());
    const struct {
        QVariantList Values;
        bool Expected;
    } cases[] = {
        {{7}, true},
        {{QStringLiteral("7")}, true},  // as the index field takes it
        {{qint64(7)}, true},
        {{8}, false},
        {{QVariant()}, false},
        {{7, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ds.RangeIs(c.Values), c.Expected) << c.Values.value(0).toString().toStdString();

    ds.Append();
    F("CODIGO")->SetAsInteger(7);
    ds.Post();
    ds.Append();
    F("CODIGO")->SetAsInteger(9);
    ds.Post();
    EXPECT_EQ(Codes(), QList<int>({7}));
    EXPECT_TRUE(ds.RangeIs({7}));

    ds.SetRange({2}, {4});
    EXPECT_FALSE(ds.RangeIs({2}));  // both ends must match
    ds.CancelRange();
    EXPECT_FALSE(ds.RangeIs({2}));
}

// A new document's details hold no row at all: a range over them shows
// nothing, with the same events as over rows, and rows added later follow
// it. The key list is the caller's: changing it afterwards moves nothing.
TEST_F(ClientDataSetTest, RangeOverNoRowsShowsNothingAndFollowsRowsAddedLater)
{
    ds.Source.clear();
    ds.Open();
    ds.SetIndexFieldNames(QStringLiteral("CODIGO"));
    Record();
    QVariantList key{7};
    ds.SetRange(key, key);
    EXPECT_EQ(Take(), QStringList({"BeforeScroll", "AfterScroll"}));
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_EQ(F("CODIGO")->Value(), QVariant());
    key[0] = 9;
    EXPECT_TRUE(ds.RangeIs({7}));

    for (const int codigo : {9, 7}) {
        ds.Append();
        F("CODIGO")->SetAsInteger(codigo);
        ds.Post();
    }
    EXPECT_EQ(Codes(), QList<int>({7}));
    ds.SetRange(key, key);
    EXPECT_EQ(Codes(), QList<int>({9}));

    // The filter's text is still read when there is no row to pass it.
    ds.EmptyDataSet();
    ds.Filter = QStringLiteral("CODIGO = = 1");
    EXPECT_THROW(ds.SetFiltered(true), EKxError);
    EXPECT_FALSE(ds.Filtered());
}

// A detail's range names one master key on an index of more fields: rows
// of that key only, in the order of the rest of the index, rows of equal
// keys in the order they came.
TEST_F(ClientDataSetTest, OneKeyRangeOnALongerIndexKeepsTheRestOfTheOrder)
{
    ds.Open();
    ds.SetIndexFieldNames(QStringLiteral("VALOR;EMISSAO"));
    const struct {
        int Codigo;
        int Valor;
        QDate Emissao;
    } rows[] = {
        {10, 7, QDate(2024, 5, 3)}, {11, 7, QDate(2024, 5, 1)}, {12, 8, QDate(2024, 5, 1)},
        {13, 7, QDate(2024, 5, 1)}, {14, 7, QDate(2024, 4, 30)},
    };
    for (const auto& row : rows) {
        ds.Append();
        F("CODIGO")->SetAsInteger(row.Codigo);
        F("VALOR")->SetAsInteger(row.Valor);
        F("EMISSAO")->SetAsDate(row.Emissao);
        ds.Post();
    }
    ds.SetRange({Dec(700, 2)}, {7});
    EXPECT_EQ(Codes(), QList<int>({14, 11, 13, 10}));
    ds.SetRange({8}, {8});
    EXPECT_EQ(Codes(), QList<int>({12}));
    ds.SetRange({7}, {8});
    EXPECT_EQ(Codes(), QList<int>({14, 11, 13, 10, 12}));
    ds.SetRange({QStringLiteral("7")}, {QStringLiteral("7")});
    EXPECT_EQ(Codes(), QList<int>({14, 11, 13, 10}));
    ds.CancelRange();
    EXPECT_EQ(ds.RecordCount(), 10);
}

TEST_F(ClientDataSetTest, LocateMovesToTheFirstMatchAndLookupDoesNot)
{
    ds.Open();
    Record();
    EXPECT_TRUE(ds.Locate(QStringLiteral("NOME"), QStringLiteral("ANA PAULA")));
    EXPECT_EQ(Take(), QStringList({"BeforeScroll", "AfterScroll"}));
    EXPECT_EQ(F("CODIGO")->AsInteger(), 3);
    EXPECT_FALSE(ds.Locate(QStringLiteral("NOME"), QStringLiteral("ana paula")));
    EXPECT_EQ(F("CODIGO")->AsInteger(), 3);

    struct Case {
        const char* Fields;
        QVariant Values;
        int Options;
        int Code;  // 0: not found
    };
    const Case cases[] = {
        {"NOME", QStringLiteral("ana paula"), loCaseInsensitive, 3},
        {"NOME", QStringLiteral("ANA"), loPartialKey, 3},
        {"NOME", QStringLiteral("an"), loPartialKey | loCaseInsensitive, 2},
        {"NOME", QStringLiteral("AN"), 0, 0},
        {"CODIGO", QStringLiteral("5"), 0, 5},
        {"VALOR", 2.0, 0, 2},
        {"VALOR", QStringLiteral("999,99"), 0, 4},
        {"NOME", QVariant(), 0, 4},
        {"EMISSAO", QDate(2024, 1, 15), 0, 5},
        {"NOME;CODIGO", QVariantList{QStringLiteral("ana"), 2}, 0, 2},
        {"NOME;CODIGO", QVariantList{QStringLiteral("ana"), 3}, 0, 0},
        {"CODIGO", QStringLiteral("abc"), 0, 0},
    };
    for (const Case& c : cases) {
        ds.First();
        const bool found = ds.Locate(QString::fromLatin1(c.Fields), c.Values, c.Options);
        EXPECT_EQ(found, c.Code != 0) << c.Fields << " " << c.Values.toString().toStdString();
        if (found)
            EXPECT_EQ(F("CODIGO")->AsInteger(), c.Code) << c.Fields;
    }

    ds.First();
    EXPECT_EQ(ds.Lookup(QStringLiteral("CODIGO"), 2, QStringLiteral("NOME")).toString(), QStringLiteral("ana"));
    EXPECT_EQ(ds.Lookup(QStringLiteral("CODIGO"), 2, QStringLiteral("NOME;VALOR")),
              QVariant(QVariantList{QStringLiteral("ana"), Dec(200, 2)}));
    EXPECT_TRUE(ds.Lookup(QStringLiteral("CODIGO"), 42, QStringLiteral("NOME")).isNull());
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_THROW(ds.Locate(QStringLiteral("NOME;CODIGO"), QStringLiteral("ana")), EKxError);
}

TEST_F(ClientDataSetTest, BookmarksSurviveSortingAndDieWithTheirRow)
{
    ds.Open();
    ds.SetRecNo(4);
    const TKxBookmark fourth = ds.GetBookmark();
    ds.SetIndexFieldNames(QStringLiteral("NOME"));
    ds.First();
    EXPECT_TRUE(ds.BookmarkValid(fourth));
    ds.GotoBookmark(fourth);
    EXPECT_EQ(F("CODIGO")->AsInteger(), 4);

    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(fourth));
    EXPECT_THROW(ds.GotoBookmark(fourth), EKxError);
    ds.CancelUpdates();
    EXPECT_TRUE(ds.BookmarkValid(fourth));

    ds.Append();
    const TKxBookmark inserted = ds.GetBookmark();
    ds.Cancel();
    EXPECT_FALSE(ds.BookmarkValid(inserted));
    ds.Close();
    ds.Open();
    EXPECT_FALSE(ds.BookmarkValid(fourth));
}

// --- controls

TEST_F(ClientDataSetTest, DisabledControlsHearNothingUntilTheLastEnable)
{
    ds.Open();
    TRecorder observer;
    ds.AddObserver(&observer);
    ds.DisableControls();
    ds.DisableControls();
    ds.Next();
    ds.Edit();
    F("NOME")->SetAsString(QStringLiteral("X"));
    ds.Post();
    ds.EnableControls();
    EXPECT_TRUE(observer.Events.isEmpty());
    ds.EnableControls();
    EXPECT_EQ(observer.Events, QVector<TKxDataEvent>({deDataSetChange}));
    ds.EnableControls();  // one too many changes nothing
    EXPECT_FALSE(ds.ControlsDisabled());

    observer.Events.clear();
    ds.Next();
    EXPECT_EQ(observer.Events, QVector<TKxDataEvent>({deCheckBrowseMode, deDataSetScroll}));
    ds.RemoveObserver(&observer);
    ds.Next();
    EXPECT_EQ(observer.Events.size(), 2);
}

// An observer freed before its data set leaves it: the data set never calls
// it dead (a stack observer, a control freed first). Run under ASan, the old
// fault shows as a use after free.
TEST_F(ClientDataSetTest, ObserverFreedFirstIsNeverCalled)
{
    ds.Open();
    TTestDataSet other;
    other.FieldDefs() = ds.FieldDefs();
    other.Open();
    {
        TRecorder onStack;
        ds.AddObserver(&onStack);
        other.AddObserver(&onStack);
        ds.Next();
        EXPECT_EQ(onStack.Count(deDataSetScroll), 1);
    }
    EXPECT_EQ(ds.ObserverCount(), 0);
    EXPECT_EQ(other.ObserverCount(), 0);
    ds.Next();
    other.Append();
    other.Cancel();

    // One observer freeing another while the event goes round.
    TRecorder survivor;
    auto doomed = std::make_unique<TRecorder>();
    class TFreeing final : public TKxDataSetObserver {
    public:
        std::unique_ptr<TRecorder>* Victim = nullptr;
        void DataSetEvent(TKxClientDataSet*, TKxDataEvent, TKxField*) override { Victim->reset(); }
    } freeing;
    freeing.Victim = &doomed;
    ds.AddObserver(&freeing);
    ds.AddObserver(doomed.get());
    ds.AddObserver(&survivor);
    ds.Next();
    EXPECT_EQ(doomed, nullptr);
    EXPECT_FALSE(survivor.Events.isEmpty());
    EXPECT_EQ(ds.ObserverCount(), 2);
    ds.RemoveObserver(&freeing);
}

// The data set freed first tells its observers once; the observer then holds
// nothing of it, so freeing the observer later touches no dead data set.
TEST(ClientDataSetObserverTest, DataSetFreedFirstIsForgotten)
{
    class TWatcher final : public TKxDataSetObserver {
    public:
        int Destroyed = 0;
        void DataSetEvent(TKxClientDataSet*, TKxDataEvent, TKxField*) override {}
        void DataSetDestroyed(TKxClientDataSet*) override { ++Destroyed; }
    };
    auto watcher = std::make_unique<TWatcher>();
    {
        TKxClientDataSet first, second;
        first.AddObserver(watcher.get());
        second.AddObserver(watcher.get());
        first.AddObserver(watcher.get());  // twice is once
        EXPECT_EQ(first.ObserverCount(), 1);
        // A copy of an observer watches nothing of its own.
        TWatcher copy(*watcher);
        EXPECT_EQ(first.ObserverCount(), 1);
    }
    EXPECT_EQ(watcher->Destroyed, 2);
    watcher.reset();
}

// --- size

TEST(ClientDataSetLoadTest, HundredThousandRowsOfTenColumnsLoad)
{
    TTestDataSet big;
    for (int c = 0; c < 10; ++c) {
        TKxFieldDef def;
        def.Name = QStringLiteral("C%1").arg(c);
        def.DataType = c % 3 == 0 ? ftInteger : c % 3 == 1 ? ftString : ftBCD;
        def.Size = c % 3 == 1 ? 40 : 2;
        big.FieldDefs() << def;
    }
    const int rows = 100000;
    big.Source.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> values;
        values.reserve(10);
        for (int c = 0; c < 10; ++c) {
            values << (c % 3 == 0   ? QVariant(r)
                       : c % 3 == 1 ? QVariant(QStringLiteral("NOME %1").arg(r))
                                    : Dec(r * 100 + c, 2));
        }
        big.Source << values;
    }
    QElapsedTimer timer;
    timer.start();
    big.Open();
    big.SetIndexFieldNames(QStringLiteral("C1"));
    EXPECT_EQ(big.RecordCount(), rows);
    EXPECT_TRUE(big.Locate(QStringLiteral("C0"), 99999));
    EXPECT_LT(timer.elapsed(), 10000);
}

}  // namespace

// Views read the bookmark of any visible row without moving the cursor.
TEST(ClientDataSetBookmarkAt, ReadsAnyRowWithoutScrolling)
{
    TKxClientDataSet ds;
    TKxFieldDef def;
    def.Name = QStringLiteral("CODIGO");
    def.DataType = ftInteger;
    ds.FieldDefs() = {def};
    ds.CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
        ds.Append();
        ds.Fields(0)->SetAsInteger(i);
        ds.Post();
    }
    ds.First();
    int scrolls = 0;
    ds.AfterScroll = [&](TKxClientDataSet*) { ++scrolls; };
    const TKxBookmark third = ds.BookmarkAt(2);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(ds.BookmarkAt(3), 0);
    EXPECT_EQ(ds.BookmarkAt(-1), 0);
    ds.GotoBookmark(third);
    EXPECT_EQ(ds.Fields(0)->AsInteger(), 3);
}
