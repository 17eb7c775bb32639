#pragma once

#include <QString>

#include <memory>

// The session company's place.
struct TLocalInfo {
    QString Municipio;
    QString Estado;
    QString UF;
};

struct TSysInfo {
    // "IB6" (Firebird), "SQL2000" (SQL Server) or "ORACLE".
    QString Dialeto;
};

// Copies of the logged user's and the session company's data, so that screens
// read them without a query. The run-time information fills the user part at
// login, the company part when the company is chosen; the form launcher fills
// EmpresasUsuario.
class TERPInfo final {
public:
    TERPInfo() : LocalInfo(std::make_unique<TLocalInfo>()), SysInfo(std::make_unique<TSysInfo>()) {}

    int IdCooperador = 0;  // -1 for the administrator login
    QString NomeCooperador;
    QString LembreteNovasMsgWorkFlow;
    QString MailUserName;
    QString MailPassword;
    QString MailHost;
    QString Email;
    bool IsAdmin = false;
    bool AdminLogin = false;
    int IdEmpresa = 0;
    QString NomeEmpresa;
    QString EmpresasUsuario;  // keys joined by ", "
    int IdPreferencia = 0;
    int IdMunicipio = 0;
    std::unique_ptr<TLocalInfo> LocalInfo;
    std::unique_ptr<TSysInfo> SysInfo;
};
