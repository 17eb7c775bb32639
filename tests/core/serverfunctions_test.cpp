// The server functions the program's SQL relies on, called as the SQL calls them.
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxvalues.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// One row of a test table. The select expression, the values for its "?" marks and the single
// expected result are checked together by Check.
struct Case {
    const char* call;    // the select expression, "?" for the bound values
    // These are bound by position: params[0] goes to the first "?", and so on. The count must
    // match the number of "?" marks in call.
    QVariantList params;
    QVariant expected;   // a null QVariant for SQL NULL
};

// Gtest builds a new fixture for each TEST_F, so each test gets its own m_db. State from one
// test's transactions is not shared through the fixture.
class ServerFunctions : public ::testing::Test {
protected:
    // Runs the expression as the single column of a select over rdb$database, the one-row system
    // table, inside a transaction from the connection. Returns the first column of that row, or a
    // null QVariant if no row comes back. Errors from prepare or execute are not caught here: the
    // KxExtract test expects EKxDatabaseError to leave Eval.
    QVariant Eval(const QString& expression, const QVariantList& params = {})
    {
        TKxConnection* connection = m_db.Connection();
        // The lambda captures this by reference and fills it. It stays null when Fetch finds no
        // row.
        QVariant value;
        connection->RunInTransaction(
            [&](TFbTransaction& transaction) {
                TFbStatement statement(connection->Database(), transaction);
                // The expression is pasted into the SQL text as written. Only the values in params
                // are bound, so literals and casts in the expression reach the server unchanged.
                statement.Prepare(QStringLiteral("select %1 from rdb$database").arg(expression));
                for (int i = 0; i < params.size(); ++i)
                    statement.SetParam(i, params.at(i));
                statement.Execute();
                if (statement.Fetch())
                    value = statement.Value(0);
                // The cursor is closed before the lambda returns, so it is shut while the
                // transaction is still open.
                statement.CloseCursor();
            },
            true);
        return value;
    }

    // Dates and timestamps are compared as dates, decimals by value, the rest as they come.
    void Check(const Case& c)
    {
        // Many cases run inside one test. The trace attaches the failing expression to each
        // failure message.
        SCOPED_TRACE(c.call);
        const QVariant actual = Eval(QString::fromUtf8(c.call), c.params);
        // An expected null QVariant stands for SQL NULL, so the result must be null too. Otherwise
        // its text is printed to show what came back.
        if (c.expected.isNull()) {
            EXPECT_TRUE(actual.isNull()) << actual.toString().toStdString();
            return;
        }
        // This ASSERT returns only from Check, so CheckAll goes on with the next case. It keeps
        // the typed comparisons below from reading a null.
        ASSERT_FALSE(actual.isNull());
        // Date functions may return a timestamp when given one. Only the date part is compared, so
        // udf_incday on a timestamp would still match a Day(...) expectation.
        if (c.expected.userType() == QMetaType::QDate) {
            QDate date = actual.userType() == qMetaTypeId<TKxTimeStamp>() ? actual.value<TKxTimeStamp>().Date()
                                                                           : actual.toDate();
            EXPECT_EQ(date, c.expected.toDate());
        } else if (c.expected.userType() == qMetaTypeId<TKxDecimal>()) {
            // The decimal must come back typed as TKxDecimal. A double with the same value fails
            // here before the value comparison.
            ASSERT_EQ(actual.userType(), qMetaTypeId<TKxDecimal>());
            EXPECT_EQ(actual.value<TKxDecimal>(), c.expected.value<TKxDecimal>())
                << actual.value<TKxDecimal>().ToString().toStdString();
        } else if (c.expected.userType() == QMetaType::QString) {
            // Text is compared as QString, so accented results like "AÇÃO" are checked character
            // by character.
            EXPECT_EQ(actual.toString(), c.expected.toString());
        } else {
            // Any other expectation, such as a plain int like 2024, is compared as a 64-bit
            // integer. A year returned as a smallint or bigint still matches.
            EXPECT_EQ(actual.toLongLong(), c.expected.toLongLong());
        }
    }

    // Each case runs even when an earlier one failed, because Check uses EXPECT except for its
    // null guard.
    void CheckAll(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            Check(c);
    }

    TKxTestDatabase m_db;
};

