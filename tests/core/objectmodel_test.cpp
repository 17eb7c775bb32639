/*
 * Exercises the object model: generated and trimmed IDs, boss chains, child lists that several
 * lists can hold at once, trees of nodes, a stack, a value list, a pointer list and an equation
 * evaluator. A child records every list entry that holds it, and that record decides freeing:
 * Clear or a list's destruction frees a child only when that list is its last holder. Lists report
 * each add, delete or change by index through callbacks. The probe classes count their own
 * destructor calls, so each test can check exactly how many objects were freed.
 */
#include "grequation.h"
#include "grobject.h"
#include "grobjectchild.h"
#include "grobjectchildlist.h"
#include "grobjectpointerlist.h"
#include "grobjectstack.h"
#include "grobjecttree.h"
#include "grvalues.h"
#include "kxexception.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A child that reports its own destruction, so tests see who freed what.
class TProbeChild : public TGRObjectChild {
public:
    // The boss goes straight to the base class; a null counter means this probe's destruction is
    // simply not counted.
    explicit TProbeChild(TGRObject* boss = nullptr, int* destroyed = nullptr)
        : TGRObjectChild(boss)
        , m_destroyed(destroyed)
    {
    }
    ~TProbeChild() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

private:
    int* m_destroyed;
};

class TProbeObject : public TGRObject {
public:
    explicit TProbeObject(int* destroyed)
        : m_destroyed(destroyed)
    {
    }
    // Unlike the child probe, this one always dereferences its counter, so it must be given one.
    ~TProbeObject() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// Records every notification of a list as "add 0", "change 0", ...
QStringList* WatchList(TGRObjectChildList& list, QStringList* log)
{
    // Each handler gets the index the list reports; the log is reached through a pointer, so it
    // must outlive any notification the list sends.
    list.SetOnAdd([log](int i) { log->append(QStringLiteral("add %1").arg(i)); });
    list.SetOnDelete([log](int i) { log->append(QStringLiteral("delete %1").arg(i)); });
    list.SetOnChange([log](int i) { log->append(QStringLiteral("change %1").arg(i)); });
    return log;
}

// ---- TGRObject ----

TEST(GrObject, IdIsGeneratedOnceOnFirstReadAndSetTrimmed)
{
    TGRObject object;
    const QString id = object.GetID();
    // A generated ID is "ID_" followed by 32 uppercase hexadecimal digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ID_[0-9A-F]{32}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(object.GetID(), id);
    EXPECT_NE(TGRObject::NewID(), TGRObject::NewID());

    // SetID strips surrounding blanks, so the stored ID is "CLIENTE".
    object.SetID(QStringLiteral("  CLIENTE  "));
    EXPECT_EQ(object.ID(), QStringLiteral("CLIENTE"));
}

TEST(GrObject, TopBossAndFindBossWalkTheChain)
{
    TGRObjectTree top;
    TGRObjectChildList middle(&top);
    TGRObject leaf(&middle);

    EXPECT_EQ(leaf.Boss(), &middle);
    // TopBoss follows Boss links until an object has none; an object without a boss is its own
    // top.
    EXPECT_EQ(leaf.TopBoss(), &top);
    EXPECT_EQ(top.TopBoss(), &top);
    EXPECT_EQ(leaf.FindBoss<TGRObjectTree>(), &top);
    EXPECT_EQ(leaf.FindBoss<TGRObjectChildList>(), &middle);
    // The search starts at the Boss, never at the object itself.
    EXPECT_EQ(middle.FindBoss<TGRObjectChildList>(), nullptr);
    EXPECT_EQ(top.FindBoss<TGRObject>(), nullptr);
}

TEST(GrObject, BossReadsNilOnceTheBossIsGone)
{
    TGRObjectChildList keeper;
    auto* creator = new TGRObjectChildList;
    // AddNew makes the creating list both the child's boss and its first holder.
    auto* child = creator->AddNew<TProbeChild>();
    keeper.Add(child);
    ASSERT_EQ(child->Boss(), creator);

    // Because keeper still holds the child, deleting its boss does not free it; the boss link is
    // cleared instead, so Boss reads null and TopBoss falls back to the child itself.
    delete creator; // the child lives on in keeper
    ASSERT_EQ(keeper.Count(), 1);
    EXPECT_EQ(child->Boss(), nullptr);
    EXPECT_EQ(child->TopBoss(), child);
}

// ---- TGRObjectChildList ----

TEST(GrChildList, AddNotifiesAddThenChangeAndRecordsTheHolder)
{
    TGRObjectChildList list;
    QStringList log;
    WatchList(list, &log);
    auto* a = new TProbeChild;
    auto* b = new TProbeChild;

    // Add returns the new index; a null child is refused with -1 and sends no notification.
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Add(b), 1);
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(log, QStringList({"add 0", "change 0", "add 1", "change 1"}));
    EXPECT_EQ(b->Holders(), QList<TGRObjectChildList*>({&list}));
    EXPECT_EQ(list.IndexOf(b), 1);
    EXPECT_EQ(list.GetItem(0), a);
    EXPECT_THROW(list.GetItem(2), EKxError);

