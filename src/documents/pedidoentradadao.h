#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

class TKxDataSet;

// The statements of purchase-order lists, look-ups and processes: class
// functions without state. Every value reaches the SQL bound; lists of keys
// and status codes are integers before they reach the text. Purchase orders
// are documents of type "1"; they are receivable in statuses 3 and 5.
class TPedidoEntradaDAO final {
public:
    TPedidoEntradaDAO() = delete;

    // What a screen may add to the search: statuses, integers only.
    struct TFiltroPesquisa {
        QVector<int> Status;
    };
    // The purchase orders of the session company.
    static TSqlComando SqlPesquisa(const TFiltroPesquisa& filtro = {});
    static TSqlComando SqlStatus();
    // Opened; owned by the caller.
    static std::unique_ptr<TKxDataSet> ListaStatus();
    // The incoming notes holding items received from the order's items.
    static TSqlComando SqlNotasDoPedido(qint64 pedido);
    // The next value of the company's generator NEXTPEDIDOENTRADA<company>, "000000".
    static QString ProximoNumero(int empresa);
    static TSqlComando SqlItensAFaturar(qint64 pedido);
    // The condition on the receivable statuses, for the alias pe.
    static QString SqlStatusAtendiveis();
    static TSqlComando SqlItensProgramados(qint64 pedido, const QDate& data);
    static TSqlComando SqlProgramacoesAbertas(qint64 pedido, const QDate& data);
    static TSqlComando SqlFornecedoresPedidosAbertos(int empresa, const QDate& data);
    // The purchase order of the company holding the number; 0 when none.
    static qint64 PedidoPorNumero(const QString& numero, int empresa);
    static TSqlComando SqlPedidosProgramados(int empresa, const QVector<qint64>& fornecedores, const QDate& data,
                                             qint64 pedido);
    static TSqlComando SqlPedidosAtendiveis(int empresa, const QVector<qint64>& fornecedores, const QDate& data,
                                            qint64 pedido);
    // The purchase-request schedule rows the order's schedule rows serve,
    // with what each link took as qtdFat.
    static TSqlComando SqlProgramacoesSC(qint64 pedido);
    // The quotation items the order's items came from, with what each order
    // item's schedule took of the award as qtdFat.
    static TSqlComando SqlItensCotacao(qint64 pedido);
    static TSqlComando SqlRateioCC(int rateio);
    static TSqlComando SqlPedidosALiberar(int empresa, const QVector<qint64>& fornecedores);
    // One row per product of the stock place: open purchases, minimum stock,
    // the latest balance and a suggestion column to fill.
    static TSqlComando SqlSugestaoCompra(int empresa, int localEstoque);
    static TSqlComando SqlPedidoPorNumero(const QString& numero, int empresa);
    static TSqlComando SqlItensDoPedido(qint64 pedido);
    static TSqlComando SqlProgramacoesDoPedido(qint64 pedido);
    static TSqlComando SqlSolicitacoesDoPedido(qint64 pedido);
    // The order's items for the delivery replanning, the key again as fk_ItemPedidoNota.
    static TSqlComando SqlItensReprogramacao(qint64 pedido);
    // Every column of the open schedule rows (FINALIZADO '0' or null) of the order's items.
    static TSqlComando SqlProgramacoesAbertas(qint64 pedido);
    static TSqlComando SqlCotacao(qint64 cotacao);
    // The purchase order with the supplier's reference; 0 when none.
    static qint64 PedidoPorSeuPedido(const QString& seuPedido);
};
