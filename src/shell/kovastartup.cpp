#include "kovastartup.h"

#include "business.h"
#include "cofresegredos.h"
#include "conexaoini.h"
#include "dm.h"
#include "fbdatabase.h"
#include "kovaini.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxschema.h"
#include "manlogin.h"
#include "migracaosegredos.h"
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

std::unique_ptr<TFbDatabase> KovaPreparaBanco(TKxConnection* connection)
{
    if (!connection->Server().trimmed().isEmpty())
        return nullptr;
    const QString path = connection->DataBase().trimmed();
    if (path.isEmpty())
        return nullptr;
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto database = std::make_unique<TFbDatabase>();
    TKxSchema::EnsureDatabase(connection->ConnectParams(), *database);
    return database;
}

TMain* KovaIniciaPrograma(TKxConnection* connection)
{
    TKovaIni::InstallSettingsSource();
    // The installation's key of secrets is made at the first start, beside
    // "kova.ini"; a folder where it cannot be made is told when a secret is saved.
    TCofreSegredos::PreparaChave();
    RegisterShellScreens();
    InstallLogin();
    TRunTimeInfo::InstallHooks();

    TDM* dm = DM();
    if (!dm)
        dm = new TDM(connection, qApp);

    // The embedded database follows the program before anyone logs in. The
    // embedded engine opens the file at the first attachment of the process and
    // closes it at the last detachment, each slow (its page cache is made and
    // freed); the start-up's connection is closed and opened again on the way
    // (the menus read the database ids anew), so the attachment that brought
    // the database up to date holds it open until the main window is up.
    LoadConnectionFromIni(dm->Empresas());
    const std::unique_ptr<TFbDatabase> aberto = KovaPreparaBanco(dm->Empresas());

    if (!RunTimeInfo()->Login(true))
        return nullptr;
    // Secrets the database still keeps as typed or encoded are encrypted
    // under this installation's key. A failure (another workstation doing the
    // same, a login without the right to write them) leaves them in their
    // older form, still read as they are, for a later start.
    try {
        TMigracaoSegredos::Executa(TKxConnection::GetDefault());
    } catch (const EKxError&) {
    }
    TBusiness::SetDirectMode(false);
    // The data modules registered for the start, in their order.
    for (const auto& modulo : std::as_const(ModulosDados()))
        modulo.second();

    auto* main = new TMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    // The first show loads the menus; a user without a company closed it again.
    return main->isVisible() ? main : nullptr;
}