    log.clear();
    // AddUnique on a child already held returns its index and notifies nothing.
    EXPECT_EQ(list.AddUnique(a), 0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(list.Count(), 2);
}

TEST(GrChildList, RemoveNeverFreesAndNotifiesDeleteThenChange)
{
    int destroyed = 0;
    TGRObjectChildList list;
    auto* a = new TProbeChild(nullptr, &destroyed);
    auto* b = new TProbeChild(nullptr, &destroyed);
    list.Add(a);
    list.Add(b);
    QStringList log;
    WatchList(list, &log);

    // Remove only detaches: b is not freed, its holder record is dropped and the list reports
    // delete then change at the old index 1.
    list.Remove(b);
    EXPECT_EQ(log, QStringList({"delete 1", "change 1"}));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(b->Holders().isEmpty());

    // RemoveAll frees nothing either, so the test itself must delete both probes, as the counter
    // confirms.
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(destroyed, 0);
    delete a;
    delete b;
    EXPECT_EQ(destroyed, 2);
}

// Clearing a list that shares a child with another leaves it alive there.
TEST(GrChildList, ClearFreesOnlyChildrenNoOtherListHolds)
{
    int destroyed = 0;
    TGRObjectChildList first;
    TGRObjectChildList second;
    auto* shared = new TProbeChild(nullptr, &destroyed);
    auto* own = new TProbeChild(nullptr, &destroyed);
    first.Add(shared);
    first.Add(own);
    second.Add(shared);

    // own had first as its only holder and is freed; shared survives because second still holds
    // it, and its holder record now names second alone.
    first.Clear();
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(destroyed, 1); // `own`
    ASSERT_EQ(second.Count(), 1);
    EXPECT_EQ(second.GetItem(0), shared);
    EXPECT_EQ(shared->Holders(), QList<TGRObjectChildList*>({&second}));

    second.Clear(); // now the last holder
    EXPECT_EQ(destroyed, 2);
}

TEST(GrChildList, DestroyingAListFreesWhatItAloneHeld)
{
    int destroyed = 0;
    TGRObjectChildList survivor;
    auto* shared = new TProbeChild(nullptr, &destroyed);
    {
        TGRObjectChildList list;
        list.Add(shared);
        list.Add(new TProbeChild(nullptr, &destroyed));
        survivor.Add(shared);
    }
    // Destroying a list acts like Clear: the unshared probe is freed, the shared one lives on with
    // one holder left.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(survivor.Count(), 1);
    EXPECT_EQ(shared->HolderCount(), 1);
}

TEST(GrChildList, DestroyedChildLeavesEveryListThatHoldsIt)
{
    TGRObjectChildList first;
    TGRObjectChildList second;
    first.Add(new TProbeChild);
    auto* child = new TProbeChild;
    first.Add(child);
    second.Add(child);
    QStringList firstLog;
    QStringList secondLog;
    WatchList(first, &firstLog);
    WatchList(second, &secondLog);

    // A child's destructor takes it out of every list that holds it, and each list reports its own
    // index: 1 in first, 0 in second.
    delete child;
    EXPECT_EQ(first.Count(), 1);
    EXPECT_EQ(second.Count(), 0);
    EXPECT_EQ(firstLog, QStringList({"delete 1", "change 1"}));
    EXPECT_EQ(secondLog, QStringList({"delete 0", "change 0"}));
}

TEST(GrChildList, ChildHeldTwiceByOneListIsFreedOnce)
{
    int destroyed = 0;
    auto* child = new TProbeChild(nullptr, &destroyed);
    {
        TGRObjectChildList list;
        list.Add(child);
        list.Add(child);
        // Holders are counted per entry, not per list, so one list adding the same child twice
        // gives a count of 2.
        EXPECT_EQ(child->HolderCount(), 2);
        list.Remove(child);
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(child->HolderCount(), 1);
        list.Add(child);
    }
    // The list held the child in two entries at its end, yet freed it only once.
    EXPECT_EQ(destroyed, 1);
}

TEST(GrChildList, ListsHoldListsAndFreeThemWithTheirChildren)
{
    int destroyed = 0;
    TGRObjectChildList outer;
    // The inner list's boss is outer, so clearing outer frees inner and, through it, both probes.
    auto* inner = outer.AddNew<TGRObjectChildList>();
    inner->Add(new TProbeChild(nullptr, &destroyed));
    inner->Add(new TProbeChild(nullptr, &destroyed));
    EXPECT_EQ(inner->Boss(), &outer);

    outer.Clear();
    EXPECT_EQ(destroyed, 2);
}

TEST(GrChildList, AddNewCreatesThroughAFactoryWithTheListAsBoss)
{
    TGRObjectChildList list;
    int made = 0;
    // The factory receives the list as boss, and whatever it returns is added.
    TGRObjectChild* child = list.AddNew([&made](TGRObject* boss) {
        ++made;
        return new TProbeChild(boss);
    });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(child->Boss(), &list);
    EXPECT_EQ(list.GetItem(0), child);
    // An empty factory makes nothing: the result is null and the count stays 1.
    EXPECT_EQ(list.AddNew(TGRObjectChildFactory()), nullptr);
    EXPECT_EQ(list.Count(), 1);
}

TEST(GrChildList, IndexOfIdTrimsIgnoresCaseAndPrefersTheLast)
{
    TGRObjectChildList list;
    auto* a = list.AddNew<TProbeChild>();
    auto* b = list.AddNew<TProbeChild>();
    auto* c = list.AddNew<TProbeChild>();
    a->SetID(QStringLiteral("Item"));
    c->SetID(QStringLiteral("ITEM"));

    // The search trims and ignores case; a ("Item") at 0 and c ("ITEM") at 2 both match, and the
    // last one, 2, wins.
    EXPECT_EQ(list.IndexOfID(QStringLiteral("  item ")), 2);
    EXPECT_EQ(list.FindByID(QStringLiteral("item")), c);
    EXPECT_EQ(list.IndexOfID(QStringLiteral("none")), -1);
    EXPECT_EQ(list.FindByID(QStringLiteral("none")), nullptr);
    // b was visited and got an ID of its own.
    EXPECT_TRUE(b->GetID().startsWith(QStringLiteral("ID_")));
    // b's generated ID is found even in lower case, at index 1.
    EXPECT_EQ(list.IndexOfID(b->GetID().toLower()), 1);
}

TEST(GrChildList, ExchangeSwapsAndNotifiesBothIndexes)
{
    TGRObjectChildList list;
    auto* a = list.AddNew<TProbeChild>();
    auto* b = list.AddNew<TProbeChild>();
    QStringList log;
    WatchList(list, &log);

    // Both indexes are reported as changes, in the order the arguments were given.
    list.Exchange(1, 0);
    EXPECT_EQ(list.Items(), QList<TGRObjectChild*>({b, a}));
    EXPECT_EQ(log, QStringList({"change 1", "change 0"}));
    EXPECT_THROW(list.Exchange(0, 5), EKxError);
}

TEST(GrChildList, ReplaceMovesTheHolderRecordSilently)
{
    int destroyed = 0;
    TGRObjectChildList list;
    auto* before = list.AddNew<TProbeChild>();
    auto* after = new TProbeChild(nullptr, &destroyed);
    QStringList log;
    WatchList(list, &log);

    // Replace returns the old child, sends no notification and moves the holder record from before
    // to after.
    EXPECT_EQ(list.Replace(0, after), before);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(list.GetItem(0), after);
    EXPECT_TRUE(before->Holders().isEmpty());
    EXPECT_EQ(after->Holders(), QList<TGRObjectChildList*>({&list}));
    // before is held by no list now, so clearing would never reach it.
    delete before; // no list holds it any more: ours to free

    list.Clear();
    // Clear frees only after, the one probe that counts.
    EXPECT_EQ(destroyed, 1);
}

TEST(GrChildList, MergeAddsTheOtherListsChildrenNotYetHeld)
{
    TGRObjectChildList first;
    TGRObjectChildList second;
    auto* a = first.AddNew<TProbeChild>();
    auto* b = second.AddNew<TProbeChild>();
    second.Add(a);
    auto* c = second.AddNew<TProbeChild>();

    // Merge appends, in second's order, the children first does not hold yet: a is skipped, b and
    // c are added.
    first.Merge(&second);
    EXPECT_EQ(first.Items(), QList<TGRObjectChild*>({a, b, c}));
    // Merging a list into itself adds nothing, as every child is already held.
    first.Merge(&first);
    EXPECT_EQ(first.Count(), 3);
}

TEST(GrChildList, OwnedListSurvivesClearingAnotherListThatHoldsIt)
{
    int destroyed = 0;
    TGRObjectTree node;
    node.Children()->Add(new TProbeChild(nullptr, &destroyed));
    {
        TGRObjectChildList other;
        // Another list holding the node's own children list neither frees it on Clear nor on its
        // own destruction; destroyed stays 0 and the node keeps its child.
        other.Add(node.Children());
        other.Clear();
        EXPECT_EQ(destroyed, 0);
        other.Add(node.Children());
    }
    EXPECT_EQ(node.ChildCount(), 1);
    EXPECT_TRUE(node.Children()->Holders().isEmpty());
}

TEST(GrChildList, NodeDeletingItsChildrenLeavesOtherListsClean)
{
    TGRObjectChildList other;
    {
        TGRObjectTree node;
        // When the node is destroyed, its children list leaves every list that held it, so other
        // ends up empty.
        other.Add(node.Children());
    }
    EXPECT_EQ(other.Count(), 0);
}

// ---- TGRObjectTree ----

TEST(GrTree, ChildrenKnowTheirParentAndAreFreedWithIt)
{
    int destroyed = 0;
    auto* root = new TGRObjectTree;
    TGRObjectTree* child = root->AddChild();
    int info = 7;
    // AddChildNode sets the caption and stores the info pointer as given; the tests compare only
    // the pointer.
    TGRObjectTree* grandChild = child->AddChildNode(QStringLiteral("Neto"), &info);
    grandChild->Children()->Add(new TProbeChild(nullptr, &destroyed));

    EXPECT_EQ(child->ParentNode(), root);
    EXPECT_EQ(grandChild->ParentNode(), child);
    EXPECT_EQ(root->ParentNode(), nullptr);
    EXPECT_EQ(grandChild->Caption(), QStringLiteral("Neto"));
    EXPECT_EQ(grandChild->NodeInfo(), &info);
    EXPECT_EQ(root->ChildCount(), 1);
    EXPECT_EQ(root->GetChild(0), child);
    // TopBoss climbs through the children lists, so the grandchild's top is the root.
    EXPECT_EQ(grandChild->TopBoss(), root);

    // Deleting the root frees the whole subtree, down to the probe under the grandchild.
    delete root;
    EXPECT_EQ(destroyed, 1);
}

TEST(GrTree, SetParentNodeMovesTheNode)
{
    TGRObjectTree first;
    TGRObjectTree second;
    TGRObjectTree* node = first.AddChild();
    node->AddChild();

    // The node moves with its own child from first's children to second's.
    node->SetParentNode(&second);
    EXPECT_EQ(first.ChildCount(), 0);
    EXPECT_EQ(second.ChildCount(), 1);
    EXPECT_EQ(node->ParentNode(), &second);

    // Under no parent it belongs to the caller.
    node->SetParentNode(nullptr);
    EXPECT_EQ(second.ChildCount(), 0);
    EXPECT_EQ(node->ParentNode(), nullptr);
    delete node;
}

TEST(GrTree, NodeCannotMoveUnderItself)
{
    TGRObjectTree root;
    TGRObjectTree* child = root.AddChild();
    TGRObjectTree* grandChild = child->AddChild();

    // Moving a node under its own descendant or under itself throws and leaves the tree as it was.
    EXPECT_THROW(child->SetParentNode(grandChild), EKxError);
    EXPECT_THROW(child->SetParentNode(child), EKxError);
    EXPECT_EQ(child->ParentNode(), &root);
    EXPECT_EQ(root.ChildCount(), 1);
}

TEST(GrTree, ClearChildrenNotifyAndCaption)
{
    TGRObjectTree root;
    root.AddChild();
    root.AddChild();
    root.ClearChildren();
    EXPECT_EQ(root.ChildCount(), 0);

    QList<quint8> codes;
    TGRObjectTree* notified = nullptr;
    root.SetOnNotify([&](TGRObjectTree* node, quint8 code) {
        notified = node;
        codes.append(code);
    });
    // The handler receives the notifying node together with the code.
    root.DoNotify(3);
    EXPECT_EQ(notified, &root);
    EXPECT_EQ(codes, QList<quint8>({3}));

    root.SetCaption(QStringLiteral("Raiz"));
    EXPECT_EQ(root.Caption(), QStringLiteral("Raiz"));
}

// ---- TGRObjectStack, TGRValues, TGRObjectPointerList ----

TEST(GrStack, PushPopPeek)
{
    TGRObjectStack stack;
    TGRObject a;
    TGRObject b;
    EXPECT_TRUE(stack.IsEmpty());
    // An empty stack answers Pop and Peek with null instead of throwing.
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.Peek(), nullptr);
    // Push returns the position counted from the bottom, while PeekAt counts from the top: 0 is b,
    // 1 is a, and 2 or -1 give null.
    EXPECT_EQ(stack.Push(&a), 0);
    EXPECT_EQ(stack.Push(&b), 1);
    EXPECT_EQ(stack.Peek(), &b);
    EXPECT_EQ(stack.PeekAt(0), &b);
    EXPECT_EQ(stack.PeekAt(1), &a);
    EXPECT_EQ(stack.PeekAt(2), nullptr);
    EXPECT_EQ(stack.PeekAt(-1), nullptr);
    EXPECT_EQ(stack.Pop(), &b);
    EXPECT_EQ(stack.Count(), 1);
}

