#include "generic.h"

#include "kxexception.h"

#include <QVarLengthArray>

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

TGeneric::TGeneric(QObject* owner) : QObject(owner) {}

TGeneric::~TGeneric() = default;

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
    const QObjectList& owned = children();
    for (auto it = owned.crbegin(); it != owned.crend(); ++it) {
        auto* child = qobject_cast<TGeneric*>(*it);
        if (child && child->objectName().compare(wanted, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

int TGeneric::ChildCount() const
{
    int count = 0;
    for (QObject* object : children()) {
        if (qobject_cast<TGeneric*>(object))
            ++count;
    }
    return count;
}

TGeneric* TGeneric::GetChild(int index) const
{
    int at = 0;
    for (QObject* object : children()) {
        if (auto* child = qobject_cast<TGeneric*>(object)) {
            if (at++ == index)
                return child;
        }
    }
    return nullptr;
}

TGeneric* TGeneric::OwnerGeneric() const
{
    return qobject_cast<TGeneric*>(parent());
}

qint64 TGeneric::Broadcast(int message, qint64 code)
{
    const QObjectList& owned = children();
    if (owned.isEmpty())
        return 0;
    // A reaction may add or free children: deliver to those present now, while they live.
    QVarLengthArray<QPointer<TGeneric>, 16> targets;
    for (QObject* object : owned) {
        if (auto* child = qobject_cast<TGeneric*>(object))
            targets.append(child);
    }
    qint64 result = 0;
    for (const QPointer<TGeneric>& child : std::as_const(targets)) {
        if (child)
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
