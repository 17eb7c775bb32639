#pragma once

#include <QStringList>

#include <functional>

class EKxError;
class TKxConnection;

// Postings that write a movement and the balances the database keeps from it
// may lose a race with another workstation posting to the same account: an
// update or lock conflict after the wait, a deadlock, or a balance row that
// the other one made first. Such a posting is rolled back whole and run again
// a few times; any other failure, or a race lost too often, reaches the
// caller with nothing written.
class TFinRetry final {
public:
    TFinRetry() = delete;

    // Runs `work` and commits. Inside the caller's transaction it only runs
    // `work`: the caller owns the transaction, so the rerun is his (a failure
    // there still tells him, through PerdeuDisputa, that a rerun would do).
    static void Executa(TKxConnection* connection, const std::function<void()>& work, int tentativas = 5);

    // True when the failure is a lost race that a rerun from the start can
    // win. A unique violation counts only on the tables named (by default the
    // account balances); elsewhere it is a real refusal.
    static bool PerdeuDisputa(const EKxError& error, const QStringList& tabelasSaldo = TabelasSaldo());

    // The balance tables of the ledger.
    static QStringList TabelasSaldo();
};
