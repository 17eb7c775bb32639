#pragma once

#include "kxvalues.h"

#include <QString>

#include <optional>
#include <utility>

// The look-ups of the import of a supplier's NF-e XML. Every value from the
// file reaches the SQL bound.
class TImportaXMLNotaEntradaDao final {
public:
    TImportaXMLNotaEntradaDao() = delete;

    // The party with the CNPJ/CPF (digits, stored with or without its mask); 0 when none.
    static qint64 GetCliForPorCPF(const QString& documento);
    // The number of the company's incoming note, not cancelled, that holds the
    // access key; empty when none.
    static QString NotaComChave(int empresa, const QString& chave);
    // Takes the key for the note in the caller's transaction: the table's
    // primary key (company, key) lets one live incoming note of the company
    // hold it, so a second import saving at once fails on its insert. The
    // row is freed when the note is cancelled or deleted.
    static void RegistraChave(int empresa, const QString& chave, qint64 nota);
    // The number of the note that holds the key in the key table; empty when none.
    static QString NotaDaChaveRegistrada(int empresa, const QString& chave);
    // The supplier's product of its own code; empty when no relation has it.
    static QString ProdutoDoFornecedor(qint64 fornecedor, const QString& codigo);
    static bool ProdutoExiste(const QString& produto);
    // The city of the IBGE code; 0 when none.
    static qint64 MunicipioPorIbge(const QString& codigo);
    // The first product whose short or full description is the text, each
    // double quote of it stored as two backquotes; empty when none.
    static QString ProdutoPorDescricao(const QString& descricao);
    // The product's bath and layer; empty texts when it has none (or is none).
    static std::pair<QString, QString> BanhoECamada(const QString& produto);
    // The first item of the purchase order with the product; 0 when none.
    static qint64 ItemPedidoDoProduto(qint64 pedido, const QString& produto);
    // The order item's unit price for the state; empty when it has none.
    static std::optional<TKxDecimal> UnitarioEstado(qint64 itemPedido, const QString& uf);
};
