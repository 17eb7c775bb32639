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
};
