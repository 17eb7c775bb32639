#pragma once

#include "sqlcomando.h"

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

// Look-ups of incoming-note numbers. Every value reaches the SQL bound.
class TNotaEntradaDAO final {
public:
    TNotaEntradaDAO() = delete;

    // An incoming note of the session company other than `chave`, not
    // cancelled (status 5) and already numbered, has the same supplier and
    // number and a series of the same kind.
    static bool NumeroExistente(int fornecedor, const QString& numero, const QString& serie, const QVariant& chave);
    // No other incoming note of the supplier, cancelled ones aside, has the
    // same number and series.
    static bool NumeroUnico(int fornecedor, const QString& numero, const QString& serie, const QVariant& chave);
    // The purchase orders whose items were received into the note's items:
    // "ID", "Número", "Dt.Geração" and "Valor Total", each order once.
    static TSqlComando SQLPedidosDaNota(int pkNota);

    // The incoming notes of the session company for the note list, newest first.
    static TSqlComando SQLNotas();
    // The note's payable titles (origin 220) with company name and situation.
    static TSqlComando SQLTitulosNota(int pkNota);
    // The statuses, keys and descriptions, in key order.
    static TSqlComando SQLStatus();
    // The series' next number of the company, formatted "000000"; only read,
    // never locked: the number an own-issue note takes comes from the locked
    // counter inside the transaction that numbers it.
    static QString GetProximoNumero(int empresa, const QString& serie);
    // The latest emission date of the company's incoming notes of the series,
    // notes in the statuses given left out; invalid when none.
    static QDate GetDataLimite(int empresa, const QString& serie, const QVector<int>& statusExcluidos);
    // The numDocto of the note's payable titles (origin 220) becomes the new
    // number followed by characters 7 to 16 of the old text.
    static void RenumeraTitulos(int pkNota, const QString& numero);
    // OPERCOMPRAVENDA of the CFOP is "1".
    static bool CfopCompraVenda(const QString& cfop);
    // A FATFORNECEDORPRODUTO row of the supplier and product exists.
    static bool FornecedorProdutoExiste(int fornecedor, const QString& produto);
    // Writes the supplier-product row in the caller's transaction.
    static void InsereFornecedorProduto(int fornecedor, const QString& produto);
    // The freight bill's links to the notes it carried (PK_CONHECIMENTOTRANSP,
    // FK_PEDIDONOTACONHECIMENTO, FK_PEDIDONOTAORIGEM), in key order.
    static TSqlComando SQLLinksConhecimento(int conhecimento);
    // Deletes the note's lot-control rows of normal entry and return.
    static void ExcluiMovimentosLote(int pkNota);
    // The freight bill's share of one item into the product's average cost:
    // a "CT" posting of `quantidade` units at `valorUnitario`, in the caller's
    // transaction.
    static void GravaCustoFrete(int empresa, int conhecimento, const QDate& data, const QString& produto,
                                const TKxDecimal& valorUnitario, const TKxDecimal& quantidade);
};
