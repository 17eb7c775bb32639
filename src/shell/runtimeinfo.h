#pragma once

#include "runtimesession.h"
#include "system.h"

#include <functional>
#include <memory>

// The one program-wide object through which the screens reach the logged user,
// the session company, the wait box, the managers and the command line. What
// has no widget (user, company, managers, command line) lives in the run-time
// session below the screens and is handed out from there, so both give the
// same objects. Made on the first call of RunTimeInfo() and kept to the end
// of the process; its accessors never fail and callers never free what they give.
class TRunTimeInfo final {
public:
    TRunTimeInfo();
    ~TRunTimeInfo();
    TRunTimeInfo(const TRunTimeInfo&) = delete;
    TRunTimeInfo& operator=(const TRunTimeInfo&) = delete;

    TERPInfo* GetERPInfo() const { return RunTimeSession()->GetERPInfo(); }
    TSystem* GetSystem() const { return m_system.get(); }
    TSession* GetSession() const { return RunTimeSession()->GetSession(); }
    TWorkFlow* GetWorkFlow() const { return RunTimeSession()->GetWorkFlow(); }
    TTools* GetTools() const { return RunTimeSession()->GetTools(); }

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
    std::unique_ptr<TSystem> m_system;
};

TRunTimeInfo* RunTimeInfo();
