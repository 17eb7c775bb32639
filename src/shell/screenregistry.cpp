/*
 * Keeps a process-wide map from class name to a screen's meta-object and factory. Register adds or
 * replaces an entry, Find and IsRegistered answer from the map, and RegisterShellScreens adds the
 * shell's own screens at start-up.
 */
#include "screenregistry.h"

#include "frmbackupkova.h"
#include "frmenviaremail.h"
#include "frmapplypatch.h"
#include "frmconfigadm.h"
#include "frmtabelaslog.h"
#include "mandomain.h"

#include <QHash>

namespace screenregistry {

QHash<QString, TScreenRegistry::TEntry>& Entries()
{
    // A function-local static is built on first use, so registrations made in any initialisation
    // order find it ready.
    static QHash<QString, TScreenRegistry::TEntry> entries;
    return entries;
}

} // namespace screenregistry

void TScreenRegistry::Register(const QString& className, const QMetaObject* metaObject, TCreator creator)
{
    // insert replaces any entry of the same name, so the last registration wins.
    screenregistry::Entries().insert(className, TEntry{className, metaObject, std::move(creator)});
}

void TScreenRegistry::Unregister(const QString& className)
{
    screenregistry::Entries().remove(className);
}

bool TScreenRegistry::IsRegistered(const QString& className)
{
    return screenregistry::Entries().contains(className);
}

const TScreenRegistry::TEntry* TScreenRegistry::Find(const QString& className)
{
    const auto& entries = screenregistry::Entries();
    const auto it = entries.constFind(className);
    // The pointer refers into the map; unregistering that class frees what it points to.
    return it == entries.constEnd() ? nullptr : &*it;
}

QStringList TScreenRegistry::ClassNames()
{
    // The order of QHash keys is unspecified.
    return screenregistry::Entries().keys();
}

void RegisterShellScreens()
{
    TScreenRegistry::Register<TfrmEnviarEmail>();
    TScreenRegistry::Register<TFrmBackupKova>();
    TScreenRegistry::Register<TmanDomain>();
    TScreenRegistry::Register<TFrmTabelasLog>();
    TScreenRegistry::Register<TFrmApplyPatch>();
    TScreenRegistry::Register<TFrmConfigAdm>();
}
