#pragma once

#include "dcobjectchildlist.h"
#include "dcuser.h"

#include <QString>

// The dictionary's users: the built-in "SUPERVISOR" whose encoded password is the
// setting "Dicionario/SenhaSupervisor" (the built-in value when unset). No user
// is current in the program.
class TDCUserList : public TDCObjectList<TDCUser> {
public:
    explicit TDCUserList(TGRObject* boss = nullptr);

    TDCUser* FindByName(const QString& userName) const;
    TDCUser* CurrentUser() const { return m_currentUser; }
    void SetCurrentUser(TDCUser* user) { m_currentUser = user; }

    // The built-in user's encoded password as the settings give it.
    static QString SupervisorPassword();

private:
    TDCUser* m_currentUser = nullptr;
};
