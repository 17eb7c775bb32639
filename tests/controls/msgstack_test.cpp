/*
 * Tests TMsgStack, which holds messages posted for forms by name, each with an optional sender and
 * a parameter array. Pop, given a form or a name, hands over the newest entry whose addressee
 * matches ignoring case, or whose addressee is empty. Taken entries stay counted until Compacta
 * removes them, which a failing Pop also does. TMsgObject holds the sender so that it reads as
 * null once the QObject or TGRObject is freed, both while queued and in the receiver's copy.
 */
#include "msgstack.h"

#include "grobject.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What one successful Pop hands over.
struct Delivered {
    TMsgObject object;
    TParamsArray params;
};

// What a form of that name takes at its first show: every message, newest first.
QVector<Delivered> DeliverTo(TMsgStack& stack, const QString& formName)
{
    // A throwaway widget; only its object name matters to Pop.
    QWidget form;
    form.setObjectName(formName);
    QVector<Delivered> delivered;
    Delivered one;
    // Pops until nothing is left for this name; the same holder is filled each time and copied
    // into the list.
    while (stack.Pop(&form, one.object, one.params))
        delivered.append(one);
    return delivered;
}

TEST(MsgStack, MessagesReachTheFormNewestFirstWhateverTheCase)
{
    TMsgStack stack;
    QObject cliente, produto, outro;
    // The addressee differs in case from "FrmCliente" yet still matches.
    stack.Push(&cliente, QStringLiteral("frmcliente"), {1});
    stack.Push(&outro, QStringLiteral("FrmProduto"), {2});
    stack.Push(&produto, QStringLiteral("frmcliente"), {3});
    // A null sender is accepted.
    stack.Push(nullptr, QStringLiteral("FrmPedido"), {4});

    const QVector<Delivered> delivered = DeliverTo(stack, QStringLiteral("FrmCliente"));
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[0].object.QtObject(), &produto);
    EXPECT_EQ(delivered[0].params, TParamsArray{3});
    EXPECT_EQ(delivered[1].object.QtObject(), &cliente);
    EXPECT_EQ(delivered[1].params, TParamsArray{1});

    // The failing Pop compacted: the others stay in the order they were posted.
    ASSERT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.Addressee(0), QStringLiteral("FrmProduto"));
    EXPECT_EQ(stack.Addressee(1), QStringLiteral("FrmPedido"));
    EXPECT_TRUE(DeliverTo(stack, QStringLiteral("FrmCliente")).isEmpty());
}

TEST(MsgStack, AnEmptyAddresseeIsTakenByTheFirstFormOfAnyName)
{
    TMsgStack stack;
    // An empty addressee is taken by the next form to pop, here FrmA.
    stack.Push(nullptr, QString(), {QStringLiteral("SAIDA")});
    stack.Push(nullptr, QStringLiteral("FrmB"), {2});
    const QVector<Delivered> a = DeliverTo(stack, QStringLiteral("FrmA"));
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].params, TParamsArray{QStringLiteral("SAIDA")});
    EXPECT_TRUE(a[0].object.IsNull());
    EXPECT_EQ(DeliverTo(stack, QStringLiteral("FrmB")).size(), 1);
    EXPECT_EQ(stack.Count(), 0);
}

TEST(MsgStack, CompactaKeepsTheOrderOfTheUntaken)
{
    TMsgStack stack;
    for (const char* name : {"A", "B", "A", "C", "A", "D"})
        stack.Push(nullptr, QString::fromLatin1(name));
    TMsgObject object;
    TParamsArray params;
    // Names match regardless of case, so "a" takes two of the three "A" entries.
    ASSERT_TRUE(stack.Pop(QStringLiteral("a"), object, params));
    ASSERT_TRUE(stack.Pop(QStringLiteral("a"), object, params));
    // Successful pops leave the taken entries counted until Compacta runs.
    EXPECT_EQ(stack.Count(), 6);
    stack.Compacta();
    ASSERT_EQ(stack.Count(), 4);
    // The untaken "A" is the first one posted, since pops take the newest first.
    EXPECT_EQ(stack.Addressee(0), QStringLiteral("A"));
    EXPECT_EQ(stack.Addressee(1), QStringLiteral("B"));
    EXPECT_EQ(stack.Addressee(2), QStringLiteral("C"));
    EXPECT_EQ(stack.Addressee(3), QStringLiteral("D"));
}

// An object freed while its message waits is handed over as none, never as a
// dangling pointer; the parameters still arrive.
TEST(MsgStack, NoDanglingObjects)
{
    TMsgStack stack;
    // Two senders are freed before delivery and one TGRObject stays alive.
    auto qtObject = std::make_unique<QObject>();
    auto grObject = std::make_unique<TGRObject>();
    TGRObject kept;
    stack.Push(qtObject.get(), QStringLiteral("Frm"), {1});
    stack.Push(grObject.get(), QStringLiteral("Frm"), {2});
    stack.Push(&kept, QStringLiteral("Frm"), {3});
    qtObject.reset();
    grObject.reset();

    const QVector<Delivered> delivered = DeliverTo(stack, QStringLiteral("Frm"));
    ASSERT_EQ(delivered.size(), 3);
    EXPECT_EQ(delivered[0].object.GRObject(), &kept);
    EXPECT_EQ(delivered[0].object.As<TGRObject>(), &kept);
    // As<QObject> gives null for this TGRObject sender; As<TGRObject> gives it back.
    EXPECT_EQ(delivered[0].object.As<QObject>(), nullptr);
    // Freed senders arrive as null, while their parameters still arrive.
    EXPECT_TRUE(delivered[1].object.IsNull());
    EXPECT_EQ(delivered[1].params, TParamsArray{2});
    EXPECT_TRUE(delivered[2].object.IsNull());
    EXPECT_EQ(delivered[2].object.QtObject(), nullptr);
    EXPECT_EQ(delivered[2].params, TParamsArray{1});
}

TEST(MsgStack, ADeliveredObjectFreedLaterDoesNotDangleInTheReceiversCopy)
{
    TMsgStack stack;
    auto object = std::make_unique<QObject>();
    stack.Push(object.get(), QStringLiteral("Frm"));
    TMsgObject received;
    TParamsArray params;
    ASSERT_TRUE(stack.Pop(QStringLiteral("Frm"), received, params));
    EXPECT_EQ(received.QtObject(), object.get());
    object.reset();
    // The received copy also turns null once the object is freed after delivery.
    EXPECT_TRUE(received.IsNull());
}

} // namespace
