/*
 * Checks TFbStatement against a real database: converting parameters of each Qt or program value
 * type into column types and back, refusing out-of-range values, describing columns and
 * parameters, and how rows, cursors, singleton results and transactions behave. FbStatementTest
 * makes table TIPOS, one column per type, on top of FbDatabaseFixture. Its RoundTrip helper writes
 * one column of row 1 and reads it back, and the parameterised suites reuse it. Tests driving
 * TFbStatement directly follow the order: transaction, statement, Prepare, SetParam, Execute,
 * Fetch, then commit or leave scope. FbConstraintTest sets up parent and child tables to check how
 * key and conflict errors are classified and worded.
 */
#include "fbtestdb.h"

#include "kxexception.h"
#include "kxvalues.h"

#include <QDateTime>

#include <chrono>
#include <thread>

namespace {

// One column of every type the program uses.
class FbStatementTest : public FbDatabaseFixture {
protected:
    void SetUp() override
    {
        FbDatabaseFixture::SetUp();
        // ID is the only not-null column, so a row may set one column and leave the rest null. N42
        // at numeric(4,2) gives a small range for the overflow cases.
        Exec(QStringLiteral("create table TIPOS ("
                            " ID integer not null primary key,"
                            " SM smallint, BI bigint, N184 numeric(18,4), N152 numeric(15,2),"
                            " N42 numeric(4,2), N90 numeric(9,0), N180 numeric(18,0), DP double precision, FL float,"
                            " BO boolean, DT date, TM time, TS timestamp,"
                            " CH char(10), VC varchar(50), MEMO blob sub_type text, BIN blob sub_type 0)"));
    }

