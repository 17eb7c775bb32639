#pragma once

#include "sqlcomando.h"

#include "kxconnection.h"
#include "kxvalues.h"

#include <QDate>
#include <QList>
#include <QString>

// The product area's statements: last purchases and sales, rankings, the
// per-product sub-table lists, the search list and the export. Built for the
// server of the default connection; where Oracle needs a form of its own (a
// row limit over an ordered list) the text is written apart. Product keys,
// dates and other values travel as parameters; the integers pasted into a text
// (limits, preference keys) are the C++ integers the caller passed.
class TProdutoDAO final {
public:
    TProdutoDAO() = delete;

    // Status condition of the product search.
    enum TStatusPesquisa { spTodos = 0, spAtivos = 1, spInativos = 2 };
    // Document kinds of the last sales (0 = all four).
    enum TTipoVenda { tvTodos = 0, tvPedido = 2, tvNotaSaida = 4, tvOrcamento = 5, tvSat = 9 };

    // Incoming-note items of the product: cliente 0 = every supplier; the
    // entry-date condition only when both dates are given; limite 1 takes the
    // latest note by key (Firebird), more rows are ordered by entry date.
    static TSqlComando SqlUltimasCompras(const QString& produto, int empresa, int cliente, const QDate& de,
                                         const QDate& ate, int limite);
    // Orders, quotations, outgoing notes and SAT coupons with the product (an
    // empty product: every product). Missing dates are the month up to the
    // server's date; todasAsDatas lists every date instead. The client filter
    // does not apply to the SAT coupons.
    static TSqlComando SqlUltimasVendas(const QString& produto, int empresa, int cliente, const QDate& de,
                                        const QDate& ate, int tipo, bool todasAsDatas = false);
    // Best-selling products by value, optionally only those carrying a filter.
    static TSqlComando SqlCurvaABCFiltro(int empresa, int topN, int filtro, const QDate& de, const QDate& ate,
                                         bool porFiltro);
    // Best-selling products of sales that are not returns, by value or quantity.
    static TSqlComando SqlCurvaABC(int empresa, int topN, const QDate& de, const QDate& ate, bool porQuantidade);
    // Unit price of the last purchase of the product; 0 when none.
    static TKxDecimal GetUltimoPrecoCompra(const QString& produto, int empresa);
    static TSqlComando SqlEstoqueMinimoEmpresa(const QString& produto);
    // The active products kept at a stock place (one of the places, when
    // given; of the group, when above 0), with their group, minimum stock,
    // purchase lot and purchase unit.
    static TSqlComando SqlEstoqueMinimo(const QList<int>& locais, int grupo);
    static TSqlComando SqlCodigosAlternativos(const QString& produto);
    static TSqlComando SqlArvoreProduto(const QString& produto);
    static TSqlComando SqlPermiteValorZero(const QString& produto);
    static TSqlComando SqlCodigoProdutoCliente(int cliente, const QString& produto);
    // Oracle only: the ten latest sales of the product from the old order
    // tables, parameter :PK_PRODUTO.
    static QString SqlUltimasVendasOracle();
    static QString SqlSeloControleIPI();
    static QString SqlFormaTributacaoIPI();
    // Oracle only: the thirty latest price changes of the product, parameter :PK_PRODUTO.
    static QString SqlLogPrecosOracle();
    // Products with each of their fiscal classifications; empty limits are open.
    static TSqlComando SqlExportacaoProdutos(const QString& de, const QString& ate);
    // Latest average unit cost of the product in the company; 0 when none.
    static TKxDecimal GetCustoMedioUnitario(const QString& produto, int empresa);
    // The product search list, with the price and balance columns that the
    // session company's preferences ask for. Plain text: the search form adds
    // its own conditions to it.
    static QString SqlPesquisaProduto(TStatusPesquisa status = spTodos);
    static TSqlComando SqlOrigemMercadoria(const QString& produto);
    // Active products with a stock place, for a purchase request. The lists are
    // comma-separated keys (empty = all); anything but integers is refused.
    static TSqlComando SqlSugestaoCompra(const QString& locaisEstoque, const QString& grupos);

    // The texts of the average cost and the search for a server kind (the
    // forms above follow the default connection).
    static TSqlComando SqlCustoMedioUnitario(const QString& produto, int empresa, TKxServerType servidor);
    static QString SqlPesquisaProduto(TStatusPesquisa status, int tabPreco, int localEstoque,
                                      TKxServerType servidor);
};
