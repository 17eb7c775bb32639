#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QVector>

class TNota;
class TParcelaFinanceira;
class TParcelaFinanceiraList;

// One ImpostoAcum row in memory: the service base and the PIS, COFINS and
// CSLL share of one instalment of a note, falling due on Vencto.
struct TImpostoRetidoAcum {
    int PK_ImpostoAcum = 0;
    QDate Vencto;
    TKxDecimal ValorServico;
    TKxDecimal ValorPIS;
    TKxDecimal ValorCOFINS;
    TKxDecimal ValorCSLL;
};

using TImpostoRetidoAcumArray = QVector<TImpostoRetidoAcum>;

// Sums of PIS, COFINS and CSLL with the accumulation rows they came from.
// Cleared: all four values 0 and no rows.
struct TValorImpostoRetidoServico {
    TKxDecimal ValorServico;
    TKxDecimal ValorPIS;
    TKxDecimal ValorCOFINS;
    TKxDecimal ValorCSLL;
    TImpostoRetidoAcumArray Acumulados;

    TKxDecimal TotalPcc() const { return ValorPIS + ValorCOFINS + ValorCSLL; }
};

// The PIS, COFINS and CSLL a buyer of services retains once what one supplier
// (by the root of its CNPJ) bills in a month passes the company's minimum.
// Each billed note stores its share per instalment month (ImpostoAcum); the
// note that makes a month cross the minimum retains every share of that month
// still open (ImpostoRetido) and shows the sums in its tax totals. Runs in the
// caller's transaction on the default connection and commits nothing.
class TCalcImpostosRetServicosHandle final {
public:
    TCalcImpostosRetServicosHandle() = delete;

    // The whole computation: what the note retains, in resultado, with its
    // tax totals written. An import note is left alone. A repeated run for
    // the same note first removes what an earlier run stored for it.
    static void CalculaImpostosRetidos(TNota* nota, TValorImpostoRetidoServico& resultado);
    // The note's own PCC and service base.
    static void CalculaValores(TNota* nota, TValorImpostoRetidoServico& valor);
    // Stores one ImpostoAcum row per instalment of the note (unless the
    // company dispenses with the accumulation).
    static void AcumulaImpostos(TNota* nota);
    // One entry per instalment: its due date and the value's share by the
    // instalment's percentage.
    static void DistribuiPorParcela(const TValorImpostoRetidoServico& valor, TParcelaFinanceiraList* parcelas,
                                    TImpostoRetidoAcumArray& acumulados);
    // The retention of every month the note's instalments reach, each month
    // once, then GravaRetencao.
    static void CalculaRetencoesParcelas(TNota* nota, TValorImpostoRetidoServico& resultado);
    // The retention test of the month of one due date; what the month leaves
    // open is added to resultado when it retains.
    static void CalculaParcela(const QDate& vencimento, TNota* nota, TValorImpostoRetidoServico& resultado);
    static void ImpostosAcumuladosMes(TNota* nota, TValorImpostoRetidoServico& valor, const QDate& inicio,
                                      const QDate& fim);
    static void ImpostosNaoRetidosMes(TNota* nota, TValorImpostoRetidoServico& valor, const QDate& inicio,
                                      const QDate& fim);
    // ImpostoRetido rows for resultado's entries and the note's tax totals.
    static void GravaRetencao(TNota* nota, const TValorImpostoRetidoServico& resultado);
    // Adds entries not yet in the record (by key), so no row counts twice.
    static void TotalizaImpostos(TValorImpostoRetidoServico& valor, const TImpostoRetidoAcumArray& acumulados);
    static void AdicionaImposto(TValorImpostoRetidoServico& valor, const TImpostoRetidoAcum& acumulado);
    static void PeriodoMes(const QDate& data, QDate& inicio, QDate& fim);
    // The client or supplier retains PCC on goods too; no configuration row: no.
    static bool ReterPccProd(int cliente);
    static void LimpaValores(TValorImpostoRetidoServico& valor);
};
