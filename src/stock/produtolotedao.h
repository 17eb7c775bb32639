#pragma once

#include "sqlcomando.h"

#include <QString>

// The statements over product lots, lot groups and their registrations that
// the order release, the item lot registry, contracts, service calls,
// production orders and the lot screens run. Every value is bound.
class TProdutoLoteDAO final {
public:
    TProdutoLoteDAO() = delete;

    // Whether the product's group keeps its registrations (serial numbers)
    // in lot groups, so that its items must carry one.
    static bool GrupoDoProdutoTemGrupoLote(const QString& produto);

    // Every product lot: Codigo, "cod Produto", "Descrição"; by lot key.
    static TSqlComando SQLListaLotes();
    // The registrations tied to a note item (plr.*, PK_ITEMNOTAPRODLOTEREGISTRO)
    // or to an order item (plr.*, PK_ITEMPEDIDOPRODLOTEREGISTRO) of a client's header.
    static TSqlComando SQLRegistrosItemNota(qint64 itemNota, qint64 cliFor, qint64 pedidoNota);
    static TSqlComando SQLRegistrosItemPedido(qint64 itemPedido, qint64 cliFor, qint64 pedidoNota);
    // The same for lot-group registrations; an order item's only while in use (2).
    static TSqlComando SQLGrupoRegistrosItemNota(qint64 itemNota, qint64 cliFor, qint64 pedidoNota);
    static TSqlComando SQLGrupoRegistrosItemPedido(qint64 itemPedido, qint64 cliFor, qint64 pedidoNota);
    // The lot groups of a product group with their registrations of a status,
    // by registration and entry date. With the company's ExibirRegistroVendedor
    // on, only the logged user's registrations (as their seller) or those of
    // the user's cells.
    static TSqlComando SQLRegistrosGrupoLote(qint64 grupoProd, int status);
    static TSqlComando SQLRegistrosGrupoLote(qint64 grupoProd, int status, bool restringeVendedor, qint64 cooperador);
    // The product lots of a product with their registrations of a status.
    static TSqlComando SQLRegistrosProdutoLote(const QString& produto, int status);
    // The registrations of a product tied to a contract item of a client's contract.
    static TSqlComando SQLRegistrosContratoItem(const QString& produto, qint64 cliFor, qint64 contratoItem);
    // The registration of a product and lot whose number, in upper case, is registro.
    static TSqlComando SQLRegistroProduto(const QString& produto, qint64 produtoLote, const QString& registro);
    // SITUACAO and LOCALENTREGA (address, complement and district of the
    // delivery address, blanks between them, empty parts kept empty).
    static TSqlComando SQLLocalEntregaCliFor(const QString& cliFor);
    // The highest number (FK_DESTINOPEDIDONOTA) of the sales orders made from
    // a service call whose status is not 7.
    static TSqlComando SQLUltimoPedidoChamado(qint64 chamado);
    // The order item a lot-group registration went with, and its product.
    static TSqlComando SQLPedidoRegistroGrupoLote(qint64 grupoLoteRegistro);
    // Other product-lot registrations with the same number.
    static TSqlComando SQLRegistroDuplicado(const QString& registro, qint64 chave);
    // The registration numbers (REGISTRO) tied to a client's order items of a
    // product, by the family RegistroPorGrupo chooses.
    static TSqlComando SQLRegistrosPedidoProduto(const QString& produto, qint64 cliFor, qint64 pedidoNota);
    static TSqlComando SQLRegistrosPedidoProduto(const QString& produto, qint64 cliFor, qint64 pedidoNota,
                                                 bool porGrupo);
    static TSqlComando SQLGruposLoteGrupoProd(qint64 grupoProd);
    static TSqlComando SQLItemPedidoGrupoRegistro(qint64 itemPedido, qint64 grupoLoteRegistro);
    static TSqlComando SQLItemNotaGrupoRegistro(qint64 itemNota, qint64 grupoLoteRegistro);
    static TSqlComando SQLValidaGarantiaTipoOs(qint64 tipoOs);
};
