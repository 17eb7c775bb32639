#pragma once

#include "sqlcomando.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>

#include <memory>

class TKxDataSet;

// The statements of the NF-e road. Every value from outside is a bound
// parameter; the company is always the session company.
class TNfeSpedDao final {
public:
    TNfeSpedDao() = delete;

    // One row: the note with its client, commercial address, series, company and operation.
    static TSqlComando SqlNota(qint64 pkNota);
    // The items that have their tax row, product, classification, formula and
    // a rate of the formula's ICMS class for the recipient's state, by numeroitem.
    static TSqlComando SqlItens(qint64 pkNota);
    // Every item of the note with what the items view needs of it, so a
    // missing item can be named with its cause.
    static TSqlComando SqlItensCompletos(qint64 pkNota);
    static TSqlComando SqlTotais(qint64 pkNota);
    static TSqlComando SqlTransporte(qint64 pkNota);
    static TSqlComando SqlNotasEnvio(qint64 pkNota, int filtroCliente, const QDate& de, const QDate& ate,
                                     int destinatario);
    static TSqlComando SqlNotasRetorno(qint64 pkNota);
    static TSqlComando SqlNotasAutorizadas(qint64 pkNota, int destinatario, const QDate& de, const QDate& ate);
    static TSqlComando SqlMensagens(qint64 pkNota);
    static TSqlComando SqlNaturezas(qint64 pkNota);
    static TSqlComando SqlEndereco(qint64 pkEndereco);
    static TSqlComando SqlNotasComId(const QDate& de, const QDate& ate);
    static TSqlComando SqlIeSubstituto(int empresa, const QString& uf);
    static TSqlComando SqlCartasCorrecao(qint64 pkNota);
    static TSqlComando SqlFaturamentoAno(int ano);
    static TSqlComando SqlAliquotaCreditoSN(qint64 pkItem);
    static TSqlComando SqlAliquotaClasseIcms(qint64 pkItem, const QString& uf);
    static TSqlComando SqlPedidoDoItem(qint64 pkItem);
    static TSqlComando SqlCodigoFci(const QString& produto);
    static TSqlComando SqlProdutoHistoricoContrato(qint64 pkItem);
    static TSqlComando SqlProdutoHistoricoPedido(qint64 pkItem);
    static TSqlComando SqlImpostosRetidos(qint64 pkNota);
    static TSqlComando SqlItemNotaDestino(qint64 pkItem);
    static TSqlComando SqlLoteDoItem(qint64 pkItem, qint64 pkNota);
    // The titles of the note: receivables of an outgoing note, payables of an
    // own-emission incoming note; VENCIMENTO and VALOR, in key order.
    static TSqlComando SqlTitulos(qint64 pkNota, bool entrada);
    // The access key stored for the note, so a rebuilt note keeps its code.
    static TSqlComando SqlChaveArmazenada(qint64 pkNota);

    // Financial total of the session company's notes billed (status 2 or 3)
    // with an exit date in the current year; 0 when none.
    static TKxDecimal FaturamentoAno();
    // Credit rate of the item's formula, else the rate of its ICMS class in the state; 0 when none.
    static TKxDecimal AliquotaCreditoSN(qint64 pkItem, const QString& uf);
    // The client's order number and the order item number behind the note item.
    static void PedidoDoItem(qint64 pkItem, QString* seuPedido, QString* numeroItem);
    static QString CodigoFci(const QString& produto);
    // Not open; the caller keeps it.
    static std::unique_ptr<TKxDataSet> DadosEmail(qint64 pkNota);
    static QString ProdutoHistorico(qint64 pkItem);
    static TKxDecimal ImpostosRetidos(qint64 pkNota);
    static qint64 ItemNotaDestino(qint64 pkItem);
    // "Lote: " + the batch number, or `texto` unchanged when none.
    static QString LoteDoItem(qint64 pkItem, qint64 pkNota, const QString& texto);

    static int EmpresaSessao();
};
