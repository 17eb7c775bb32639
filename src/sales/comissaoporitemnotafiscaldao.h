#pragma once

#include "sqlcomando.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>

// The statements of the sellers' shares of each item of an order or note
// (ITEMPEDIDONOTAVENDEDOR) or of a service contract (CONTRATOITEMVENDEDOR).
// Key lists are "12,40,7," texts whose pieces must be whole numbers.
class TComissaoPorItemNotaFiscalDAO final {
public:
    TComissaoPorItemNotaFiscalDAO() = delete;

    static TSqlComando SQLVendedoresDisponiveis(const QString& lista);
    static TSqlComando SQLPesquisaVendedores(const QString& lista);
    static TSqlComando SQLVendedoresCliente(qint64 cliente);
    static TSqlComando SQLRelacionamentos(const QDate& data);
    // The distinct sellers holding shares of the document's items.
    static TSqlComando SQLVendedoresSelecionados(qint64 documento, bool contrato);
    // The document's items not in the list: a contract's active items only.
    static TSqlComando SQLItensDisponiveis(qint64 documento, const QString& lista, bool contrato);
    static TSqlComando SQLItensSelecionados(qint64 documento, bool contrato);
    static TSqlComando SQLItensVendedorDocumento(qint64 documento, bool contrato);
    static TSqlComando SQLParcelasItens(qint64 documento, bool contrato);
    // The commission range holding the markup, both ends included.
    static TSqlComando SQLFaixaComissao(const TKxDecimal& markup);

    static QString TabelaItem(bool contrato);
    static QString ChaveItem(bool contrato);
    static QString TabelaCota(bool contrato);
    static QString ChaveCota(bool contrato);
    static QString ItemDaCota(bool contrato);
    static QString TabelaParcela(bool contrato);
    static QString CotaDaParcela(bool contrato);
};
