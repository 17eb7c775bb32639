#pragma once

#include "kxconnection.h"
#include "kxvalues.h"

#include <QString>

class TProduto;
class TTabelaPreco;

// The prices of products: what an order or note item costs on a price table
// (the client's own price, else the list price less the promotion in force, or
// the price calculated from cost and margin), a client's price by key or CPF,
// and the writers of list prices. Class functions only. Every value reaches
// the SQL bound; prices come back as exact money (four decimals).
class TTabelaPrecoDAO final {
public:
    TTabelaPrecoDAO() = delete;

    // The sale price of a product on a loaded table for a client (0 = none)
    // and a quantity, rounded to the money mask. 0 without a product, and 0
    // on a list table where the product has no row.
    static TKxDecimal GetPrecoVenda(TTabelaPreco* tabela, int cliente, const QString& produto,
                                    const TKxDecimal& quantidade);
    // The client's own description of the product ("" when none). The index
    // of the table counts only when the table has one, as in GetPrecoVenda.
    static void GetDescricaoPrecoCliente(TTabelaPreco* tabela, int cliente, QString& texto, TProduto* produto);
    // The price of the product in the price table of the client (found by
    // CPF when the text is longer than 10 characters, else by key), else the
    // client's own price, else, with a warning, in the session company's
    // default price table; 0 when the company has none either.
    static TKxDecimal GetPrecoCliente(const QString& clienteOuCpf, const QString& produto);
    // MargemLucro of the product's row in the table (0 without a row or a table).
    static TKxDecimal GetMargemLucroTabela(TTabelaPreco* tabela, const QString& produto);

    // Every column of the table and of its row of one product.
    // Parameters :PK_TABPRECO and :FK_PRODUTO.
    static void SqlPrecoProdutoTabela(QString& sql);
    // The price rows of a table whose product belongs to a group.
    // Parameters :PK_TABPRECO and :FK_GRUPOPROD.
    static void SqlPrecosGrupoProduto(QString& sql);
    // The best promotion of a table for a product and quantity in force on a
    // date, as the server in use is given it (Oracle limits rows before it
    // orders them, so its limit stands outside an ordered sub-select).
    // Parameters :PK_TABPRECO, :FK_PRODUTO, :QUANTIDADE and :DATA.
    static QString SqlPromocao(TKxServerType serverType);

    // Every list price of the product made again from its average cost in the
    // session company, each row with its own margin. Inside the caller's
    // transaction, or in one of its own.
    static void AtualizaPrecoPeloCusto(const QString& produto);
};
