#pragma once

#include "erpinfo.h"
#include "session.h"
#include "tools.h"
#include "workflow.h"

#include <QString>

#include <memory>
#include <optional>

// What every business area reads of the running program without a screen: the
// copies of the logged user's and the session company's data, the session
// (user, company, configuration), the rights, approval-limit, authorisation
// and task managers, and the command line. The shell fills it at login and
// when a company is chosen; the run-time information hands the same objects
// out to the screens. Made on first use and kept to the end of the process.
class TRunTimeSession final {
public:
    TRunTimeSession();
    ~TRunTimeSession();
    TRunTimeSession(const TRunTimeSession&) = delete;
    TRunTimeSession& operator=(const TRunTimeSession&) = delete;

    TERPInfo* GetERPInfo() const { return m_erpInfo.get(); }
    TSession* GetSession() const { return m_session.get(); }
    TWorkFlow* GetWorkFlow() const { return m_workFlow.get(); }
    TTools* GetTools() const { return m_tools.get(); }

    // After a valid login: the logged user's rights loaded and his data copied.
    void CarregaUsuario();
    // Makes a company the session company; an unknown key leaves the fields empty.
    void SetCompany(int idEmpresa);

private:
    std::unique_ptr<TERPInfo> m_erpInfo;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TWorkFlow> m_workFlow;
    std::unique_ptr<TTools> m_tools;
};

TRunTimeSession* RunTimeSession();

// A user's mail password as WFCOOPERADOR.MAILPASSWORD keeps it (encrypted by
// TCofreSegredos, since the mail sender must replay it) back to the text; a
// value from before the store, in the reversible encoding or as typed, comes
// back as it was. Nothing when the installation's key cannot open it.
std::optional<QString> KxDecodificaSenhaEmail(const QString& stored);
