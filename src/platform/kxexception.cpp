/*
 * Exceptions that carry a message as both UTF-16 and UTF-8, plus a database error that also keeps
 * the server's text, its status codes, the SQL code and the SQL state. Predicates test those codes
 * for classes of failure. UserTextOf turns known codes into text for the user; it checks the
 * classes in a fixed order, and the first match wins. ComposeMessage joins that text, or the
 * server text, to a caller's context.
 */
#include "kxexception.h"

#include <QRegularExpression>

#include <ibase.h>
#include <iberror.h>

#include <initializer_list>

EKxError::EKxError(const QString& message)
{
    SetMessage(message);
}

// The UTF-8 copy is refreshed along with each message, so any change to the message must go
// through here.
void EKxError::SetMessage(const QString& message)
{
    m_message = message;
    m_utf8 = message.toUtf8();
}

EKxDatabaseError::EKxDatabaseError(const QString& message, const QString& serverMessage,
                                   const QVector<qint64>& gdsCodes, int sqlCode,
                                   const QString& sqlState)
    : EKxError(message)
    , m_serverMessage(serverMessage)
    , m_gdsCodes(gdsCodes)
    , m_sqlCode(sqlCode)
    , m_sqlState(sqlState)
{
}

namespace KxExceptionDetail {

// True if any listed code appears in the error's codes; an empty list gives false.
bool HasAnyGdsCode(const QVector<qint64>& gdsCodes, std::initializer_list<ISC_STATUS> codes)
{
    for (ISC_STATUS code : codes) {
        if (gdsCodes.contains(code))
            return true;
    }
    return false;
}

bool HasAnyGdsCode(const EKxDatabaseError& error, std::initializer_list<ISC_STATUS> codes)
{
    return HasAnyGdsCode(error.GdsCodes(), codes);
}

// The key the server names in a constraint failure, as it writes it
// ("CNPJ" = '123'); empty when it names none.
QString KeyValueOf(const QString& serverMessage)
{
    // MultilineOption lets ^ and $ match at each line of the server text. No matching line gives
    // an empty capture, and so an empty result. A line Problematic key value is ("CNPJ" = '123')
    // yields "CNPJ" = '123'.
    static const QRegularExpression keyValue(QStringLiteral("^Problematic key value is \\((.*)\\)\\s*$"),
                                             QRegularExpression::MultilineOption);
    return keyValue.match(serverMessage).captured(1).trimmed();
}

struct TUserText {
    QString Text;
    bool AfterContext = false;  // the context names the database that could not be opened
};

// Returns empty Text when no case applies, which leaves callers with the server text. AfterContext
// is set only in the cases about opening or reaching the database.
TUserText UserTextOf(const QVector<qint64>& codes, const QString& serverMessage)
{
    // A wait that ended on another transaction's change or lock: the whole
    // operation was undone and may simply be repeated. A table in use by
    // others during a change of the schema is no record conflict.
    if (HasAnyGdsCode(codes, {isc_update_conflict, isc_deadlock, isc_lock_conflict, isc_concurrent_transaction}) &&
        !codes.contains(isc_no_meta_update))
        return {QStringLiteral("Outro usuário alterou este registro ao mesmo tempo; a operação não foi feita. "
                               "Tente novamente.")};
    // A foreign-key failure whose target is missing is worded as a write with an unknown code; any
    // other foreign-key failure is worded as deleting a record that others refer to.
    if (codes.contains(isc_foreign_key)) {
        if (codes.contains(isc_foreign_key_target_doesnt_exist)) {
            const QString key = KeyValueOf(serverMessage);
            return {QStringLiteral("O código informado não existe no cadastro a que se refere%1; os dados não foram "
                                   "gravados. Confira o código e grave novamente.")
                        .arg(key.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(key))};
        }
        return {QStringLiteral("Este registro está em uso por outros cadastros e não pode ser excluído.")};
    }
    if (HasAnyGdsCode(codes, {isc_unique_key_violation, isc_no_dup})) {
        const QString key = KeyValueOf(serverMessage);
        return {QStringLiteral("Já existe um registro com este valor, que não pode se repetir%1; os dados não foram "
                               "gravados. Altere o valor e grave novamente.")
                    .arg(key.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(key))};
    }
    if (codes.contains(isc_already_opened))
        return {QStringLiteral("O arquivo do banco de dados está aberto por outro programa (outra cópia do sistema "
                               "usando o arquivo sem o servidor). Feche o outro programa, ou configure o servidor "
                               "de banco de dados, e tente novamente."),
                true};
    if (HasAnyGdsCode(codes, {isc_net_connect_err, isc_net_connect_listen_err}))
        return {QStringLiteral("O servidor de banco de dados não respondeu. Verifique se ele está ligado e se a "
                               "rede está funcionando, e tente novamente."),
                true};
    if (HasAnyGdsCode(codes, {isc_shutdown, isc_shutinprog}))
        return {QStringLiteral("O banco de dados está fechado para manutenção. Aguarde o fim da manutenção e entre "
                               "no sistema novamente."),
                true};
    // Both codes are needed, so an I/O error without the open error falls through to the later
    // checks or to empty text.
    if (codes.contains(isc_io_error) && codes.contains(isc_io_open_err))
        return {QStringLiteral("O arquivo do banco de dados não foi encontrado ou não pôde ser aberto. Confira o "
                               "caminho configurado e as permissões da pasta."),
                true};
    if (HasAnyGdsCode(codes, {isc_att_shutdown, isc_conn_lost, isc_lost_db_connection, isc_network_error,
                              isc_net_read_err, isc_net_write_err}))
        return {QStringLiteral("A conexão com o banco de dados foi perdida; a operação não foi feita. Verifique a "
                               "rede e o servidor e entre no sistema novamente.")};
    return {};
}

} // namespace KxExceptionDetail


