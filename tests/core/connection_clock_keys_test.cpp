// The server's date served from its clock read once, and keys served from
// blocks reserved ahead: both must answer what the server would.
#include "kxconnection.h"
#include "kxrowkeyscope.h"
#include "fbstatement.h"
#include "kxvalues.h"
#include "testdatabase.h"

#include <QSet>
#include <QTime>
#include <gtest/gtest.h>

#include <memory>

namespace {

QVariant Scalar(TKxConnection* connection, const QString& sql)
{
    QVariant value;
    connection->RunInTransaction(
        [&](TFbTransaction& transaction) {
            std::unique_ptr<TFbStatement> statement = connection->Database().TakeStatement(sql, transaction);
            statement->Execute();
            if (statement->Fetch())
                value = statement->Value(0);
            statement->CloseCursor();
            connection->Database().KeepStatement(std::move(statement));
        },
        true);
    return value;
}

qint64 MillisOf(const TKxTimeStamp& stamp)
{
    return stamp.Date().toJulianDay() * 86400000LL + stamp.Ticks() / 10;
}

class ClockKeysTest : public ::testing::Test {
protected:
    TKxTestDatabase db;
};

} // namespace

TEST_F(ClockKeysTest, DateAndTimeAreTheServersAtEveryCall)
{
    const QTime now = QTime::currentTime();
    if (now < QTime(0, 0, 10) || now > QTime(23, 59, 50))
        GTEST_SKIP() << "too close to midnight to compare two clocks";
    TKxConnection* other = db.NewConnection();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const QDate date = db.Connection()->GetParameters(QStringLiteral("CURRENT_DATE")).toDate();
        EXPECT_EQ(date, Scalar(other, QStringLiteral("select current_date from rdb$database")).toDate());
        const QVariant stamp = db.Connection()->GetParameters(QStringLiteral("CURRENT_DATETIME"));
        ASSERT_EQ(stamp.userType(), qMetaTypeId<TKxTimeStamp>());
        const TKxTimeStamp ours = stamp.value<TKxTimeStamp>();
        // "current_date + current_time" keeps whole seconds.
        EXPECT_EQ(ours.Ticks() % 10000, 0);
        const TKxTimeStamp server =
            Scalar(other, QStringLiteral("select current_timestamp from rdb$database")).value<TKxTimeStamp>();
        EXPECT_LE(qAbs(MillisOf(server) - MillisOf(ours)), 1500);
        EXPECT_EQ(db.Connection()->DATE(), date);
        // A new attachment reads the clock again.
        db.Connection()->Close();
    }
}

// A long run of row keys reserves blocks: unique among workstations,
// increasing on each, and the generator never far ahead of the last key served.
TEST_F(ClockKeysTest, KeysOfALongRunAreUniqueAcrossWorkstations)
{
    TKxRowKeyScope rowKeys;
    TKxConnection* a = db.Connection();
    TKxConnection* b = db.NewConnection();
    QSet<qint64> all;
    qint64 lastA = 0, lastB = 0;
    int taken = 0;
    for (int i = 0; i < 300; ++i) {
        const qint64 key = a->NextID(QStringLiteral("T_RUN"), false);
        EXPECT_GT(key, lastA);
        lastA = key;
        all.insert(key);
        ++taken;
        if (i % 25 == 0) {
            for (int k = 0; k < 3; ++k) {
                const qint64 other = b->NextID(QStringLiteral("T_RUN"), false);
                EXPECT_GT(other, lastB);
                lastB = other;
                all.insert(other);
                ++taken;
            }
            for (qint64 block : b->NextIDs(QStringLiteral("T_RUN"), 4, false)) {
                all.insert(block);
                ++taken;
            }
        }
    }
    EXPECT_EQ(all.size(), taken);
    const qint64 generator = Scalar(db.NewConnection(), QStringLiteral("select gen_id(T_RUN, 0) from rdb$database")).toLongLong();
    EXPECT_GE(generator, qMax(lastA, lastB));
    EXPECT_LE(generator, taken + 2 * 32);
}

// Keys reserved and not served are dropped with the attachment: after a
// reconnection (possibly to another database) keys come from the generator.
TEST_F(ClockKeysTest, KeysReservedAheadEndWithTheAttachment)
{
    TKxRowKeyScope rowKeys;
    TKxConnection* a = db.Connection();
    for (int i = 0; i < 40; ++i)
        a->NextID(QStringLiteral("T_FIM"), false);
    a->Close();
    db.Execute({QStringLiteral("SET GENERATOR T_FIM TO 1000")});
    EXPECT_EQ(a->NextID(QStringLiteral("T_FIM"), false), 1001);
    EXPECT_EQ(a->NextID(QStringLiteral("T_FIM"), true), 1002);
}

// A generator that numbers documents is asked each time, however often: its
// numbers come in order and follow an administrator's restart at once.
TEST_F(ClockKeysTest, GeneratorsOutsideRowKeysAreAskedEveryTime)
{
    TKxConnection* a = db.Connection();
    TKxConnection* b = db.NewConnection();
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(a->NextID(QStringLiteral("T_NUMERO"), false), 2 * i - 1);
        EXPECT_EQ(b->NextID(QStringLiteral("T_NUMERO"), false), 2 * i);
    }
    db.Execute({QStringLiteral("ALTER SEQUENCE T_NUMERO RESTART WITH 500")});
    EXPECT_EQ(a->NextID(QStringLiteral("T_NUMERO"), false), 501);
}