TEST(GrStack, FreeAllFreesAnObjectPushedTwiceOnce)
{
    int destroyed = 0;
    TGRObjectStack stack;
    auto* a = new TProbeObject(&destroyed);
    stack.Push(a);
    stack.Push(new TProbeObject(&destroyed));
    stack.Push(a);
    // Three entries hold two distinct objects, and each is freed once.
    stack.FreeAll();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(GrValues, DeleteMovesTheLastValueIntoTheHole)
{
    TGRValues values;
    values.AddStrings({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Delete moves the last value into the hole instead of shifting: a, b, c without index 0
    // becomes c, b.
    values.Delete(0);
    ASSERT_EQ(values.Count(), 2);
    EXPECT_EQ(values.GetValue(0).toString(), QStringLiteral("c"));
    EXPECT_EQ(values.GetValue(1).toString(), QStringLiteral("b"));
    // After the delete only indexes 0 and 1 exist, so 2 throws.
    EXPECT_THROW(values.Delete(2), EKxError);
}

TEST(GrValues, IndexOfComparesTextAndFindsTheLast)
{
    TGRValues values;
    values.Add(1);
    values.Add(QStringLiteral("x"));
    values.Add(QStringLiteral("1"));
    // Values are compared as text, so the integer 1 matches "1"; the search takes the last match,
    // 2, not the first, 0.
    EXPECT_EQ(values.IndexOf(1), 2);
    EXPECT_EQ(values.IndexOf(QStringLiteral("y")), -1);

    // Removing "1" takes out the match at index 2, leaving the integer 1 at 0 as the only match;
    // removing a missing value changes nothing.
    values.Remove(QStringLiteral("1"));
    EXPECT_EQ(values.Count(), 2);
    EXPECT_EQ(values.IndexOf(1), 0);
    values.Remove(QStringLiteral("y"));
    EXPECT_EQ(values.Count(), 2);
    values.SetValue(0, 5);
    EXPECT_EQ(values.GetValue(0).toInt(), 5);
    values.Clear();
    EXPECT_EQ(values.Count(), 0);
}

TEST(GrPointerList, FreesOnlyWhenAsked)
{
    int destroyed = 0;
    auto* a = new TProbeObject(&destroyed);
    auto* b = new TProbeObject(&destroyed);
    TGRObjectPointerList list;
    // A repeated AddUnique returns the existing index, 0.
    EXPECT_EQ(list.AddUnique(a), 0);
    EXPECT_EQ(list.AddUnique(b), 1);
    EXPECT_EQ(list.AddUnique(a), 0);

    list.Remove(b);
    EXPECT_EQ(list.Count(), 1);
    // Out-of-range indexes are ignored and free nothing.
    list.FreeAt(5);
    list.FreeAt(-1);
    EXPECT_EQ(destroyed, 0);

    list.Add(b);
    list.Add(a); // listed twice: freed once, both entries gone
    // Index 0 is a: it is freed and both of its entries go, leaving b alone.
    list.FreeAt(0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(list.Items(), QList<TGRObject*>({b}));
    list.FreeAll();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(list.Count(), 0);
}

// ---- TGREquation ----

struct TEquationCase {
    const char* expression;
    double expected;
};

TEST(GrEquation, CalculatesWithItsOwnPrecedence)
{
    // The table shows the evaluator's own rules: a comma is the decimal separator, dividing by
    // zero gives 0 and evaluation goes on (5/(2-2)+1 is 0+1), a single unclosed parenthesis is
    // tolerated, and a leading minus negates.
    const TEquationCase cases[] = {
        {"2*3+4", 10},
        {"(2+3)*4", 20},
        {"10-2-3", 5},
        {"8/4/2", 1},
        {"2+3*4-1", 13},
        {"7", 7},
        {"2,5*2", 5},
        {" 1 + 2 ", 3},
        {"5/0", 0},
        {"5/(2-2)+1", 1},
        {"((4))", 4},
        {"(2+3)*(1+1)", 10},
        {"-5", -5},
        {"(2+3", 5},
    };
    for (const TEquationCase& c : cases) {
        // A fresh equation per case keeps cached tokens from one case out of the next.
        TGREquation equation;
        equation.SetExpression(QString::fromLatin1(c.expression));
        EXPECT_DOUBLE_EQ(equation.Calculate(), c.expected) << c.expression;
    }
}

TEST(GrEquation, NormalizesIntoTwoOperandGroups)
{
    // Normalize puts parentheses around pairs of operands, and the grouping depends on the
    // operators: 10-2-3 groups to the left, but a-b+c groups to the right as a-(b+c); an outer
    // pair of parentheses is dropped.
    const QMap<QString, QString> cases = {
        {"a+b*c", "a+(b*c)"},
        {"10-2-3", "(10-2)-3"},
        {"a-b+c", "a-(b+c)"},
        {"2+3*4-1", "(2+(3*4))-1"},
        {" x ", "x"},
        {"", ""},
        {"(a+b)", "a+b"},
    };
    for (auto it = cases.begin(); it != cases.end(); ++it)
        EXPECT_EQ(TGREquation::Normalize(it.key()), it.value()) << it.key().toStdString();
}

TEST(GrEquation, IdentifiersAreValuedByTheCaller)
{
    TGREquation equation;
    QStringList asked;
    const QMap<QString, double> values = {{"a", 1}, {"b", 2}, {"c", 3}, {"PRECO_VENDA", 12.5}};
    // The handler is called once per identifier, in order of appearance, and writes the value
    // through its reference.
    equation.SetOnGetValue([&](const QString& name, double& value) {
        asked.append(name);
        value = values.value(name);
    });

    equation.SetExpression(QStringLiteral("a-b+c"));
    // Because a-b+c means a-(b+c), the result is 1-(2+3) = -4, not 2 as plain left-to-right would
    // give.
    EXPECT_DOUBLE_EQ(equation.Calculate(), -4);
    EXPECT_EQ(asked, QStringList({"a", "b", "c"}));

    equation.SetExpression(QStringLiteral("PRECO_VENDA"));
    EXPECT_DOUBLE_EQ(equation.Calculate(), 12.5);
}

TEST(GrEquation, IdentifierWithoutHandlerIsZero)
{
    TGREquation equation;
    equation.SetExpression(QStringLiteral("x+2"));
    // With no handler x counts as 0, so the result is 0+2.
    EXPECT_DOUBLE_EQ(equation.Calculate(), 2);
}

TEST(GrEquation, TokensAreCachedUntilTheTextChanges)
{
    TGREquation equation;
    equation.SetExpression(QStringLiteral("a + b*10"));
    // Tokens come from the normalized form: blanks are dropped and parentheses inserted around
    // b*10.
    const QStringList tokens = equation.GetTokens();
    EXPECT_EQ(tokens, QStringList({"a", "+", "(", "b", "*", "10", ")"}));
    EXPECT_EQ(equation.GetNormalized(), QStringLiteral("a+(b*10)"));
    // Each token is followed by a newline, the last one included.
    EXPECT_EQ(equation.GetTokensText(), QStringLiteral("a\n+\n(\nb\n*\n10\n)\n"));

    equation.SetExpression(QStringLiteral("a + b*10"));
    // Setting the same text again keeps the cached list, which the shared data shows.
    EXPECT_TRUE(equation.GetTokens().isSharedWith(tokens));

    equation.SetExpression(QStringLiteral("a*b"));
    EXPECT_EQ(equation.GetTokens(), QStringList({"a", "*", "b"}));
    EXPECT_EQ(equation.GetNormalized(), QStringLiteral("a*b"));
}

TEST(GrEquation, FailuresRaise)
{
    TGREquation equation;
    // Two unclosed parentheses raise, whereas the single one in "(2+3" was accepted.
    equation.SetExpression(QStringLiteral("((2+3"));
    try {
        equation.Calculate();
        FAIL() << "an unclosed parenthesis must raise";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("String equation not parsed."));
    }

    // A dot as decimal separator and a name starting with a digit both raise.
    for (const char* text : {"2.5+1", "3x*2"}) {
        equation.SetExpression(QString::fromLatin1(text));
        EXPECT_THROW(equation.Calculate(), EKxError) << text;
    }
}

} // namespace
