#include "generic.h"

#include "kxexception.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace GenericImpl {

// The objects freed while a broadcast of this thread is under way, so that a
// delivery still pending skips them (a reaction may free a child, and another
// object may then take its address). Emptied when the outermost broadcast ends.
// The depth and the count are plain values, read at every delivery without
// the set-up a thread's list of its own asks for; the list is reached only
// when an object is freed inside a broadcast.
thread_local int g_depth = 0;
thread_local qsizetype g_goneCount = 0;

QVector<const TGeneric*>& Gone()
{
    thread_local QVector<const TGeneric*> gone;
    return gone;
}

class TDeliveryScope {
public:
    TDeliveryScope() { ++g_depth; }
    ~TDeliveryScope()
    {
        if (--g_depth == 0 && g_goneCount > 0) {
            Gone().clear();
            g_goneCount = 0;
        }
    }
    TDeliveryScope(const TDeliveryScope&) = delete;
    TDeliveryScope& operator=(const TDeliveryScope&) = delete;
};

} // namespace GenericImpl

TGeneric::TGeneric(QObject* owner) : QObject(owner)
{
    // Added to the owner's list before it was a TGeneric: an owner that listed
    // its children meanwhile did not count this one.
    if (auto* generic = qobject_cast<TGeneric*>(owner))
        generic->m_kidsOf = QObjectList();
}

TGeneric::~TGeneric()
{
    // From here on it is no TGeneric for its owner, though still in its list.
    if (auto* generic = qobject_cast<TGeneric*>(parent()))
        generic->m_kidsOf = QObjectList();
    if (GenericImpl::g_depth > 0) {
        GenericImpl::Gone().append(this);
        GenericImpl::g_goneCount = GenericImpl::Gone().size();
    }
}

const QVector<TGeneric*>& TGeneric::Kids() const
{
    const QObjectList& owned = children();
    if (owned.constData() == m_kidsOf.constData() && owned.size() == m_kidsOf.size() && !m_kidsOf.isEmpty())
        return m_kids;
    m_kids.clear();
    for (QObject* object : owned) {
        if (auto* child = qobject_cast<TGeneric*>(object))
            m_kids.append(child);
    }
    m_kidsOf = owned;
    return m_kids;
}

QString TGeneric::ClassName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    // The class's own name, as messages show it, without its namespaces.
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

TGeneric* TGeneric::AddChild(const QString& name, const TGenericClass& childClass)
{
    const QString childName = name.trimmed().toUpper();
    if (childName.isEmpty())
        throw EKxError(QStringLiteral("-Nome do child não informado."));
    if (FindChild(childName))
        throw EKxError(QStringLiteral("-Este child já foi adicionado."));
    TGeneric* child = childClass(this);
    child->SetName(childName);
    return child;
}

TGeneric* TGeneric::FindChild(const QString& name) const
{
    const QString wanted = name.trimmed();
    const QVector<TGeneric*>& kids = Kids();
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        if ((*it)->objectName().compare(wanted, Qt::CaseInsensitive) == 0)
            return *it;
    }
    return nullptr;
}

int TGeneric::ChildCount() const
{
    return int(Kids().size());
}

TGeneric* TGeneric::GetChild(int index) const
{
    const QVector<TGeneric*>& kids = Kids();
    return index >= 0 && index < kids.size() ? kids[index] : nullptr;
}

TGeneric* TGeneric::OwnerGeneric() const
{
    return qobject_cast<TGeneric*>(parent());
}

qint64 TGeneric::Broadcast(int message, qint64 code)
{
    if (children().isEmpty())
        return 0;
    // A reaction may add or free children: deliver to those present now, while
    // they live. The list is shared, not copied, unless a reaction changes it.
    const QVector<TGeneric*> targets = Kids();
    GenericImpl::TDeliveryScope delivery;
    const qsizetype goneBefore = GenericImpl::g_goneCount;
    qint64 result = 0;
    for (TGeneric* child : targets) {
        if (GenericImpl::g_goneCount != goneBefore && GenericImpl::Gone().indexOf(child, goneBefore) >= 0)
            continue;
        result = child->ReceiveMessage(message, code, this);
    }
    return result;
}

qint64 TGeneric::ReceiveMessage(int message, qint64 code, TGeneric* sender)
{
    Q_UNUSED(message);
    Q_UNUSED(code);
    Q_UNUSED(sender);
    return 0;
}
