#pragma once

#include "kxconnection.h"
#include "kxvalues.h"
#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The bank-account movements as the cash-flow reports read them: the balance
// of accounts just before a date, the movements that may enter the profit
// distribution, and the movements of a period summed by appropriation with the
// settlement's deductions and additions spread over the split. Dates travel
// bound; key lists are checked to be keys before they reach an IN list.
class TMovCtaDAO final {
public:
    TMovCtaDAO() = delete;

    // Sum over the accounts (keys separated by commas) of each one's latest
    // saved balance dated strictly before `data`, of the reconciled balances
    // or of the others; an account without one adds 0, an empty list gives 0.
    static TKxDecimal SaldoContas(const QString& contas, bool conciliado, const QDate& data);
    // The one-account query SaldoContas runs, as the server kind reads it.
    static TSqlComando SqlSaldoConta(qint64 conta, bool conciliado, const QDate& data,
                                     TKxServerType servidor = KxConFireBiard);

    // Movements of the period, reconciled or not, with their appropriations'
    // descriptions; `tipoMovto` "D"/"C" or blank for both.
    static TSqlComando SqlMovDistribuicaoLucros(const QString& empresas, const QString& tipoMovto,
                                                const QDate& dataInicial, const QDate& dataFinal,
                                                bool somenteDistribuicao);

    struct TFiltroApropriacao {
        QString Empresas;      // keys separated by commas; blank: all
        QString Contas;        // idem
        QString CentrosCusto;  // idem
        QString TipoMovto;     // "D" payments (payable settlements), else receipts
        QDate DataInicial;
        QDate DataFinal;
        bool PorConciliacao = false;    // reconciled only, dated by reconciliation
        bool Mensal = false;            // dated on the first of the month
        bool SemTransferencias = false;
        bool ComConciliados = false;
        qint64 Plano = 0;               // alternative plan; 0: the appropriations' own groups
        bool SemDescontoCaucao = false; // titles in discount or pledge left out
        bool MarcaHoje = false;         // the date column becomes today's date + "'B"
        bool MarcaHojeC = false;        // ... + "'C"
        QDate Hoje;                     // today's date for the marks (the server's when invalid)
    };
    // Movements of the period summed by appropriation (and date), with the
    // settlement's discount, abatement, advance, other deductions, interest,
    // fine and other additions spread by each split's share of the movement.
    static TSqlComando SqlMovApropriacao(const TFiltroApropriacao& filtro, TKxServerType servidor = KxConFireBiard);
};
