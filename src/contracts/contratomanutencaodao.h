#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// The optional filters of a contract billing run; 0 leaves one out.
struct TFiltroFaturamento {
    qint64 pk_GrupoProd = 0;
    qint64 pk_contratoTipo = 0;
    qint64 fk_periodocobranca = 0;
};

// The queries and numbering of the contract engine.
class TContratoManutencaoDAO final {
public:
    TContratoManutencaoDAO() = delete;

    // The next value of the company's contract-order generator
    // ("NEXTPEDIDOCONTRATO" + company) as six digits; takes no commit.
    static QString ProximoNumero(int empresa);
    // The active adjustment rows dated in the month of the company's
    // contracts, newest first: PK_CONTRATO, NUMEROCONTRATO, FK_CLIFOR, NOME,
    // PK_CONTRATOITEMREAJUSTE, DATAREAJUSTE, ATIVO.
    static TSqlComando GetSQLReajustesMes(int empresa, const QDate& primeiroDia, const QDate& ultimoDia);
    // DESCONTOMAXIMO of the product in the price table.
    static TSqlComando GetSQLTabelaPreco(int tabela, const QString& produto);

    // The contract search of the session company: client, client in use,
    // number, key, dates, status and the newest status change, by client
    // name. Cliente 0 and an empty Registro leave their filter out; the
    // licence number travels as a parameter and the statuses as integers.
    static TSqlComando GetSQLConsulta(qint64 cliente, const QString& registro, const QVector<int>& status);
    static TSqlComando GetSQLContratosCliente(qint64 empresa, qint64 cliente);
    static TSqlComando GetSQLModalidadeServico();
    // The goods of the company's released contract of that number.
    static TSqlComando GetSQLItensRemessa(qint64 empresa, const QString& numero);
    static TSqlComando GetSQLItensRemessaProdutos(qint64 empresa, const QString& numero, const QStringList& produtos);
    static TSqlComando GetSQLLotesProduto(const QString& produto);

    // --- contract billing
    // The table the contracts chosen one by one travel through (rows of the
    // transaction only).
    static const QString TabelaSelecao;
    // The company's contracts holding an item billable on the date, one row
    // per client and contract: PK_CLIFOR, NOME, PK_CONTRATO, NUMEROCONTRATO, FATURAR.
    static TSqlComando GetSQLClientesFaturar(int empresa, const QDate& data, const TFiltroFaturamento& filtro);
    // The same contracts for the billing run: PK_CLIFOR, NOME, PK_CONTRATO,
    // FK_CONTRATOTIPO, NUMEROCONTRATO, GERANOTACONTRATO, by client. Selecionados:
    // only those of the selection table; the letters bound the client's initial.
    static TSqlComando GetSQLContratosFaturar(int empresa, const QDate& data, const TFiltroFaturamento& filtro,
                                              bool selecionados, const QString& letraInicial,
                                              const QString& letraFinal);
    // The client's unbilled extra expenses of the session company up to the date.
    static TSqlComando GetSQLDespesasExtras(qint64 cliente, const QDate& data);
    // The first payment term of special kind 5 (custom instalments); 0 when none.
    static qint64 GetCondPagtoEspecial();
    // The first payment term whose description holds "VISTA"; 0 when none.
    static qint64 GetCondPagtoVista();

    // --- index adjustment run (contratomanutencaodaoreajuste.cpp)
    // The company's contracts that can be adjusted on the date: pk_clifor,
    // nome, pk_Contrato, numeroContrato; the billing period 0 leaves its filter out.
    static TSqlComando GetSQLContratosReajuste(int empresa, const QDate& data, int periodoCobranca);
    // The contracts to run: the same, but only finished and cancelled ones
    // are left out; `chaves` empty means the period filter instead of a list.
    static TSqlComando GetSQLContratosProcessar(int empresa, const QDate& data, int periodoCobranca, bool todos,
                                                const QStringList& chaves);
    // The contracts with an active item adjustment dated in the month:
    // fk_clifor, nome, pk_contrato, numeroContrato.
    static TSqlComando GetSQLContratosReajustados(int empresa, const QDate& primeiroDia, const QDate& ultimoDia);
};
