#pragma once

#include "qrelfluxo.h"

class TKxDataSet;

// The printed cash flow by bank (and, in TQRelFluxo_SD, by day): one line per
// row with the amounts to pay, paid, to receive and received and a running
// balance that starts from the previous period's balances, then the period's
// sums.
class TQRelFluxo_SB : public TQRelFluxo {
public:
    TQRelFluxo_SB();
    ~TQRelFluxo_SB() override;

    // The copy of the engine's result: qRelFluxoSinteticoBanco, or
    // qRelFluxoSinteticoDiario in the daily report.
    TKxDataSet* Dados() const { return m_dados; }

protected:
    TQRelFluxo_SB(const QString& nome, const QString& titulo, const QString& tipo, bool porBanco);

private:
    void Inicia();
    void Detalhe(TRelatorioBanda& banda);
    void Resumo(TRelatorioBanda& banda);

    TKxDataSet* m_dados;
    bool m_porBanco;
    int m_linha = 0;
    double m_saldo = 0;
    double m_somas[4] = {};
};

class TQRelFluxo_SD final : public TQRelFluxo_SB {
public:
    TQRelFluxo_SD();
};
