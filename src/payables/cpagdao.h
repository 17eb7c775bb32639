#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

#include <memory>

class TKxDataSet;

// The payable queries the payables screens, the cash flow, the approval of
// titles and the reports share. It only builds statements (and reads the
// situation list and the approval flags); it never changes data. Every value
// comes back bound; a condition a caller adds is a statement of its own with
// its own parameters; lists of keys are checked to be keys before they reach
// the text.
class TCPagDAO final {
public:
    TCPagDAO() = delete;

    // Suppliers by titles expected in the period (cancelled ones left out),
    // the largest first, at most `quantos` rows; the totals are negative.
    static TSqlComando SqlRankingPrevisto(int empresa, int quantos, const QDate& dataIni, const QDate& dataFim);
    // Suppliers by what was paid in the period (write-offs 9 and 10).
    static TSqlComando SqlRankingPago(int empresa, int quantos, const QDate& dataIni, const QDate& dataFim);
    // Every column of the titles one write-off settled.
    static TSqlComando SqlTitulosDaBaixa(qint64 baixa);

    // Open payables per appropriation and date (or month, with porMes) for the
    // cash flow, each title split by its apportionment rows. Companies,
    // accounts and cost centres are lists of keys separated by commas (blank:
    // all); a plan above 0 groups by that alternative plan's groups.
    static TSqlComando SqlFluxoApropriacao(const QString& empresas, const QString& contas, bool saldoSimples,
                                           bool excluiCobranca, int planoAlternativo, bool aPartirDeHoje,
                                           bool anteriorAHoje, bool porMes, const QDate& dataIni,
                                           const QDate& dataFim, const QString& centrosCusto);

    // The title search of the session company, with the caller's condition (a
    // boolean expression over CPAG, SIT and CLI whose parameters must not
    // start with "CPAG_"). A user who sees titles by cell sees only his cells'.
    static TSqlComando SqlTitulos(const TSqlComando& condicao = {});

    // Situations a payable may be in (every kind but the receivables' own).
    static TSqlComando SqlSituacoes();
    static std::unique_ptr<TKxDataSet> Situacoes();

    // The account movements of a title: those of its write-offs and those of
    // the cheques that paid them, reversed ones left out.
    static TSqlComando SqlMovimentosTitulo(qint64 titulo);

    // Pending and part-paid titles with their open balance and account. Kind
    // "V" works on the due date, any other on the expected payment date; a
    // supplier of 0 means all.
    static TSqlComando SqlTitulosPeriodo(int empresa, const QString& tipoData, const QDate& dataIni,
                                         const QDate& dataFim, qint64 fornecedor);

    // Titles of the session company waiting in one approval situation; a user
    // who sees titles by cell sees only his first cell's.
    static TSqlComando SqlTitulosAprovacao(int situacao);

    // The session company's finance preference asks for that approval of new titles.
    static bool AprovaAlcada();
    static bool AprovaFiscal();
    static bool AprovaControladoria();
};
