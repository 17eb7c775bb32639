/*
 * Hands out the session's objects: the company is created lazily and owned here, the user and
 * configuration come from global accessors, and no closing guard is returned.
 */
#include "session.h"

#include "cooperador.h"

#include "config.h"
#include "empresa.h"

TSession::TSession() = default;

TSession::~TSession() = default;

TCooperador* TSession::GetCooperador()
{
    return ::GetCooperador();
}

TEmpresa* TSession::GetEmpresa()
{
    if (!m_empresa)
        m_empresa = std::make_unique<TEmpresa>();
    return m_empresa.get();
}

TFechamentoSistema* TSession::GetFechamento()
{
    return nullptr;
}

TConfig* TSession::GetConfig()
{
    return GetConfigGeral();
}