// Converting from UTF-8 makes an accented literal like "ação" four characters long, which the
// substring and length cases rely on.
QVariant Text(const char* text) { return QVariant(QString::fromUtf8(text)); }
QVariant Day(int y, int m, int d) { return QVariant(QDate(y, m, d)); }
// As the rounding cases read it, Dec(268, 2) is 2.68 and Dec(1230, 0) is 1230.
QVariant Dec(qint64 units, int scale) { return QVariant::fromValue(TKxDecimal(units, scale)); }
// A default QVariant, so isNull() is true and Check takes its SQL NULL branch. When used as a
// parameter, it is bound as it stands.
const QVariant Null;

} // namespace

TEST_F(ServerFunctions, KxSubstr)
{
    // Start and length count characters. Take "000123/01" from 7 for 10: only characters 7 to 9
    // exist, giving "/01". A start past the end or a zero length gives empty text. A NULL in any
    // argument gives NULL.
    CheckAll({
        {"kx_substr(?, 1, 5)", {Text("Fulano de Tal")}, Text("Fulan")},
        {"kx_substr(?, 2, 2)", {Text("010")}, Text("10")},
        {"kx_substr(?, 0, 4)", {Text("5102AB")}, Text("5102")}, // a start before 1 counts from 1
        {"kx_substr(?, 7, 10)", {Text("000123/01")}, Text("/01")},
        {"kx_substr(?, 4, 5)", {Text("25/12")}, Text("12")},
        {"kx_substr(?, 9, 2)", {Text("abc")}, Text("")},
        {"kx_substr(?, 2, 0)", {Text("abc")}, Text("")},
        {"kx_substr(?, 2, 2)", {Text("ação")}, Text("çã")}, // characters, not bytes
        {"kx_substr(cast(5102 as integer), 1, 2)", {}, Text("51")},
        {"kx_substr(?, 1, 2)", {Null}, Null},
        {"kx_substr('abc', cast(null as integer), 2)", {}, Null},
    });
}

TEST_F(ServerFunctions, KxExtract)
{
    // Both the part name and the function name are matched without regard to case. In the
    // month-start case each "?" needs its own bound date, so the same day is passed twice: '2024'
    // || '/' || '2' || '/1' casts to 2024-02-01.
    CheckAll({
        {"kx_extract('year', ?)", {Day(2024, 3, 5)}, 2024},
        {"kx_extract('Year', ?)", {Day(2024, 3, 5)}, 2024},
        {"KX_EXTRACT('MONTH', ?)", {Day(2024, 3, 5)}, 3},
        {"kx_extract('day', ?)", {Day(2024, 3, 5)}, 5},
        {"kx_extract('month', timestamp '2023-12-31 23:59:59')", {}, 12},
        {"kx_extract('year', cast(null as date))", {}, Null},
        // the way reports build the first day of a month
        {"cast(kx_extract('year', ?) || '/' || kx_extract('month', ?) || '/1' as date)",
         {Day(2024, 2, 17), Day(2024, 2, 17)}, Day(2024, 2, 1)},
    });
    // An unknown part name fails on the server and reaches the caller as EKxDatabaseError.
    EXPECT_THROW(Eval(QStringLiteral("kx_extract('semana santa', current_date)")), EKxDatabaseError);
}

TEST_F(ServerFunctions, KxCurrentDate)
{
    // Each Eval opens its own transaction. Both results are reduced to dates before they are
    // compared.
    EXPECT_EQ(Eval(QStringLiteral("KX_CURRENT_DATE()")).toDate(), Eval(QStringLiteral("current_date")).toDate());
    // The function name is case-insensitive, and the result is typed as a date, not a timestamp.
    EXPECT_EQ(Eval(QStringLiteral("Kx_Current_Date()")).userType(), QMetaType::QDate);
}

TEST_F(ServerFunctions, YearMonthDay)
{
    // In the month case, 3 is not above 9, so the string '0' is joined to the month, giving "03".
    // This is compared as text.
    CheckAll({
        {"udf_year(?)", {Day(2024, 3, 5)}, 2024},
        {"udf_month(?)", {Day(2024, 3, 5)}, 3},
        {"udf_day(?)", {Day(2024, 3, 5)}, 5},
        {"udf_day(timestamp '2024-02-29 18:30:00')", {}, 29},
        {"udf_month(timestamp '2024-12-31 23:59:59')", {}, 12},
        {"case when udf_month(?) > 9 then udf_month(?) else '0' || udf_month(?) end",
         {Day(2024, 3, 5), Day(2024, 3, 5), Day(2024, 3, 5)}, Text("03")},
        {"udf_year(cast(null as date))", {}, Null},
        {"udf_month(cast(null as timestamp))", {}, Null},
        {"udf_day(cast(null as date))", {}, Null},
    });
}

