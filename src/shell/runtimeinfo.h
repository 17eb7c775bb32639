#pragma once

#include "erpinfo.h"
#include "session.h"
#include "system.h"
#include "tools.h"
#include "workflow.h"

#include <functional>
#include <memory>

// The one program-wide object through which every part of the program reaches
// the logged user, the session company, the wait box, the managers and the
// command line. Made on the first call of RunTimeInfo() and kept to the end
// of the process; its accessors never fail and callers never free what they give.
class TRunTimeInfo final {
public:
    TRunTimeInfo();
    ~TRunTimeInfo();
    TRunTimeInfo(const TRunTimeInfo&) = delete;
    TRunTimeInfo& operator=(const TRunTimeInfo&) = delete;

    TERPInfo* GetERPInfo() const { return m_erpInfo.get(); }
    TSystem* GetSystem() const { return m_system.get(); }
    TSession* GetSession() const { return m_session.get(); }
    TWorkFlow* GetWorkFlow() const { return m_workFlow.get(); }
    TTools* GetTools() const { return m_tools.get(); }

    // True when a user logged in (PrepareEnvironment has then run).
    bool Login(bool allowSwitches);
    bool RunLogin(bool allowSwitches);
    // The login dialog's entry: given the switch flag and the step to run after
    // a valid login, answers whether a user logged in. The login unit installs it.
    static std::function<bool(bool allowSwitches, const std::function<void()>& afterLogin)> ExecuteLogin;

    // Start-up work after every valid login, each step announced in the wait box.
    void PrepareEnvironment();
    // Makes a company the session company; an unknown key leaves the fields empty.
    void SetCompany(int idEmpresa);
    // Frees the program-wide managers (the main window's end).
    void FreeManagers();

    // Connects the services of the other areas to the session (the logged
    // user's key and mail account, the session company, the message stack,
    // help, message boxes). Safe to call more than once.
    static void InstallHooks();

private:
    std::unique_ptr<TERPInfo> m_erpInfo;
    std::unique_ptr<TSystem> m_system;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TWorkFlow> m_workFlow;
    std::unique_ptr<TTools> m_tools;
};

TRunTimeInfo* RunTimeInfo();

// A user's mail password as WFCOOPERADOR.MAILPASSWORD keeps it (the program's
// reversible encoding, since the mail sender must replay it) back to the text;
// a value saved before it was encoded comes back as it stands.
QString KxDecodificaSenhaEmail(const QString& stored);
