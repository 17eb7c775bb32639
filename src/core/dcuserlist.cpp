#include "dcuserlist.h"

#include <QSettings>

namespace {

// The built-in value of the setting, in the program's encoded form.
const char* const kDcSupervisorPasswordDefault = "139201847562013948572610394857201938475610293847";

} // namespace

TDCUserList::TDCUserList(TGRObject* boss) : TDCObjectList<TDCUser>(boss)
{
    TDCUser* supervisor = AddItem();
    supervisor->UserName = QStringLiteral("SUPERVISOR");
    supervisor->Password = SupervisorPassword();
}

TDCUser* TDCUserList::FindByName(const QString& userName) const
{
    const QString wanted = userName.trimmed();
    for (int i = 0; i < Count(); ++i) {
        TDCUser* user = Item(i);
        if (user && user->UserName.compare(wanted, Qt::CaseInsensitive) == 0)
            return user;
    }
    return nullptr;
}

QString TDCUserList::SupervisorPassword()
{
    // Read only: the value is never written back, logged or shown.
    const QSettings settings;
    return settings.value(QStringLiteral("Dicionario/SenhaSupervisor"),
                          QString::fromLatin1(kDcSupervisorPasswordDefault))
        .toString();
}
