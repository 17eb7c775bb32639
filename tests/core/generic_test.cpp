// Children of a TGeneric and the delivery of its messages while reactions add,
// free and move children.
#include "generic.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <functional>

namespace {

class TGenOuvinte : public TGeneric {
public:
    TGenOuvinte(QObject* owner, QStringList* log, qint64 answer = 1) : TGeneric(owner), m_log(log), m_answer(answer) {}
    std::function<void()> Reaction;

    qint64 ReceiveMessage(int message, qint64 code, TGeneric* sender) override
    {
        m_log->append(Name() + QLatin1Char(':') + QString::number(message) + QLatin1Char('/') + QString::number(code) +
                      (sender == OwnerGeneric() ? QString() : QStringLiteral(" (other sender)")));
        if (Reaction)
            Reaction();
        return m_answer;
    }

private:
    QStringList* m_log;
    qint64 m_answer;
};

// Asks its owner for its children while it is being made, as a constructor
// that reaches back to the owner does.
class TGenCurioso : public TGeneric {
public:
    TGenCurioso(TGeneric* owner, int* seen) : TGeneric(owner) { *seen = owner->ChildCount(); }
};

TGenOuvinte* Filho(TGeneric& pai, const QString& nome, QStringList* log, qint64 answer = 1)
{
    return static_cast<TGenOuvinte*>(
        pai.AddChild(nome, [log, answer](QObject* owner) -> TGeneric* { return new TGenOuvinte(owner, log, answer); }));
}

} // namespace

TEST(GenericTest, BroadcastReachesTheGenericChildrenInOrderAndGivesTheLastAnswer)
{
    QStringList log;
    TGeneric pai;
    EXPECT_EQ(pai.Broadcast(7, 1), 0);
    Filho(pai, QStringLiteral("a"), &log, 10);
    new QObject(&pai);  // not a TGeneric: neither counted nor told
    Filho(pai, QStringLiteral("b"), &log, 20);
    EXPECT_EQ(pai.ChildCount(), 2);
    EXPECT_EQ(pai.GetChild(1)->Name(), QStringLiteral("B"));
    EXPECT_EQ(pai.GetChild(2), nullptr);
    EXPECT_EQ(pai.GetChild(-1), nullptr);
    EXPECT_EQ(pai.Broadcast(7, 3), 20);
    EXPECT_EQ(log, QStringList({"A:7/3", "B:7/3"}));
}

// What a reaction does to the children is seen by the same broadcast only as
// far as freeing goes: a freed child is not told, one added waits for the next.
TEST(GenericTest, ReactionsThatFreeAddOrMoveChildren)
{
    TGeneric outro;  // where a child moved away goes
    struct Case {
        const char* name;
        std::function<void(TGeneric& pai, TGenOuvinte* a, TGenOuvinte* b, TGenOuvinte* c, QStringList* log)> react;
        QStringList first;   // the broadcast during which A reacts
        QStringList second;  // the next one, without reactions
    };
    const Case cases[] = {
        {"a later sibling freed",
         [](TGeneric&, TGenOuvinte*, TGenOuvinte* b, TGenOuvinte*, QStringList*) { delete b; },
         {"A:1/0", "C:1/0"},
         {"A:2/0", "C:2/0"}},
        {"a later sibling freed and another made in its place",
         [](TGeneric& pai, TGenOuvinte*, TGenOuvinte* b, TGenOuvinte*, QStringList* log) {
             delete b;
             for (int i = 0; i < 8; ++i)
                 Filho(pai, QStringLiteral("n%1").arg(i), log);
         },
         {"A:1/0", "C:1/0"},
         {"A:2/0", "C:2/0", "N0:2/0", "N1:2/0", "N2:2/0", "N3:2/0", "N4:2/0", "N5:2/0", "N6:2/0", "N7:2/0"}},
        {"a child added",
         [](TGeneric& pai, TGenOuvinte*, TGenOuvinte*, TGenOuvinte*, QStringList* log) {
             Filho(pai, QStringLiteral("d"), log);
         },
         {"A:1/0", "B:1/0", "C:1/0"},
         {"A:2/0", "B:2/0", "C:2/0", "D:2/0"}},
        {"a later sibling moved to another owner",
         [&outro](TGeneric&, TGenOuvinte*, TGenOuvinte* b, TGenOuvinte*, QStringList*) { b->setParent(&outro); },
         {"A:1/0", "B:1/0 (other sender)", "C:1/0"},
         {"A:2/0", "C:2/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        TGeneric pai;
        TGenOuvinte* a = Filho(pai, QStringLiteral("a"), &log);
        TGenOuvinte* b = Filho(pai, QStringLiteral("b"), &log);
        TGenOuvinte* cc = Filho(pai, QStringLiteral("c"), &log);
        pai.Broadcast(0, 0);  // the children listed before the reaction changes them
        log.clear();
        a->Reaction = [&, a, b, cc] { c.react(pai, a, b, cc, &log); };
        pai.Broadcast(1, 0);
        EXPECT_EQ(log, c.first);
        a->Reaction = nullptr;
        log.clear();
        pai.Broadcast(2, 0);
        EXPECT_EQ(log, c.second);
    }
}

TEST(GenericTest, ChildListFollowsAddsRemovalsAndNames)
{
    QStringList log;
    TGeneric pai;
    TGenOuvinte* a = Filho(pai, QStringLiteral(" itens "), &log);
    EXPECT_EQ(pai.FindChild(QStringLiteral("Itens")), a);
    EXPECT_EQ(pai.ChildCount(), 1);
    // A child that asks its owner for the children while it is being made is
    // counted once it exists.
    int seen = -1;
    auto* curioso = new TGenCurioso(&pai, &seen);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(pai.ChildCount(), 2);
    EXPECT_EQ(pai.GetChild(1), curioso);
    delete a;
    EXPECT_EQ(pai.FindChild(QStringLiteral("ITENS")), nullptr);
    EXPECT_EQ(pai.ChildCount(), 1);
    curioso->setParent(nullptr);
    EXPECT_EQ(pai.ChildCount(), 0);
    EXPECT_EQ(pai.Broadcast(1, 1), 0);
    curioso->setParent(&pai);
    EXPECT_EQ(pai.GetChild(0), curioso);
}
