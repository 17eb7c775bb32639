#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

#include <functional>

// What receivables and payables answer to the finance flows. Finance sits
// below both, so each installs its answers at start (InstalaFluxoContasReceber
// and InstalaFluxoContasPagar); a question nobody answered is refused with a
// clear message instead of being read as "no titles".
class TFinFluxoTitulos final {
public:
    TFinFluxoTitulos() = delete;

    using TSqlPorChave = std::function<TSqlComando(qint64)>;

    // The titles settled by a receipt (FINCRECDOCBAIXA key), every title column.
    static void InstalaTitulosBaixaReceber(TSqlPorChave sql);
    // The titles settled by a payment (FINCPAGDOCBAIXA key), every title column.
    static void InstalaTitulosBaixaPagar(TSqlPorChave sql);

    static TSqlComando SqlTitulosBaixaReceber(qint64 baixa);
    static TSqlComando SqlTitulosBaixaPagar(qint64 baixa);

    // Open titles per appropriation and date for the cash flow by appropriation.
    struct TFiltroFluxo {
        QString Empresas, Contas, CentrosCusto;  // keys separated by commas; blank: all
        bool SaldoSimples = false;   // open amount without deductions and additions
        bool ExcluiCobranca = false; // titles in discount or pledge left out
        int Plano = 0;               // alternative plan; 0: the appropriations' own groups
        bool APartirDeHoje = false;  // due today or later only
        bool AnteriorAHoje = false;  // overdue only
        bool PorMes = false;
        QDate DataIni, DataFim;
    };
    using TSqlFluxo = std::function<TSqlComando(const TFiltroFluxo&)>;
    static void InstalaFluxoApropriacaoReceber(TSqlFluxo sql);
    static void InstalaFluxoApropriacaoPagar(TSqlFluxo sql);
    static TSqlComando SqlFluxoApropriacaoReceber(const TFiltroFluxo& filtro);
    static TSqlComando SqlFluxoApropriacaoPagar(const TFiltroFluxo& filtro);
};
