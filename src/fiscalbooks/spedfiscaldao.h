#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements of the EFD ICMS/IPI file. Each one selects the company's
// rows of the period; every value travels as a bound parameter (":EMPRESA",
// ":DATAINI", ":DATAFIM", ":PEDIDONOTA", ...), so no text typed or read
// elsewhere ever becomes part of the SQL. Rows come in a fixed order so that
// the same data always gives the same file.
class TSpedFiscalDAO final {
public:
    TSpedFiscalDAO() = delete;

    // Any note of the company issued in the period (the generation's first check).
    static TSqlComando GetSqlExisteNota(qint64 empresa, const QDate& ini, const QDate& fim);
    static TSqlComando GetSqlEmpresa(qint64 empresa);
    // Incoming notes entered and outgoing notes issued in the period, with
    // their operation, taxes and series: the notes of block 0 and block C.
    static TSqlComando GetSqlNotas(qint64 empresa, const QDate& ini, const QDate& fim);
    // Rows of a note with an item of the pseudo CFOPs 4888 or 8888.
    static TSqlComando GetSqlItemCfopExcluido(int pedidoNota);
    // Voided number ranges of model 55 recorded in the period.
    static TSqlComando GetSqlInutilizacoes(const QDate& ini, const QDate& fim);
    static TSqlComando GetSqlParticipantes(qint64 empresa, const QDate& ini, const QDate& fim);
    // One participant by key with its default address (else its lowest).
    static TSqlComando GetSqlParticipante(int cliFor);
    static TSqlComando GetSqlLogParticipante(const QString& pk, const QDate& ini, const QDate& fim);
    static TSqlComando GetSqlUnidades();
    static TSqlComando GetSqlProdutosEstoque(qint64 empresa);
    static TSqlComando GetSqlProduto(const QString& produto);
    static TSqlComando GetSqlUnidadesConversao(qint64 empresa, const QDate& ini, const QDate& fim);
    // Messages of a note: "0450" free texts, "0460" fiscal observations and standard messages.
    static TSqlComando GetSqlMensagens(int pedidoNota, const QString& registro);
    static TSqlComando GetSqlItens(int pedidoNota);
    static TSqlComando GetSqlTitulos(int pedidoNota, bool saida);
    static TSqlComando GetSqlParcelas(int pedidoNota, bool saida);
    static TSqlComando GetSqlAutomacaoPadrao(int pedidoNota);
    static TSqlComando GetSqlTransportadora(int pedidoNota);
    static TSqlComando GetSqlSeloIpi(int pedidoNota);
    static TSqlComando GetSqlFormaTributoIpi(int pedidoNota);
    static TSqlComando GetSqlAnalitico(int pedidoNota);
    static TSqlComando GetSqlAnaliticoComplementar(int pedidoNota);
    static TSqlComando GetSqlD100(qint64 empresa, const QDate& ini, const QDate& fim);
    static TSqlComando GetSqlD190(int pedidoNota);
    static TSqlComando GetSqlE510(qint64 empresa, const QDate& ini, const QDate& fim);
    // The IPI balance carried out of the month before `data`.
    static TSqlComando GetSqlSaldoIPIAnterior(const QDate& data);
    // What the state of `uf` fixes for its ICMS (E116): ESTADO, CODRECEITAICMS, DIAVENCTOICMS.
    static TSqlComando GetSqlIcmsEstado(const QString& uf);
    // The ICMS credit the company carried out of the period that ends the
    // day before `dataInicial` (SALDOCREDORTRANSPORTAR); no row when no file
    // of that period was written.
    static TSqlComando GetSqlSaldoCredorIcmsAnterior(qint64 empresa, const QDate& dataInicial);
    // Keeps (or replaces) the credit a period's file carries out.
    static TSqlComando GetSqlGravaSaldoCredorIcms(qint64 empresa, const QDate& ini, const QDate& fim,
                                                  const QString& saldo);
    static TSqlComando GetSqlH010(qint64 empresa, const QDate& data);
    static TSqlComando GetSqlAjustesApuracao();

    // Consumer notes (model 2) of the period: per series and day, per
    // (CST, CFOP, rate) and per item, series and day.
    static TSqlComando GetSqlC300(qint64 empresa, const QDate& ini, const QDate& fim);
    static TSqlComando GetSqlC320(qint64 empresa, const QDate& ini, const QDate& fim);
    static TSqlComando GetSqlItensResumo(qint64 empresa, const QDate& ini, const QDate& fim);
    // Fiscal printers of the company with a Z reduction in the period, their
    // reductions, and what the point-of-sale coupons of a printer's day hold.
    static TSqlComando GetSqlC400(qint64 empresa, const QDate& ini, const QDate& fim);
    static TSqlComando GetSqlC405(int ecf, const QDate& ini, const QDate& fim);
    static TSqlComando GetSqlC410(int ecf, const QDate& dia);
    static TSqlComando GetSqlC420(int ecf, const QDate& dia);
    static TSqlComando GetSqlC460(int ecf, const QDate& dia);
    static TSqlComando GetSqlC470(int venda);
    static TSqlComando GetSqlC490(int ecf, const QDate& dia);
    // Items and units sold on the company's printers in the period.
    static TSqlComando GetSql0200ECF(qint64 empresa, const QDate& ini, const QDate& fim);
    static TSqlComando GetSql0190ECF(qint64 empresa, const QDate& ini, const QDate& fim);
};
