/*
 * Holds one Firebird transaction handle on a database attachment, and a nonzero handle means the
 * transaction is active. Start opens it from a parameter block, refusing a second transaction or a
 * detached database. Commit and Rollback end it and zero the handle, and the destructor rolls back
 * any transaction still open.
 */
#include "fbtransaction.h"

#include "fbdatabase.h"

TFbTransaction::TFbTransaction(TFbDatabase& database)
    : m_database(database)
{
}

TFbTransaction::~TFbTransaction()
{
    if (m_handle) {
        ISC_STATUS_ARRAY status;
        // A failure means the attachment is gone, and the server undoes the work itself.
        isc_rollback_transaction(status, &m_handle);
        m_handle = 0;
    }
}

void TFbTransaction::Start(bool readOnly)
{
    if (m_handle)
        throw EKxError(QStringLiteral("Já existe uma transação ativa."));
    if (!m_database.IsAttached())
        throw EKxError(QStringLiteral("Banco de dados não conectado."));
    // Read committed with record versions reads the latest committed rows without waiting on
    // uncommitted writers; wait blocks on lock conflicts instead.
    const char tpb[] = {
        isc_tpb_version3,
        char(readOnly ? isc_tpb_read : isc_tpb_write),
        isc_tpb_read_committed,
        isc_tpb_rec_version,
        isc_tpb_wait,
    };
    ISC_STATUS_ARRAY status;
    if (isc_start_transaction(status, &m_handle, 1, m_database.Handle(), int(sizeof tpb), tpb)) {
        m_handle = 0;
        FbRaise(status, QStringLiteral("Erro ao iniciar a transação."));
    }
}

void TFbTransaction::Commit()
{
    if (!m_handle)
        throw EKxError(QStringLiteral("Nenhuma transação ativa para confirmar."));
    ISC_STATUS_ARRAY status;
    // On failure the transaction stays open, and the destructor rolls it back.
    if (isc_commit_transaction(status, &m_handle))
        FbRaise(status, QStringLiteral("Erro ao confirmar a transação."));
    m_handle = 0;
}

void TFbTransaction::Rollback()
{
    // With no active transaction, rollback does nothing, unlike Commit, which throws.
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY status;
    if (isc_rollback_transaction(status, &m_handle))
        FbRaise(status, QStringLiteral("Erro ao desfazer a transação."));
    m_handle = 0;
}
