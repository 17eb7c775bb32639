#include "runtimeinfo.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "codifica.h"
#include "conexaoini.h"
#include "cooperador.h"
#include "dm.h"
#include "tarefamanager.h"

#include "config.h"
#include "dcmetamanager.h"
#include "empresa.h"
#include "environmentpesist.h"
#include "estado.h"
#include "formpadraogeral.h"
#include "grfrmmsg.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxformkeys.h"
#include "kxmessages.h"
#include "kxrounding.h"
#include "kxsendmail.h"
#include "municipio.h"
#include "prefcomercial.h"

#include <QCoreApplication>

std::function<bool(bool allowSwitches, const std::function<void()>& afterLogin)> TRunTimeInfo::ExecuteLogin;

namespace runtimeinfo {

// Hides the wait box however the steps end.
struct TWaitBoxGuard {
    ~TWaitBoxGuard() { TMessage::Hide(); }
};

}  // namespace runtimeinfo

TRunTimeInfo::TRunTimeInfo()
    : m_erpInfo(std::make_unique<TERPInfo>()),
      m_system(std::make_unique<TSystem>()),
      m_session(std::make_unique<TSession>()),
      m_workFlow(std::make_unique<TWorkFlow>()),
      m_tools(std::make_unique<TTools>())
{
}

TRunTimeInfo::~TRunTimeInfo()
{
    m_tools.reset();
    m_workFlow.reset();
    m_session.reset();
    m_system.reset();
    m_erpInfo.reset();
}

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
    return ExecuteLogin(allowSwitches, [this] { PrepareEnvironment(); });
}

void TRunTimeInfo::PrepareEnvironment()
{
    InstallHooks();
    runtimeinfo::TWaitBoxGuard guard;
    TKxConnection* connection = GetDefaultConnection();

    TMessage::Show(QStringLiteral("Aguarde... Configurando Conexão"));
    ApplyServerDialect(connection);

    TMessage::Show(QStringLiteral("Aguarde... Carregando Configurações"));
    TMessage::Show(QStringLiteral("Aguarde... Verificando Novas Configurações"));
    // Opens and releases the configuration row, as the configuration screen
    // does when it loads; nothing is posted.
    GetConfigGeral()->OpenRow();

    TMessage::Show(QStringLiteral("Aguarde... Carregando Configurações Registradas"));

    TMessage::Show(QStringLiteral("Aguarde... Preparando Ambiente do Dicionário"));
    TDCMetaManager* meta = m_system->GetMetaManager();
    meta->SetConnection(connection);
    meta->SetUseAppConnection(true);
    meta->SetActive(true);
    meta->LoadDomains();
    TKxDbGrid::SetDictionaryManager(meta);

    TMessage::Show(QStringLiteral("Aguarde... Preparando Ambiente do Cooperador"));
    TCooperador* user = m_session->GetCooperador();
    m_workFlow->GetCheckAcess()->Carrega(user->Id(), user->IsAdmin(), user->AdminLogin());

    m_erpInfo->IdCooperador = user->Id();
    m_erpInfo->NomeCooperador = user->Nome();
    m_erpInfo->IsAdmin = user->IsAdmin();
    m_erpInfo->AdminLogin = user->AdminLogin();
    m_erpInfo->LembreteNovasMsgWorkFlow = user->LembreteNovasMsgWorkFlow();
    m_erpInfo->MailUserName = user->MailUserName();
    m_erpInfo->MailPassword = KxDecodificaSenhaEmail(user->MailPassword());
    m_erpInfo->MailHost = user->MailHost();
    m_erpInfo->Email = user->Email();
}

void TRunTimeInfo::SetCompany(int idEmpresa)
{
    TEmpresa* empresa = m_session->GetEmpresa();
    empresa->LoadByPk(idEmpresa);
    m_erpInfo->IdEmpresa = idEmpresa;
    m_erpInfo->NomeEmpresa = empresa->GetFieldAsString(TEmpresa::NomeEmpresa);

    TPrefComercial* preferencia = empresa->GetPrefComercial();
    m_erpInfo->IdPreferencia = preferencia->GetFieldAsInteger(TPrefComercial::Pk_Preferencia);
    SetRoundingMethod(preferencia->GetFieldAsInteger(TPrefComercial::MetodoArred));

    TMunicipio* municipio = empresa->GetMunicipio();
    m_erpInfo->IdMunicipio = municipio->GetFieldAsInteger(TMunicipio::Pk_Municipio);
    m_erpInfo->LocalInfo->Municipio = municipio->GetFieldAsString(TMunicipio::Municipio);
    m_erpInfo->LocalInfo->UF = municipio->GetFieldAsString(TMunicipio::Fk_UF);
    m_erpInfo->LocalInfo->Estado = municipio->GetEstado()->GetFieldAsString(TEstado::Estado);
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
    QCoreApplication::processEvents();
}

void TRunTimeInfo::InstallHooks()
{
    TEnvironmentPesist::UserKeySource = [] { return qint64(RunTimeInfo()->GetERPInfo()->IdCooperador); };
    TKxSendMail::UserSource = [] {
        TCooperador* user = GetCooperador();
        TKxMailUserSettings settings;
        settings.Nome = user->Nome();
        settings.Email = user->Email();
        settings.MailHost = user->MailHost();
        settings.MailPort = user->MailPort();
        settings.MailUserName = user->MailUserName();
        settings.MailPassword = KxDecodificaSenhaEmail(user->MailPassword());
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
    TFormPadraoGeral::PilhaMensagens = []() -> TMsgStack* {
        TDM* dm = DM();
        return dm ? dm->MsgStack() : nullptr;
    };
    TKxFormKeys::HelpSource = [](const QString& activity) {
        TCheckAcess* check = CheckAcess();
        return check->Ativo() ? check->GetHelp(activity) : QString();
    };
    KxInstallMessageHooks();
}

QString KxDecodificaSenhaEmail(const QString& stored)
{
    const QString value = stored.trimmed();
    if (value.isEmpty() || value.size() % 3 != 0)
        return stored;
    for (QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return stored;
    const QString plain = Decodifica(value);
    // A check that fails means the value was never encoded.
    return plain == KxTextoModificado ? stored : plain;
}
