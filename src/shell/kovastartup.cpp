#include "kovastartup.h"

#include "business.h"
#include "conexaoini.h"
#include "dm.h"
#include "kovaini.h"
#include "kxconnection.h"
#include "kxschema.h"
#include "manlogin.h"
#include "runtimeinfo.h"
#include "screenregistry.h"
#include "tmain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPair>
#include <QVector>

namespace {

QVector<QPair<QString, std::function<void()>>>& ModulosDados()
{
    static QVector<QPair<QString, std::function<void()>>> modulos;
    return modulos;
}

} // namespace

void KovaRegistraModuloDados(const QString& nome, std::function<void()> cria)
{
    for (auto& modulo : ModulosDados()) {
        if (modulo.first.compare(nome, Qt::CaseInsensitive) == 0) {
            modulo.second = std::move(cria);
            return;
        }
    }
    ModulosDados().append({nome, std::move(cria)});
}

void KovaPreparaBanco(TKxConnection* connection)
{
    if (!connection->Server().trimmed().isEmpty())
        return;
    const QString database = connection->DataBase().trimmed();
    if (database.isEmpty())
        return;
    QDir().mkpath(QFileInfo(database).absolutePath());
    TKxSchema::EnsureDatabase(connection->ConnectParams());
}

TMain* KovaIniciaPrograma(TKxConnection* connection)
{
    TKovaIni::InstallSettingsSource();
    RegisterShellScreens();
    InstallLogin();
    TRunTimeInfo::InstallHooks();

    TDM* dm = DM();
    if (!dm)
        dm = new TDM(connection, qApp);

    // The embedded database follows the program before anyone logs in.
    LoadConnectionFromIni(dm->Empresas());
    KovaPreparaBanco(dm->Empresas());

    if (!RunTimeInfo()->Login(true))
        return nullptr;
    TBusiness::SetDirectMode(false);
    // The areas' data modules, in their order.
    for (const auto& modulo : std::as_const(ModulosDados()))
        modulo.second();

    auto* main = new TMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    // The first show loads the menus; a user without a company closed it again.
    return main->isVisible() ? main : nullptr;
}
