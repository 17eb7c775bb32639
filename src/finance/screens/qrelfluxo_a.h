#pragma once

#include "qrelfluxo.h"

class TKxDataSet;

// The printed analytic cash flow: one line per document or movement grouped
// by date, the day's sums, delinquency and totals, the general totals and the
// summary from the opening to the final balance.
class TQRelFluxo_A final : public TQRelFluxo {
public:
    TQRelFluxo_A();
    ~TQRelFluxo_A() override;

    // The copy of the engine's analytic result the report prints.
    TKxDataSet* qRelFluxoAnalitico;
    // Payables and receivables dated before it print in grey; the server's
    // date when not set.
    QDate DataServidor;

private:
    void Inicia();
    void Detalhe(TRelatorioBanda& banda);
    void TotalizaDia(TRelatorioBanda& banda);
    void Resumo(TRelatorioBanda& banda);

    enum { Pago, Recebido, Pagar, Receber, Colunas };
    double m_dia[Colunas] = {};
    double m_inadDia[Colunas] = {};
    double m_geral[Colunas] = {};
    double m_inadGeral[Colunas] = {};
    double m_receberAberto = 0;
    double m_recebidos = 0;
    double m_pagarAberto = 0;
    double m_receitasFixas = 0;
    double m_despesasFixas = 0;
    double m_inadimplencia = 0;
    QDate m_hoje;
};
