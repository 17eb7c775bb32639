#pragma once

#include "kxvalues.h"

#include <QString>

class TPedidoNota;

// Look-ups of the registers and small services that the order/note items
// call while they are completed and checked.
class TPedidoNotaHandle final {
public:
    TPedidoNotaHandle() = delete;

    // Whether the product may move through the stock places of the physical
    // operation: the first of its stock-place rows decides, and a product
    // with no row there is not restricted.
    static bool ProdutoAtivoLocal(int operFisica, const QString& produto);
    // Every item's product must be active in the stock places of its
    // physical operation; the first that is not refuses the document.
    static void ValidaProdutosAtivosLocal(TPedidoNota* pedidoNota);

    // The packaging's share of an item's gross weight: Peso x quantity /
    // Capacidade. 0 without packaging, for an unknown one, or one with no
    // capacity (a packaging registered without capacity holds nothing to
    // divide by).
    static TKxDecimal PesoEmbalagem(const QString& embalagem, const TKxDecimal& quantidade);

    // The current item's approximate tax rates from the IBPT table for the
    // document company's state: a service by its service code's NBS, goods
    // by their classification's NCM. Nothing changes when there is no row.
    static void AliquotasIbptServico(TPedidoNota* pedidoNota);
    static void AliquotasIbptProduto(TPedidoNota* pedidoNota);
    static void AliquotasIbpt(TPedidoNota* pedidoNota, bool servico);

    // A recomputed total that differs from the one the note had is written
    // to "LogNf.txt" in the program's folder (or the user's data folder when
    // that is not writable). False, after telling the user, when the line
    // could not be written; true otherwise.
    static bool GravaLogDivergencia(TPedidoNota* pedidoNota, const TKxDecimal& totalAnterior);
    // Where the divergence log goes; tests point it elsewhere.
    static QString ArquivoLogDivergencia();
    static void SetArquivoLogDivergencia(const QString& arquivo);
};
