/*
 * Creates, alters, drops and lists Firebird users. It builds user-management SQL from the object's
 * public fields and runs it on the given connection. UserStatement builds the CREATE or ALTER
 * text, using Literal to quote values. Run executes any statement in a transaction and collects
 * first-column values when asked.
 */
#include "kxibsecurity.h"

#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"

namespace kxibsecurity {

QString Literal(const QString& value)
{
    // Each quote is doubled inside the surrounding quotes: O'Neil becomes 'O''Neil'.
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

}  // namespace kxibsecurity

TKxIBSecurity::TKxIBSecurity(TKxConnection* connection) : m_connection(connection) {}

QString TKxIBSecurity::UserStatement(const QString& verb) const
{
    using kxibsecurity::Literal;
    if (!FbIsIdentifier(UserName))
        throw EKxError(QStringLiteral("-O login \"%1\" não pode ser usuário do banco de dados.").arg(UserName));
    // The name goes in unquoted, which is why it must pass the identifier check first.
    QString sql = verb + QStringLiteral(" USER ") + UserName;
    // Empty fields are left out of the statement. For example, name JOAO with password a'b and
    // nothing else gives CREATE USER JOAO PASSWORD 'a''b'.
    if (!Password.isEmpty())
        sql += QStringLiteral(" PASSWORD ") + Literal(Password);
    if (!FirstName.isEmpty())
        sql += QStringLiteral(" FIRSTNAME ") + Literal(FirstName);
    if (!MiddleName.isEmpty())
        sql += QStringLiteral(" MIDDLENAME ") + Literal(MiddleName);
    if (!LastName.isEmpty())
        sql += QStringLiteral(" LASTNAME ") + Literal(LastName);
    return sql;
}

namespace kxibsecurity {

void Run(TKxConnection* connection, const QString& sql, QStringList* names)
{
    // A connection is required here; no default connection is looked up.
    if (!connection)
        throw EKxError(QStringLiteral("Serviço de segurança sem conexão."));
    connection->RunInTransaction([&](TFbTransaction& tx) {
        TFbStatement st(connection->Database(), tx);
        st.Prepare(sql);
        st.Execute();
        // Only the listing passes a list; each row's first column is trimmed before it is added.
        if (names)
            while (st.Fetch())
                names->append(st.Value(0).toString().trimmed());
    });
}

}  // namespace kxibsecurity

void TKxIBSecurity::AddUser()
{
    kxibsecurity::Run(m_connection, UserStatement(QStringLiteral("CREATE")), nullptr);
}

void TKxIBSecurity::ModifyUser()
{
    kxibsecurity::Run(m_connection, UserStatement(QStringLiteral("ALTER")), nullptr);
}

void TKxIBSecurity::DeleteUser()
{
    // DROP also takes the name unquoted, and this path does not go through UserStatement, so the
    // check is repeated here.
    if (!FbIsIdentifier(UserName))
        throw EKxError(QStringLiteral("-O login \"%1\" não pode ser usuário do banco de dados.").arg(UserName));
    kxibsecurity::Run(m_connection, QStringLiteral("DROP USER ") + UserName, nullptr);
}

void TKxIBSecurity::ListUsers()
{
    UserList.clear();
    kxibsecurity::Run(m_connection, QStringLiteral("SELECT SEC$USER_NAME FROM SEC$USERS"), &UserList);
}