    static QString InsertSql()
    {
        // Eighteen placeholders in the order of the columns; every Run with this SQL passes values
        // in the same order.
        return QStringLiteral("insert into TIPOS (ID, SM, BI, N184, N152, N42, N90, N180, DP, FL, BO, DT, TM, TS,"
                              " CH, VC, MEMO, BIN) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    static QString SelectSql()
    {
        return QStringLiteral("select ID, SM, BI, N184, N152, N42, N90, N180, DP, FL, BO, DT, TM, TS, CH, VC, MEMO, BIN"
                              " from TIPOS where ID = ?");
    }

    // Sets one column of row 1 through a parameter and reads it back.
    QVariant RoundTrip(const QString& column, const QVariant& value)
    {
        // update or insert matching ID lets RoundTrip run many times on row 1: the first call
        // inserts it, later calls overwrite it.
        Run(QStringLiteral("update or insert into TIPOS (ID, %1) values (1, ?) matching (ID)").arg(column), {value});
        return Scalar(QStringLiteral("select %1 from TIPOS where ID = 1").arg(column));
    }
};

TEST_F(FbStatementTest, EveryTypeComesBackAsItsNaturalValue)
{
    // All 256 byte values, zero included, so BIN is checked for every byte.
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    // Ticks are tenths of a millisecond. 23:59:58 is 86398 seconds; times 10000, plus 9876, gives
    // 23:59:58.9876 on a leap day.
    const TKxTimeStamp stamp(QDate(2024, 2, 29), (qint64(23) * 3600 + 59 * 60 + 58) * 10000 + 9876);
    // Values sit at edges: the largest smallint and bigint, 18-digit decimals at scales 4 and 2,
    // an old date, accented text and all byte values.
    Run(InsertSql(),
        {1, 32767, Q_INT64_C(9223372036854775807), QVariant::fromValue(TKxDecimal(123456789012345678, 4)),
         QVariant::fromValue(TKxDecimal(-9999999999999, 2)), QVariant::fromValue(TKxDecimal(-9999, 2)), 999999999,
         Q_INT64_C(-123456789012345678), 0.1, 0.1, true, QDate(1858, 11, 17), QTime(12, 34, 56, 789),
         QVariant::fromValue(stamp), QStringLiteral("ação"), QStringLiteral("São Paulo"),
         QStringLiteral("Memorando de ação"), binary});

    const auto rows = Run(SelectSql(), {1});
    ASSERT_EQ(rows.size(), 1);
    const QVector<QVariant>& r = rows.first();
    ASSERT_EQ(r.size(), 18);
    // Integer columns must come back as int or qlonglong, numerics with decimals as TKxDecimal,
    // timestamps as TKxTimeStamp, and blobs as text or QByteArray by sub-type.
    EXPECT_EQ(r[0].typeId(), QMetaType::Int);
    EXPECT_EQ(r[1], QVariant(32767));
    EXPECT_EQ(r[2].typeId(), QMetaType::LongLong);
    EXPECT_EQ(r[2].toLongLong(), Q_INT64_C(9223372036854775807));
    ASSERT_EQ(r[3].metaType(), QMetaType::fromType<TKxDecimal>());
    EXPECT_EQ(r[3].value<TKxDecimal>().ToString(), QStringLiteral("12345678901234.5678"));
    EXPECT_EQ(r[4].value<TKxDecimal>().ToString(), QStringLiteral("-99999999999.99"));
    EXPECT_EQ(r[5].value<TKxDecimal>().ToString(), QStringLiteral("-99.99"));
    EXPECT_EQ(r[6], QVariant(999999999));
    EXPECT_EQ(r[7].typeId(), QMetaType::LongLong);
    EXPECT_EQ(r[7].toLongLong(), Q_INT64_C(-123456789012345678));
    EXPECT_EQ(r[8], QVariant(0.1));
    EXPECT_EQ(r[9], QVariant(0.1)); // a float, read through its shortest text
    EXPECT_EQ(r[10], QVariant(true));
    EXPECT_EQ(r[11], QVariant(QDate(1858, 11, 17)));
    EXPECT_EQ(r[12], QVariant(QTime(12, 34, 56, 789)));
    ASSERT_EQ(r[13].metaType(), QMetaType::fromType<TKxTimeStamp>());
    EXPECT_EQ(r[13].value<TKxTimeStamp>(), stamp);
    EXPECT_EQ(r[14], QVariant(QStringLiteral("ação")));
    EXPECT_EQ(r[15], QVariant(QStringLiteral("São Paulo")));
    EXPECT_EQ(r[16], QVariant(QStringLiteral("Memorando de ação")));
    EXPECT_EQ(r[17], QVariant(binary));
}

TEST_F(FbStatementTest, NullsComeBackAsNullVariants)
{
    // Row 2 passes its ID and seventeen null variants, one per other column.
    QVariantList params{2};
    for (int i = 1; i < 18; ++i)
        params << QVariant();
    Run(InsertSql(), params);
    const auto rows = Run(SelectSql(), {2});
    ASSERT_EQ(rows.size(), 1);
    for (int i = 1; i < 18; ++i)
        EXPECT_TRUE(rows.first()[i].isNull()) << i;
}

TEST_F(FbStatementTest, AccentedTextIsStoredAsUtf8Characters)
{
    // The literals are part of the SQL, so the server decodes them from the connection's character
    // set. char_length counts characters, and CHAR(10) holding "ação" reports 10 with its padding.
    Exec(QStringLiteral("insert into TIPOS (ID, CH, VC, MEMO) values (3, 'ação', 'São Paulo', 'Ação')"));
    const auto rows = Run(QStringLiteral("select CH, VC, MEMO, char_length(CH), char_length(VC), char_length(MEMO),"
                                         " upper(VC) from TIPOS where ID = 3"));
    ASSERT_EQ(rows.size(), 1);
    const QVector<QVariant>& r = rows.first();
    EXPECT_EQ(r[0].toString(), QStringLiteral("ação"));
    EXPECT_EQ(r[1].toString(), QStringLiteral("São Paulo"));
    EXPECT_EQ(r[2].toString(), QStringLiteral("Ação"));
    EXPECT_EQ(r[3].toInt(), 10);
    EXPECT_EQ(r[4].toInt(), 9);
    EXPECT_EQ(r[5].toInt(), 4);
    // upper turning ã into Ã shows the server handles the text as characters, not as bytes.
    EXPECT_EQ(r[6].toString(), QStringLiteral("SÃO PAULO"));

    // And what a parameter wrote is the same text for the server.
    Run(QStringLiteral("update TIPOS set VC = ?, MEMO = ? where ID = 3"),
        {QStringLiteral("Açaí"), QStringLiteral("Pão de queijo")});
    // The count compares with literals, so a parameter encoded differently from the SQL text would
    // give 0.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from TIPOS where VC = 'Açaí' and MEMO = 'Pão de queijo'"))
                  .toInt(),
              1);
}

TEST_F(FbStatementTest, TextBlobAboveSixtyFourKilobytesRoundTrips)
{
    QString text;
    // Lines are appended until the text passes 100000 UTF-16 units; the accented letters make its
    // UTF-8 size larger still.
    for (int i = 0; text.size() < 100000; ++i)
        text += QStringLiteral("linha %1: ação, coração, São Paulo\n").arg(i);
    EXPECT_EQ(RoundTrip(QStringLiteral("MEMO"), text).toString(), text);
    // The server's char_length must equal QString::size, which holds here since every character is
    // a single UTF-16 unit.
    EXPECT_EQ(Scalar(QStringLiteral("select char_length(MEMO) from TIPOS where ID = 1")).toLongLong(),
              text.size());

    // 200000 bytes cycling through i*7 masked to a byte; since 7 and 256 share no factor, every
    // byte value appears.
    QByteArray binary(200000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7) & 0xFF);
    EXPECT_EQ(RoundTrip(QStringLiteral("BIN"), binary).toByteArray(), binary);
    // toString gives an empty QString for a null or an empty value, so the check holds whichever
    // the blob stored.
    EXPECT_EQ(RoundTrip(QStringLiteral("MEMO"), QString()).toString(), QString());
}

// What a parameter of each natural type becomes in the column.
struct ParamCase {
    const char* Name;
    const char* Column;
    QVariant Value;
    QVariant Expected;
};

void PrintTo(const ParamCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Inherits FbStatementTest so each case runs on a fresh TIPOS table, and takes its case from
// WithParamInterface.
class FbParamConversionTest : public FbStatementTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(FbParamConversionTest, ConvertsToTheColumnType)
{
    const ParamCase& c = GetParam();
    const QVariant result = RoundTrip(QString::fromLatin1(c.Column), c.Value);
    EXPECT_EQ(result, c.Expected) << result.toString().toStdString();
    // The type is checked on its own because QVariant equality may hold across types, such as int
    // against qlonglong.
    EXPECT_EQ(result.metaType(), c.Expected.metaType());
}

QVariant Dec(qint64 units, int scale)
{
    return QVariant::fromValue(TKxDecimal(units, scale));
}

QVariant Stamp(const QDate& date, qint64 ticks)
{
    return QVariant::fromValue(TKxTimeStamp(date, ticks));
}

// 2.675 becomes 2.68 and -1.005 becomes -1.01: the double is rounded by its printed decimal, half
// away from zero. 12.345 rounds to 12.35, and -0.00005 to -0.0001. Text is read in Brazilian form
// (1.234,56) or machine form, and blank text is null. 678 ms becomes 6780 ticks. CHAR keeps
// leading spaces and loses trailing ones.
INSTANTIATE_TEST_SUITE_P(
    Values, FbParamConversionTest,
    ::testing::Values(
        ParamCase{"DoubleRoundedAsAPerson", "N152", 2.675, Dec(268, 2)},
        ParamCase{"DoubleNegative", "N152", -1.005, Dec(-101, 2)},
        ParamCase{"BrazilianText", "N152", QStringLiteral("1.234,56"), Dec(123456, 2)},
        ParamCase{"MachineText", "N184", QStringLiteral("-0.00005"), Dec(-1, 4)},
        ParamCase{"DecimalOfOtherScale", "N152", Dec(12345, 3), Dec(1235, 2)},
        ParamCase{"IntegerToNumeric", "N184", 42, Dec(420000, 4)},
        ParamCase{"LargeExactValue", "N184", QStringLiteral("12345678901234,5678"), Dec(123456789012345678, 4)},
        ParamCase{"BlankTextIsNull", "N152", QStringLiteral("  "), QVariant()},
        ParamCase{"TextToInteger", "SM", QStringLiteral("-12"), QVariant(-12)},
        ParamCase{"BoolToInteger", "SM", true, QVariant(1)},
        ParamCase{"DoubleToBigint", "BI", 1e15, QVariant(Q_INT64_C(1000000000000000))},
        ParamCase{"TextToDouble", "DP", QStringLiteral("3,25"), QVariant(3.25)},
        ParamCase{"DecimalToDouble", "DP", Dec(125, 2), QVariant(1.25)},
        ParamCase{"TextToBoolean", "BO", QStringLiteral("S"), QVariant(true)},
        ParamCase{"IntToBoolean", "BO", 0, QVariant(false)},
        ParamCase{"DateTimeToTimeStamp", "TS", QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5, 678)),
                  Stamp(QDate(2023, 1, 2), qint64(3 * 3600 + 4 * 60 + 5) * 10000 + 6780)},
        ParamCase{"DateToTimeStamp", "TS", QDate(2023, 1, 2), Stamp(QDate(2023, 1, 2), 0)},
        ParamCase{"TextToTimeStamp", "TS", QStringLiteral("31/12/2023 23:59:58"),
                  Stamp(QDate(2023, 12, 31), qint64(86398) * 10000)},
        ParamCase{"IsoTextToTimeStamp", "TS", QStringLiteral("2023-12-31T23:59:58.1234"),
                  Stamp(QDate(2023, 12, 31), qint64(86398) * 10000 + 1234)},
        ParamCase{"InvalidDateIsNull", "DT", QDate(), QVariant()},
        ParamCase{"DateTimeToDate", "DT", QDateTime(QDate(2020, 5, 6), QTime(7, 8)), QVariant(QDate(2020, 5, 6))},
        ParamCase{"TextToDate", "DT", QStringLiteral("06/05/2020"), QVariant(QDate(2020, 5, 6))},
        ParamCase{"TimeStampToTime", "TM", Stamp(QDate(2020, 5, 6), qint64(3600) * 10000), QVariant(QTime(1, 0))},
        ParamCase{"NumberToText", "VC", 12, QVariant(QStringLiteral("12"))},
        ParamCase{"DecimalToText", "VC", Dec(-5, 1), QVariant(QStringLiteral("-0.5"))},
        ParamCase{"EmptyTextStaysText", "VC", QString(), QVariant(QString())},
        ParamCase{"CharTrimmed", "CH", QStringLiteral("  a  "), QVariant(QStringLiteral("  a"))}),
    [](const auto& info) { return std::string(info.param.Name); });