TEST_F(ServerFunctions, UdfCopy)
{
    // Start 0 counts from the first character, so "ABC" from 0 for 2 gives "AB". A negative length
    // gives empty text, and a length past the end is cut short: "ABC" from 1 for 7 gives "ABC".
    CheckAll({
        {"udf_copy(?, 1, 1)", {Text("060")}, Text("0")},
        {"udf_copy(?, 1, 4)", {Text("5.102")}, Text("5.10")},
        {"udf_copy(?, 1, 7)", {Text("ABC")}, Text("ABC")},
        {"udf_copy(?, 3, 2)", {Text("ABC")}, Text("C")},
        {"udf_copy(?, 4, 1)", {Text("ABC")}, Text("")}, // past the end
        {"udf_copy(?, 0, 2)", {Text("ABC")}, Text("AB")},
        {"udf_copy(?, 2, -1)", {Text("ABC")}, Text("")},
        {"udf_copy(?, 1, 2)", {Text("")}, Text("")},
        {"udf_copy(?, 1, 2)", {Null}, Null},
    });
}

TEST_F(ServerFunctions, UdfIncDay)
{
    // The offset can be negative and may cross month, year and leap-day borders. Adding 365 days
    // to 2023-01-01 lands on 2024-01-01 because 2023 has no 29 February.
    CheckAll({
        {"udf_incday(?, 1)", {Day(2024, 2, 28)}, Day(2024, 2, 29)},
        {"udf_incday(?, 1)", {Day(2023, 2, 28)}, Day(2023, 3, 1)},
        {"udf_incday(?, -1)", {Day(2024, 1, 1)}, Day(2023, 12, 31)},
        {"udf_incday(?, 0)", {Day(2024, 5, 10)}, Day(2024, 5, 10)},
        {"udf_incday(?, 365)", {Day(2023, 1, 1)}, Day(2024, 1, 1)},
        {"udf_incday(cast(null as date), 1)", {}, Null},
        {"udf_incday(?, cast(null as integer))", {Day(2024, 1, 1)}, Null},
    });
}

TEST_F(ServerFunctions, UdfIncMonthStopsAtTheMonthsLastDay)
{
    // When the target month is shorter, the day becomes that month's last day. For example,
    // 2023-12-31 plus 2 months falls in February 2024 and gives the 29th. A day that exists is
    // kept.
    CheckAll({
        {"udf_incmonth(?, 1)", {Day(2024, 1, 31)}, Day(2024, 2, 29)},
        {"udf_incmonth(?, 1)", {Day(2023, 1, 31)}, Day(2023, 2, 28)},
        {"udf_incmonth(?, 1)", {Day(2024, 3, 31)}, Day(2024, 4, 30)},
        {"udf_incmonth(?, -1)", {Day(2024, 3, 31)}, Day(2024, 2, 29)},
        {"udf_incmonth(?, 2)", {Day(2023, 12, 31)}, Day(2024, 2, 29)},
        {"udf_incmonth(?, 12)", {Day(2024, 2, 29)}, Day(2025, 2, 28)},
        {"udf_incmonth(?, 1)", {Day(2024, 1, 15)}, Day(2024, 2, 15)},
        {"udf_incmonth(?, 0)", {Day(2024, 1, 31)}, Day(2024, 1, 31)},
        {"udf_incmonth(cast(null as date), 1)", {}, Null},
    });
    // Check would drop the time of day, so the timestamp case is checked here. The result stays a
    // timestamp, and 10:30 carries over unchanged.
    const QVariant stamp = Eval(QStringLiteral("udf_incmonth(timestamp '2024-01-31 10:30:00', 1)"));
    ASSERT_EQ(stamp.userType(), qMetaTypeId<TKxTimeStamp>());
    EXPECT_EQ(stamp.value<TKxTimeStamp>().ToDateTime(), QDateTime(QDate(2024, 2, 29), QTime(10, 30)));
}

