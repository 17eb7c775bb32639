#pragma once

#include <memory>

class TConfig;
class TCooperador;
class TEmpresa;
class TFechamentoSistema;

// The session: its company, which it owns, and the logged user and general
// configuration, which it hands out.
class TSession final {
public:
    TSession();
    ~TSession();

    TCooperador* GetCooperador();
    // The session company, created empty on first use; SetCompany loads it.
    TEmpresa* GetEmpresa();
    // The closing-date guard; nil until its area registers it.
    TFechamentoSistema* GetFechamento();
    TConfig* GetConfig();

private:
    std::unique_ptr<TEmpresa> m_empresa;
};