// A value the column cannot hold is refused, never stored wrapped or cut.
struct RefusedCase {
    const char* Name;
    const char* Column;
    QVariant Value;
    // FromServer marks the two length cases, which the server rejects. Every other case must fail
    // with an EKxError that is not a database error.
    bool FromServer;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.Name;
}

class FbParamRefusedTest : public FbStatementTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(FbParamRefusedTest, ThrowsAndStoresNothing)
{
    const RefusedCase& c = GetParam();
    try {
        // Inserts ID 9 with one column through Run; the final count of 0 shows the failed insert
        // left no row behind.
        Run(QStringLiteral("insert into TIPOS (ID, %1) values (9, ?)").arg(QString::fromLatin1(c.Column)), {c.Value});
        FAIL() << "no error";
    } catch (const EKxDatabaseError& e) {
        // The database-error handler comes first, so server rejections are told apart from the
        // program's own refusals.
        EXPECT_TRUE(c.FromServer) << e.what();
    } catch (const EKxError& e) {
        EXPECT_FALSE(c.FromServer) << e.what();
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from TIPOS")).toInt(), 0);
}

// 40000 is beyond smallint. 3000000000 exceeds 32 bits for numeric(9,0). 400.0 is beyond
// numeric(4,2), whose largest value is 99.99. 9e18 rescaled to four places cannot fit 64 bits.
// "31/02/2023" is no date. Eleven accented characters overflow CHAR(10), so length is checked in
// characters.
INSTANTIATE_TEST_SUITE_P(
    Values, FbParamRefusedTest,
    ::testing::Values(RefusedCase{"SmallintOverflow", "SM", 40000, false},
                      RefusedCase{"IntegerOverflow", "N90", Q_INT64_C(3000000000), false},
                      RefusedCase{"NumericOverflow", "N42", 400.0, false},
                      RefusedCase{"BigintOverflowFromDouble", "BI", 1e19, false},
                      RefusedCase{"DecimalScaleOverflow", "N184", Dec(Q_INT64_C(9000000000000000000), 0), false},
                      RefusedCase{"NotANumber", "N152", QStringLiteral("doze"), false},
                      RefusedCase{"NotADate", "DT", QStringLiteral("31/02/2023"), false},
                      RefusedCase{"NotABoolean", "BO", QStringLiteral("talvez"), false},
                      RefusedCase{"TextTooLong", "VC", QString(51, QLatin1Char('x')), true},
                      RefusedCase{"AccentedTextTooLong", "CH", QStringLiteral("ããããããããããã"), true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FbStatementTest, ColumnsDescribeTheResult)
{
    TFbTransaction transaction(m_db);
    // Start(true) gives a read-only transaction, enough to prepare and describe a select.
    transaction.Start(true);
    TFbStatement statement(m_db, transaction);
    statement.Prepare(QStringLiteral("select ID as CODIGO, VC, CH, N184, N90, BI, SM, DP, BO, DT, TM, TS, MEMO, BIN,"
                                     " 1 + 1 as CONTA from TIPOS where ID = ? and VC = ?"));
    const QVector<TFbColumn>& columns = statement.Columns();
    ASSERT_EQ(columns.size(), 15);
    // Name and Relation come from the table column and Alias from the AS clause; the computed
    // CONTA has no relation.
    EXPECT_EQ(columns[0].Name, QStringLiteral("ID"));
    EXPECT_EQ(columns[0].Alias, QStringLiteral("CODIGO"));
    EXPECT_EQ(columns[0].Relation, QStringLiteral("TIPOS"));
    EXPECT_FALSE(columns[0].Nullable);
    EXPECT_TRUE(columns[1].Nullable);
    EXPECT_EQ(columns[1].CharLength, 50);
    EXPECT_EQ(columns[2].CharLength, 10);
    EXPECT_EQ(columns[3].DecimalPlaces(), 4);
    EXPECT_TRUE(columns[14].Relation.isEmpty());
    // numeric(9,0), with no decimals, is described as ftInteger, while numeric(18,4) is ftBCD.
    const TFieldType expected[] = {ftInteger, ftString, ftString, ftBCD, ftInteger, ftLargeint, ftSmallint, ftFloat,
                                   ftBoolean, ftDate, ftTime, ftTimeStamp, ftMemo, ftBlob};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(columns[i].FieldType(), expected[i]) << i << " " << FieldTypeName(columns[i].FieldType());
    // ColumnIndex matches aliases without regard to case and does not find an aliased column by
    // its name, hence -1 for ID.
    EXPECT_EQ(statement.ColumnIndex(QStringLiteral("codigo")), 0);
    EXPECT_EQ(statement.ColumnIndex(QStringLiteral("Conta")), 14);
    EXPECT_EQ(statement.ColumnIndex(QStringLiteral("ID")), -1);
    EXPECT_EQ(statement.ParamCount(), 2);
    // The second parameter takes its type from VC, a varchar, so the server describes it as
    // SQL_VARYING.
    EXPECT_EQ(statement.Params()[1].SqlType, SQL_VARYING);
    EXPECT_TRUE(statement.IsSelect());
}

TEST_F(FbStatementTest, RowsAffectedCountsTheChangedRows)
{
    TFbTransaction transaction(m_db);
    transaction.Start();
    TFbStatement statement(m_db, transaction);
    statement.Prepare(QStringLiteral("insert into TIPOS (ID, SM) values (?, ?)"));
    // One prepared insert runs three times with new parameters. SM alternates 1, 0, 1, so two rows
    // match SM = 1 below.
    for (int i = 1; i <= 3; ++i) {
        statement.SetParam(0, i);
        statement.SetParam(1, i % 2);
        statement.Execute();
        EXPECT_EQ(statement.RowsAffected(), 1);
    }
    // Prepare on a prepared statement replaces it, so one object runs the update, the empty update
    // and the delete in turn.
    statement.Prepare(QStringLiteral("update TIPOS set VC = 'x' where SM = 1"));
    statement.Execute();
    EXPECT_EQ(statement.RowsAffected(), 2);
    EXPECT_FALSE(statement.IsSelect());
    statement.Prepare(QStringLiteral("update TIPOS set VC = 'x' where ID = 99"));
    statement.Execute();
    EXPECT_EQ(statement.RowsAffected(), 0);
    statement.Prepare(QStringLiteral("delete from TIPOS"));
    statement.Execute();
    EXPECT_EQ(statement.RowsAffected(), 3);
    transaction.Commit();
}

TEST_F(FbStatementTest, SingletonStatementsGiveOneRow)
{
    // execute procedure is not a select, yet its one output row must be read with Fetch; the
    // second Fetch reports the end.
    Exec(QStringLiteral("create procedure SOMA (A integer, B integer) returns (C integer) as begin C = A + B; end"));
    TFbTransaction transaction(m_db);
    transaction.Start();
    TFbStatement statement(m_db, transaction);
    statement.Prepare(QStringLiteral("execute procedure SOMA(?, ?)"));
    EXPECT_FALSE(statement.IsSelect());
    statement.SetParam(0, 2);
    statement.SetParam(1, 3);
    statement.Execute();
    ASSERT_TRUE(statement.Fetch());
    EXPECT_EQ(statement.Value(0), QVariant(5));
    EXPECT_FALSE(statement.Fetch());

    statement.Prepare(QStringLiteral("insert into TIPOS (ID, VC) values (?, ?) returning ID, VC"));
    statement.SetParam(0, 7);
    statement.SetParam(1, QStringLiteral("sete"));
    statement.Execute();
    ASSERT_TRUE(statement.Fetch());
    QVector<QVariant> row;
    // TakeRow moves the current row's values into row; RowsAffected still counts the one insert.
    statement.TakeRow(row);
    EXPECT_EQ(row, (QVector<QVariant>{7, QStringLiteral("sete")}));
    EXPECT_FALSE(statement.Fetch());
    EXPECT_EQ(statement.RowsAffected(), 1);
    transaction.Commit();
}

TEST_F(FbStatementTest, CursorRunsToTheEndAndRunsAgain)
{
    TFbTransaction transaction(m_db);
    transaction.Start();
    TFbStatement insert(m_db, transaction);
    insert.Prepare(QStringLiteral("insert into TIPOS (ID) values (?)"));
    // The rows stay uncommitted in the same transaction the select uses, so the select sees them.
    for (int i = 1; i <= 500; ++i) {
        insert.SetParam(0, i);
        insert.Execute();
    }
    TFbStatement select(m_db, transaction);
    // The pass loop runs the select with 0 and then 100, expecting 500 and then 400 rows in rising
    // order.
    select.Prepare(QStringLiteral("select ID from TIPOS where ID > ? order by ID for update"));
    EXPECT_TRUE(select.IsSelect());
    for (int pass = 0; pass < 2; ++pass) {
        select.SetParam(0, 100 * pass);
        select.Execute();
        int count = 0;
        int last = 0;
        while (select.Fetch()) {
            EXPECT_GT(select.Value(0).toInt(), last);
            last = select.Value(0).toInt();
            ++count;
        }
        EXPECT_EQ(count, 500 - 100 * pass);
        // Fetch past the end keeps returning false.
        EXPECT_FALSE(select.Fetch());
    }
    // Closing half way and running again starts over.
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    select.CloseCursor();
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(select.Value(0), QVariant(101));
    transaction.Commit();
    select.CloseCursor(); // the commit closed it already
}

TEST_F(FbStatementTest, PrepareErrorNamesTheFailure)
{
    TFbTransaction transaction(m_db);
    transaction.Start();
    TFbStatement statement(m_db, transaction);
    try {
        // NAO_EXISTE is no column of TIPOS, so Prepare fails with the prepare prefix and a server
        // text naming it.
        statement.Prepare(QStringLiteral("select NAO_EXISTE from TIPOS"));
        FAIL() << "no error";
    } catch (const EKxDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao preparar o comando SQL.\n"))) << e.what();
        EXPECT_TRUE(e.ServerMessage().contains(QStringLiteral("NAO_EXISTE"))) << e.what();
        EXPECT_EQ(e.SqlCode(), -206);
    }
    // A failed Prepare leaves the statement unprepared, and Execute throws until a later Prepare
    // succeeds.
    EXPECT_FALSE(statement.IsPrepared());
    EXPECT_THROW(statement.Execute(), EKxError);
    statement.Prepare(QStringLiteral("select count(*) from TIPOS"));
    statement.Execute();
    ASSERT_TRUE(statement.Fetch());
    EXPECT_EQ(statement.Value(0), QVariant(Q_INT64_C(0)));
    // count(*) has no parameters, so index 0 is out of range for SetParam.
    EXPECT_THROW(statement.SetParam(0, 1), EKxError);
}

TEST_F(FbStatementTest, PreparesBeforeItsTransactionStarts)
{
    TFbTransaction transaction(m_db);
    TFbStatement statement(m_db, transaction);
    // Prepare works before the transaction starts; Execute throws until it is started.
    statement.Prepare(QStringLiteral("select count(*) from TIPOS where ? is null or ID = ?"));
    EXPECT_THROW(statement.Execute(), EKxError);
    transaction.Start();
    statement.SetParam(0, 5); // a parameter the server cannot type
    statement.SetParam(1, 1);
    statement.Execute();
    ASSERT_TRUE(statement.Fetch());
    EXPECT_EQ(statement.Value(0), QVariant(Q_INT64_C(0)));
    // ClearParams leaves both parameters null, so "? is null" is true and the query counts every
    // row, still 0 in the empty table.
    statement.ClearParams();
    statement.Execute();
    ASSERT_TRUE(statement.Fetch());
    EXPECT_EQ(statement.Value(0), QVariant(Q_INT64_C(0)));
}

TEST_F(FbStatementTest, TransactionNotCommittedIsRolledBack)
{
    {
        // The transaction leaves scope without Commit, and the count of 0 below shows its insert
        // was rolled back.
        TFbTransaction transaction(m_db);
        transaction.Start();
        TFbStatement statement(m_db, transaction);
        statement.Prepare(QStringLiteral("insert into TIPOS (ID) values (1)"));
        statement.Execute();
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from TIPOS")).toInt(), 0);

    TFbTransaction readOnly(m_db);
    readOnly.Start(true);
    TFbStatement statement(m_db, readOnly);
    statement.Prepare(QStringLiteral("insert into TIPOS (ID) values (1)"));
    // The insert fails on the server inside a read-only transaction.
    EXPECT_THROW(statement.Execute(), EKxDatabaseError);
    readOnly.Rollback();
    EXPECT_FALSE(readOnly.IsActive());
    // After Rollback the transaction is inactive, and Commit on it throws.
    EXPECT_THROW(readOnly.Commit(), EKxError);
}

class FbConstraintTest : public FbDatabaseFixture {
protected:
    void SetUp() override
    {
        FbDatabaseFixture::SetUp();
        // PAI has a primary key and a separate unique index on NOME, and FILHO references PAI. Row
        // 1 "um" is there for the duplicates below.
        Exec(QStringLiteral("create table PAI (ID integer not null primary key, NOME varchar(20))"));
        Exec(QStringLiteral("create unique index PAI_NOME on PAI (NOME)"));
        Exec(QStringLiteral("create table FILHO (ID integer not null primary key,"
                            " PAI integer references PAI (ID))"));
        Exec(QStringLiteral("insert into PAI (ID, NOME) values (1, 'um')"));
    }

    // Runs sql and returns the database error it must raise. If nothing is raised, the test
    // records a failure and the caller gets an empty error.
    EKxDatabaseError Failure(const QString& sql)
    {
        try {
            Run(sql);
        } catch (const EKxDatabaseError& e) {
            return e;
        }
        ADD_FAILURE() << "no error: " << sql.toStdString();
        return EKxDatabaseError(QString(), QString(), {}, 0, QString());
    }
};

TEST_F(FbConstraintTest, ForeignKeyViolationIsRecognised)
{
    const EKxDatabaseError e = Failure(QStringLiteral("insert into FILHO (ID, PAI) values (1, 2)"));
    EXPECT_TRUE(e.IsForeignKeyViolation()) << e.what();
    EXPECT_FALSE(e.IsUniqueViolation());
    // The server's key text ("PAI" = 2) is placed inside the message.
    EXPECT_EQ(e.Message(), QStringLiteral("O código informado não existe no cadastro a que se refere (\"PAI\" = 2); "
                                          "os dados não foram gravados. Confira o código e grave novamente."));
    EXPECT_TRUE(e.ServerMessage().contains(QStringLiteral("FOREIGN KEY"))) << e.ServerMessage().toStdString();
    EXPECT_EQ(e.SqlState(), QStringLiteral("23000"));

    Run(QStringLiteral("insert into FILHO (ID, PAI) values (1, 1)"));
    // Once row 1 has a child, deleting the parent is a foreign key violation too, worded as a
    // record in use.
    const EKxDatabaseError inUse = Failure(QStringLiteral("delete from PAI"));
    EXPECT_TRUE(inUse.IsForeignKeyViolation());
    EXPECT_EQ(inUse.Message(), QStringLiteral("Este registro está em uso por outros cadastros e não pode ser excluído."));
}

TEST_F(FbConstraintTest, UniqueViolationIsRecognised)
{
    const EKxDatabaseError primary = Failure(QStringLiteral("insert into PAI (ID, NOME) values (1, 'outro')"));
    EXPECT_TRUE(primary.IsUniqueViolation()) << primary.what();
    EXPECT_FALSE(primary.IsForeignKeyViolation());
    EXPECT_EQ(primary.Message(), QStringLiteral("Já existe um registro com este valor, que não pode se repetir "
                                                "(\"ID\" = 1); os dados não foram gravados. Altere o valor e grave "
                                                "novamente."));
    // A duplicate through the unique index rather than the primary key; only the start of the
    // message is compared.
    const EKxDatabaseError index = Failure(QStringLiteral("insert into PAI (ID, NOME) values (2, 'um')"));
    EXPECT_TRUE(index.IsUniqueViolation()) << index.what();
    EXPECT_FALSE(index.IsUpdateConflict());
    EXPECT_TRUE(index.Message().startsWith(QStringLiteral("Já existe um registro com este valor"))) << index.what();
}

// Two workstations on the same file: B waits on A's uncommitted change and,
// once A commits, gets the update conflict.
TEST_F(FbConstraintTest, UpdateConflictBetweenTwoAttachments)
{
    TFbDatabase other;
    // A second attachment plays the other workstation.
    other.Attach(m_params);

    TFbTransaction a(m_db);
    a.Start();
    TFbStatement updateA(m_db, a);
    updateA.Prepare(QStringLiteral("update PAI set NOME = 'A' where ID = 1"));
    // A's update runs but is not committed, so row 1 stays locked by A.
    updateA.Execute();

    TFbTransaction b(other);
    b.Start();
    TFbStatement updateB(other, b);
    updateB.Prepare(QStringLiteral("update PAI set NOME = 'B' where ID = 1"));

    // The thread commits A after 300 ms, while the main thread waits inside updateB.Execute on A's
    // lock. Once A commits, B fails with an update conflict.
    std::thread committer([&a] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        a.Commit();
    });
    bool conflict = false;
    QString message;
    try {
        updateB.Execute();
    } catch (const EKxDatabaseError& e) {
        conflict = e.IsUpdateConflict();
        message = e.Message();
    }
    // The thread is joined before the checks, so A is committed whatever updateB did.
    committer.join();
    EXPECT_TRUE(conflict) << message.toStdString();
    EXPECT_EQ(message, QStringLiteral("Outro usuário alterou este registro ao mesmo tempo; a operação não foi feita. "
                                      "Tente novamente."));
    // B rolls back, and row 1 keeps A's value.
    b.Rollback();
    EXPECT_EQ(Scalar(QStringLiteral("select NOME from PAI where ID = 1")).toString(), QStringLiteral("A"));
}

} // namespace