bool EKxDatabaseError::IsForeignKeyViolation() const
{
    return HasGdsCode(isc_foreign_key);
}

bool EKxDatabaseError::IsUniqueViolation() const
{
    return KxExceptionDetail::HasAnyGdsCode(*this, {isc_unique_key_violation, isc_no_dup});
}

bool EKxDatabaseError::IsUpdateConflict() const
{
    return KxExceptionDetail::HasAnyGdsCode(*this, {isc_update_conflict, isc_deadlock, isc_lock_conflict,
                                 isc_concurrent_transaction});
}

bool EKxDatabaseError::IsConnectionFailure() const
{
    // This covers more codes than UserTextOf words: isc_login, for example, counts as a connection
    // failure here but gets no user text, so ComposeMessage shows the server text.
    return KxExceptionDetail::HasAnyGdsCode(*this, {isc_io_error, isc_network_error, isc_net_connect_err,
                                 isc_net_connect_listen_err, isc_net_read_err, isc_net_write_err,
                                 isc_conn_lost, isc_lost_db_connection, isc_login, isc_psw_attach,
                                 isc_bad_db_format, isc_bad_db_handle, isc_unavailable,
                                 isc_lock_timeout, isc_shutdown, isc_shutinprog, isc_att_shutdown,
                                 isc_sys_request});
}

QString EKxDatabaseError::UserMessage() const
{
    return KxExceptionDetail::UserTextOf(m_gdsCodes, m_serverMessage).Text;
}

QString EKxDatabaseError::ComposeMessage(const QString& context, const QString& serverMessage,
                                         const QVector<qint64>& gdsCodes)
{
    const KxExceptionDetail::TUserText user = KxExceptionDetail::UserTextOf(gdsCodes, serverMessage);
    const QString detail = user.Text.isEmpty() ? serverMessage : user.Text;
    // Worded text without AfterContext replaces both the context and the server text.
    if (!user.Text.isEmpty() && !user.AfterContext)
        return user.Text;
    // For example, the context "Opening the database" with isc_shutdown gives the context, a
    // newline and the maintenance text. With no known code, the server text follows the newline
    // instead. If either side is empty, only the other is returned.
    if (context.isEmpty() || detail.isEmpty())
        return context + detail;
    return context + QLatin1Char('\n') + detail;
}
