#pragma once

#include <ibase.h>

class TFbDatabase;

// A transaction on one attachment: read committed, record version, wait
// (read-only when asked, for the short transactions of plain reads).
// The destructor rolls back whatever was not committed.
class TFbTransaction {
public:
    explicit TFbTransaction(TFbDatabase& database);
    ~TFbTransaction();
    TFbTransaction(const TFbTransaction&) = delete;
    TFbTransaction& operator=(const TFbTransaction&) = delete;

    void Start(bool readOnly = false);
    void Commit();
    void Rollback();
    bool IsActive() const { return m_handle != 0; }

    TFbDatabase& Database() { return m_database; }
    isc_tr_handle* Handle() { return &m_handle; }

private:
    TFbDatabase& m_database;
    isc_tr_handle m_handle = 0;
};
