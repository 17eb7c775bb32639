#pragma once

#include <QString>

class TKxConnection;

// The running numbers a bank-file profile hands out, taken on its row.
class TSequenciaPerfil final {
public:
    TSequenciaPerfil() = delete;

    // The next remittance file number of a profile of that table (FINCNABDEF
    // or FINPAGFORDEF), added in a transaction of its own that commits at
    // once, even inside a transaction of the caller: a number handed out is
    // used up whatever the caller does afterwards. The caller must not hold
    // the profile row locked.
    static qint64 Autonoma(TKxConnection* conexao, const QString& tabela, qint64 chave);
    // Adds one inside the caller's transaction (one of its own when none is
    // open), leaving the row locked until that transaction ends: a rollback
    // gives the number back, a commit uses it up. Another workstation's
    // number taken meanwhile is waited for, never repeated.
    static qint64 NaTransacao(TKxConnection* conexao, const QString& tabela, const QString& campoChave, qint64 chave,
                              const QString& campo);
};
