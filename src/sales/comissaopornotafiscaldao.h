#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QList>
#include <QString>

// The statements of the sellers of a whole document: an order or note
// (PEDIDONOTA) or a service contract (CONTRATO). Contrato chooses the
// contract's tables. Key lists are the dialog's "12,40,7," texts: each piece
// must be an integer, and only the integers reach the statement.
class TComissaoPorNotaFiscalDAO final {
public:
    TComissaoPorNotaFiscalDAO() = delete;

    // The keys of a "12,40,7," list; raises an error for a piece that is not a whole number.
    static QList<qint64> ChavesDaLista(const QString& lista);
    // " AND <coluna> NOT IN (12,40,7) " for a list with keys; empty otherwise.
    static QString ExcluiChaves(const QString& coluna, const QString& lista);

    static TSqlComando SQLVendedores();
    static TSqlComando SQLVendedoresDisponiveis(const QString& lista);
    // The search form's statement: the seller's key comes back as "Código".
    static TSqlComando SQLPesquisaVendedores(const QString& lista);
    static TSqlComando SQLVendedoresSelecionados(qint64 documento, bool contrato);
    static TSqlComando SQLVendedoresCliente(qint64 cliente);
    static TSqlComando SQLVendedoresDocumento(qint64 documento, bool contrato);
    static TSqlComando SQLParcelasVendedores(qint64 documento, bool contrato);
    static TSqlComando SQLRelacionamentos(const QDate& data);

    // Column names of the seller rows and of their instalment marks, by document kind.
    static QString TabelaVendedor(bool contrato);
    static QString ChaveVendedor(bool contrato);
    static QString ChaveDocumento(bool contrato);
    static QString TabelaParcela(bool contrato);
    static QString ChaveParcela(bool contrato);
    static QString VendedorDaParcela(bool contrato);
};
