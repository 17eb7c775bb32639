#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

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
