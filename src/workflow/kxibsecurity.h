#pragma once

#include <QString>
#include <QStringList>

class TKxConnection;

// Database logins of a Firebird server, kept through SQL user management on a
// connection of a user allowed to manage them (SYSDBA). The name must be a
// plain identifier; the password goes in as a quoted literal (user DDL takes
// no parameters), so quotes inside it are doubled.
class TKxIBSecurity final {
public:
    explicit TKxIBSecurity(TKxConnection* connection = nullptr);

    TKxConnection* Connection() const { return m_connection; }
    void SetConnection(TKxConnection* connection) { m_connection = connection; }

    QString UserName;
    QString Password;
    QString FirstName;
    QString MiddleName;
    QString LastName;
    QStringList UserList;

    void AddUser();
    void ModifyUser();
    // Fills UserList (emptied first) with the names of the server's users.
    void ListUsers();
    void DeleteUser();

    // The statement AddUser/ModifyUser run, for checking; raises for a name
    // that is not a plain identifier.
    QString UserStatement(const QString& verb) const;

private:
    TKxConnection* m_connection;
};
