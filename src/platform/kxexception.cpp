#include "kxexception.h"

#include <ibase.h>
#include <iberror.h>

#include <initializer_list>

EKxError::EKxError(const QString& message)
{
    SetMessage(message);
}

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

bool HasAnyGdsCode(const EKxDatabaseError& error, std::initializer_list<ISC_STATUS> codes)
{
    for (ISC_STATUS code : codes) {
        if (error.HasGdsCode(code))
            return true;
    }
    return false;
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
    return KxExceptionDetail::HasAnyGdsCode(*this, {isc_io_error, isc_network_error, isc_net_connect_err,
                                 isc_net_connect_listen_err, isc_net_read_err, isc_net_write_err,
                                 isc_conn_lost, isc_lost_db_connection, isc_login, isc_psw_attach,
                                 isc_bad_db_format, isc_bad_db_handle, isc_unavailable,
                                 isc_lock_timeout, isc_shutdown, isc_shutinprog, isc_att_shutdown,
                                 isc_sys_request});
}