TEST_F(ServerFunctions, UdfUpperKnowsAccents)
{
    // Accented lowercase letters are raised along with plain ones. Text that is already uppercase,
    // and digits, come back unchanged.
    CheckAll({
        {"udf_upper(?)", {Text("ação")}, Text("AÇÃO")},
        {"udf_upper(?)", {Text("São Paulo - Peçanha")}, Text("SÃO PAULO - PEÇANHA")},
        {"udf_upper(?)", {Text("áéíóú àèìòù âêîôû ãõ äëïöü ç ñ")}, Text("ÁÉÍÓÚ ÀÈÌÒÙ ÂÊÎÔÛ ÃÕ ÄËÏÖÜ Ç Ñ")},
        {"udf_upper(?)", {Text("JÁ MAIÚSCULO 123")}, Text("JÁ MAIÚSCULO 123")},
        {"udf_upper(?)", {Text("")}, Text("")},
        {"udf_upper(?)", {Null}, Null},
    });
    // as a filter
    EXPECT_EQ(Eval(QStringLiteral("case when udf_upper(?) = ? then 1 else 0 end"),
                   {Text("joão"), Text("JOÃO")})
                  .toInt(),
              1);
}

TEST_F(ServerFunctions, UdfRtrim)
{
    // The appended "|" makes trailing spaces visible in the compared text. Only trailing blanks
    // go, including the padding of a char(5) value.
    CheckAll({
        {"udf_rtrim(?) || '|'", {Text("abc   ")}, Text("abc|")},
        {"udf_rtrim(?) || '|'", {Text("  abc")}, Text("  abc|")},
        {"udf_rtrim(?) || '|'", {Text("   ")}, Text("|")},
        {"udf_rtrim(cast('ab' as char(5))) || '|'", {}, Text("ab|")},
        {"udf_rtrim(?)", {Null}, Null},
    });
}

TEST_F(ServerFunctions, UdfRoundDecRoundsHalfAwayFromZeroExactly)
{
    // Rounding works on the decimal value, half away from zero. So 2.665 gives 2.67, and -2.675
    // gives -2.68. A negative digit count rounds to tens: 1234.5 becomes 1230. In the discount
    // case, 7.5 / 100 = 0.075, and 1234.50 × 0.075 = 92.5875, which rounds to 92.59.
    CheckAll({
        {"udf_rounddec(2.675, 2)", {}, Dec(268, 2)},
        {"udf_rounddec(-2.675, 2)", {}, Dec(-268, 2)},
        {"udf_rounddec(2.665, 2)", {}, Dec(267, 2)},
        {"udf_rounddec(2.6749999, 2)", {}, Dec(267, 2)},
        {"udf_rounddec(1.005, 2)", {}, Dec(101, 2)},
        {"udf_rounddec(0.125, 2)", {}, Dec(13, 2)},
        {"udf_rounddec(-0.5, 0)", {}, Dec(-1, 0)},
        {"udf_rounddec(123.4, 0)", {}, Dec(123, 0)},
        {"udf_rounddec(1234.5, -1)", {}, Dec(1230, 0)},
        {"udf_rounddec(2.5, 4)", {}, Dec(25, 1)},
        // a double column holding 2.675 is rounded as the person reads it
        {"udf_rounddec(cast(2.675 as double precision), 2)", {}, Dec(268, 2)},
        // the way notes compute a discount: total * (percent / 100)
        {"udf_rounddec((cast(1234.50 as numeric(15,2)) * (cast(7.5 as numeric(15,4)) / 100)), 2)", {},
         Dec(9259, 2)},
        {"udf_rounddec(?, 2)", {Dec(2675, 3)}, Dec(268, 2)},
        {"udf_rounddec(?, 2)", {Dec(-2675, 3)}, Dec(-268, 2)},
        {"udf_rounddec(cast(null as numeric(15,2)), 2)", {}, Null},
        {"udf_rounddec(1.5, cast(null as integer))", {}, Null},
    });
}

TEST_F(ServerFunctions, UdfLen)
{
    // Counts characters, not bytes, and trailing spaces are included: "ab  " has length 4. Empty
    // text gives 0, and NULL gives NULL.
    CheckAll({
        {"udf_len(?)", {Text("12345678901")}, 11},
        {"udf_len(?)", {Text("12.345.678/0001-99")}, 18},
        {"udf_len(?)", {Text("ação")}, 4}, // characters, not bytes
        {"udf_len(?)", {Text("")}, 0},
        {"udf_len(?)", {Text("ab  ")}, 4},
        {"udf_len(?)", {Null}, Null},
    });
}
