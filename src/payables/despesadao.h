#pragma once

#include "sqlcomando.h"

#include <QDate>

// The queries of the expenses; values travel as parameters.
class TDespesaDAO final {
public:
    TDespesaDAO() = delete;

    // The expense screen's search: every expense with its status and classification.
    static QString SqlPesquisa();
    // "Nome", "Valor", "Obs", FK_CLIFOR and PK_DESPESA of the company's open
    // expenses dated within the period, both ends included.
    static TSqlComando SqlDespesasAbertas(int empresa, const QDate& de, const QDate& ate);
    // The same expenses' key, classification and value, each row locked for
    // the caller's transaction: another workstation's change makes it wait
    // and then fail, so a run never counts an expense it does not close.
    static TSqlComando SqlBloqueiaDespesasAbertas(int empresa, const QDate& de, const QDate& ate);
    // The split rows of the same expenses.
    static TSqlComando SqlRateioDespesasAbertas(int empresa, const QDate& de, const QDate& ate);
};
