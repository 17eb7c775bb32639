/*
 * Holds the program-wide run-time object and the steps that follow a login. Login hands control to
 * the ExecuteLogin hook installed by the login unit and passes PrepareEnvironment as the step to
 * run after a valid login. That step installs the service hooks, configures the connection and the
 * dictionary manager, and loads the user, announcing each stage in the wait box. FreeManagers
 * releases the managers when the main window ends.
 */
#include "runtimeinfo.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "conexaoini.h"
#include "cooperador.h"
#include "dm.h"
#include "frmconfiguravisibilidadeobjtos.h"
#include "tarefamanager.h"

#include "config.h"
#include "dcmetamanager.h"
#include "environmentpesist.h"
#include "formpadraogeral.h"
#include "grfrmmsg.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxformkeys.h"
#include "kxmessages.h"
#include "kxsendmail.h"

#include <QCoreApplication>

// Empty until the login unit assigns it; while it is empty, RunLogin answers false.
std::function<bool(bool allowSwitches, const std::function<void()>& afterLogin)> TRunTimeInfo::ExecuteLogin;

namespace runtimeinfo {

// Hides the wait box however the steps end.
struct TWaitBoxGuard {
    ~TWaitBoxGuard() { TMessage::Hide(); }
};

}  // namespace runtimeinfo

// Only the system object is owned here; the user, company and session objects come from
// RunTimeSession().
TRunTimeInfo::TRunTimeInfo()
    : m_system(std::make_unique<TSystem>())
{
}

TRunTimeInfo::~TRunTimeInfo() = default;

TRunTimeInfo* RunTimeInfo()
{
    // Left to the end of the process: objects freed at exit may still ask it.
    static TRunTimeInfo* instance = new TRunTimeInfo();
    return instance;
}

bool TRunTimeInfo::Login(bool allowSwitches)
{
    return RunLogin(allowSwitches);
}

bool TRunTimeInfo::RunLogin(bool allowSwitches)
{
    if (!ExecuteLogin)
        return false;
    // The lambda captures this, which stays valid because the instance is never freed.
    return ExecuteLogin(allowSwitches, [this] { PrepareEnvironment(); });
}

void TRunTimeInfo::PrepareEnvironment()
{
    // Hooks go first: the later steps, and the screens they reach, read the user and the company
    // through them.
    InstallHooks();
    // Declared after InstallHooks and before the first Show, so an exception from any later step
    // still hides the wait box.
    runtimeinfo::TWaitBoxGuard guard;
    TKxConnection* connection = GetDefaultConnection();

    TMessage::Show(QStringLiteral("Aguarde... Configurando Conexão"));
    // The dialect is set before the dictionary manager is given this connection.
    ApplyServerDialect(connection);

    TMessage::Show(QStringLiteral("Aguarde... Carregando Configurações"));
    TMessage::Show(QStringLiteral("Aguarde... Verificando Novas Configurações"));
    // Opens and releases the configuration row, as the configuration screen
    // does when it loads; nothing is posted.
    GetConfigGeral()->OpenRow();

    TMessage::Show(QStringLiteral("Aguarde... Carregando Configurações Registradas"));

    TMessage::Show(QStringLiteral("Aguarde... Preparando Ambiente do Dicionário"));
    TDCMetaManager* meta = m_system->GetMetaManager();
    // The connection and the app-connection flag are set before activation, and the domains are
    // loaded before the grids receive the manager.
    meta->SetConnection(connection);
    meta->SetUseAppConnection(true);
    meta->SetActive(true);
    meta->LoadDomains();
    TKxDbGrid::SetDictionaryManager(meta);

    TMessage::Show(QStringLiteral("Aguarde... Preparando Ambiente do Cooperador"));
    RunTimeSession()->CarregaUsuario();
}

void TRunTimeInfo::SetCompany(int idEmpresa)
{
    RunTimeSession()->SetCompany(idEmpresa);
}

void TRunTimeInfo::FreeManagers()
{
    // Grids keep the dictionary for their masks: they must not reach a freed one.
    TKxDbGrid::SetDictionaryManager(nullptr);
    FreeMetaManager();
    FreeTarefaManager();
    FreeCheckAlcada();
    FreeCheckAcess();
    FreeCheckAutorizacao();
    // Runs the events left pending by the frees before the caller continues.
    QCoreApplication::processEvents();
}

void TRunTimeInfo::InstallHooks()
{
    // Each hook reads the session when it is called, not when it is installed, so a later login or
    // company change is seen without installing it again.
    TEnvironmentPesist::UserKeySource = [] { return qint64(RunTimeInfo()->GetERPInfo()->IdCooperador); };
    TKxSendMail::UserSource = [] {
        TCooperador* user = GetCooperador();
        TKxMailUserSettings settings;
        settings.Nome = user->Nome();
        settings.Email = user->Email();
        settings.MailHost = user->MailHost();
        settings.MailPort = user->MailPort();
        settings.MailUserName = user->MailUserName();
        // A stored password that cannot be decoded gives an empty password with the unreadable
        // flag set, rather than the raw stored text.
        const std::optional<QString> senha = KxDecodificaSenhaEmail(user->MailPassword());
        settings.MailPassword = senha.value_or(QString());
        settings.MailPasswordIlegivel = !senha;
        settings.MailAutentic = user->MailAutentic();
        return settings;
    };
    TFormPadraoGeral::EmpresaSessao = [] {
        TERPInfo* info = RunTimeInfo()->GetERPInfo();
        TKxEmpresaSessao empresa;
        empresa.IdEmpresa = info->IdEmpresa;
        empresa.NomeEmpresa = info->NomeEmpresa;
        return empresa;
    };
    TFormPadraoGeral::AplicaConfiguracaoUsuario = &TFrmConfiguraVisibilidadeObjtos::AplicaConfiguracaoUsuario;
    // Null when the data module has not been created.
    TFormPadraoGeral::PilhaMensagens = []() -> TMsgStack* {
        TDM* dm = DM();
        return dm ? dm->MsgStack() : nullptr;
    };
    TKxFormKeys::HelpSource = [](const QString& activity) {
        TCheckAcess* check = CheckAcess();
        // With access checking inactive, no help text is looked up.
        return check->Ativo() ? check->GetHelp(activity) : QString();
    };
    KxInstallMessageHooks();
}
