#include "runtimesession.h"

#include "checkacess.h"
#include "cofresegredos.h"
#include "cooperador.h"

#include "empresa.h"
#include "estado.h"
#include "kxrounding.h"
#include "municipio.h"
#include "prefcomercial.h"

TRunTimeSession::TRunTimeSession()
    : m_erpInfo(std::make_unique<TERPInfo>()),
      m_session(std::make_unique<TSession>()),
      m_workFlow(std::make_unique<TWorkFlow>()),
      m_tools(std::make_unique<TTools>())
{
}

TRunTimeSession::~TRunTimeSession()
{
    m_tools.reset();
    m_workFlow.reset();
    m_session.reset();
    m_erpInfo.reset();
}

TRunTimeSession* RunTimeSession()
{
    // Left to the end of the process: objects freed at exit may still ask it.
    static TRunTimeSession* instance = new TRunTimeSession();
    return instance;
}

void TRunTimeSession::CarregaUsuario()
{
    TCooperador* user = m_session->GetCooperador();
    m_workFlow->GetCheckAcess()->Carrega(user->Id(), user->IsAdmin(), user->AdminLogin());

    m_erpInfo->IdCooperador = user->Id();
    m_erpInfo->NomeCooperador = user->Nome();
    m_erpInfo->IsAdmin = user->IsAdmin();
    m_erpInfo->AdminLogin = user->AdminLogin();
    m_erpInfo->LembreteNovasMsgWorkFlow = user->LembreteNovasMsgWorkFlow();
    m_erpInfo->MailUserName = user->MailUserName();
    m_erpInfo->MailPassword = KxDecodificaSenhaEmail(user->MailPassword()).value_or(QString());
    m_erpInfo->MailHost = user->MailHost();
    m_erpInfo->Email = user->Email();
}

void TRunTimeSession::SetCompany(int idEmpresa)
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

std::optional<QString> KxDecodificaSenhaEmail(const QString& stored)
{
    return TCofreSegredos::Decifra(stored, TCofreSegredos::TFormaAntiga::CodificadaOuClara);
}
