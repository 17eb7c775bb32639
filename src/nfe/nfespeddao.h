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
    static TSqlComando SqlNota(int pkNota);
    // The items that have their tax row, product, classification, formula and
    // a rate of the formula's ICMS class for the recipient's state, by numeroitem.
    static TSqlComando SqlItens(int pkNota);
    // Every item of the note with what the items view needs of it, so a
    // missing item can be named with its cause.
    static TSqlComando SqlItensCompletos(int pkNota);
    static TSqlComando SqlTotais(int pkNota);
    static TSqlComando SqlTransporte(int pkNota);
    static TSqlComando SqlNotasEnvio(int pkNota, int filtroCliente, const QDate& de, const QDate& ate,
                                     int destinatario);
    static TSqlComando SqlNotasRetorno(int pkNota);
    static TSqlComando SqlNotasAutorizadas(int pkNota, int destinatario, const QDate& de, const QDate& ate);
    static TSqlComando SqlMensagens(int pkNota);
    static TSqlComando SqlNaturezas(int pkNota);
    static TSqlComando SqlEndereco(int pkEndereco);
    static TSqlComando SqlNotasComId(const QDate& de, const QDate& ate);
    static TSqlComando SqlIeSubstituto(int empresa, const QString& uf);
    static TSqlComando SqlCartasCorrecao(int pkNota);
    static TSqlComando SqlFaturamentoAno(int ano);
    static TSqlComando SqlAliquotaCreditoSN(int pkItem);
    static TSqlComando SqlAliquotaClasseIcms(int pkItem, const QString& uf);
    static TSqlComando SqlPedidoDoItem(int pkItem);
    static TSqlComando SqlCodigoFci(const QString& produto);
    static TSqlComando SqlProdutoHistoricoContrato(int pkItem);
    static TSqlComando SqlProdutoHistoricoPedido(int pkItem);
    static TSqlComando SqlImpostosRetidos(int pkNota);
    static TSqlComando SqlItemNotaDestino(int pkItem);
    static TSqlComando SqlLoteDoItem(int pkItem, int pkNota);
    // The titles of the note: receivables of an outgoing note, payables of an
    // own-emission incoming note; VENCIMENTO and VALOR, in key order.
    static TSqlComando SqlTitulos(int pkNota, bool entrada);
    // The access key stored for the note, so a rebuilt note keeps its code.
    static TSqlComando SqlChaveArmazenada(int pkNota);

    // Financial total of the session company's notes billed (status 2 or 3)
    // with an exit date in the current year; 0 when none.
    static TKxDecimal FaturamentoAno();
    // Credit rate of the item's formula, else the rate of its ICMS class in the state; 0 when none.
    static TKxDecimal AliquotaCreditoSN(int pkItem, const QString& uf);
    // The client's order number and the order item number behind the note item.
    static void PedidoDoItem(int pkItem, QString* seuPedido, QString* numeroItem);
    static QString CodigoFci(const QString& produto);
    // Not open; the caller keeps it.
    static std::unique_ptr<TKxDataSet> DadosEmail(int pkNota);
    static QString ProdutoHistorico(int pkItem);
    static TKxDecimal ImpostosRetidos(int pkNota);
    static int ItemNotaDestino(int pkItem);
    // "Lote: " + the batch number, or `texto` unchanged when none.
    static QString LoteDoItem(int pkItem, int pkNota, const QString& texto);

    static int EmpresaSessao();
};
