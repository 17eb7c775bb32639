#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVariant>
#include <QVector>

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
    // The same check under the name the stock documents call.
    static bool ProdutoAtivoNoLocal(int operFisica, const QString& produto)
    {
        return ProdutoAtivoLocal(operFisica, produto);
    }
    // Every item's product must be active in the stock places of its
    // physical operation; the first that is not refuses the document.
    static void ValidaProdutosAtivosLocal(TPedidoNota* pedidoNota);

    // The packaging's share of an item's gross weight: Peso x quantity /
    // Capacidade. 0 without packaging, for an unknown one, or one with no
    // capacity (a packaging registered without capacity holds nothing to
    // divide by).
    static TKxDecimal PesoEmbalagem(const QString& embalagem, const TKxDecimal& quantidade);
    // The package's row (weight, capacity) for PesoEmbalagem; empty when
    // blank or unknown.
    static QVector<QVariant> LinhaEmbalagem(const QString& embalagem);
    static TKxDecimal PesoEmbalagem(const QVector<QVariant>& linha, const TKxDecimal& quantidade);

    // The current item's approximate tax rates from the IBPT table for the
    // document company's state: a service by its service code's NBS, goods
    // by their classification's NCM. Nothing changes when there is no row.
    static void CarregaIbptServico(TPedidoNota* pedidoNota);
    static void CarregaIbptProduto(TPedidoNota* pedidoNota);
    static void CarregaIbpt(TPedidoNota* pedidoNota, bool servico);

    // While one lives, the IBPT rates are read once per product, kind and
    // state: a totals run asks them for every item, and items of one product
    // read the same row. Scopes nest; the rates go with the outermost.
    class TEscopoIbpt final {
    public:
        TEscopoIbpt();
        ~TEscopoIbpt();
        TEscopoIbpt(const TEscopoIbpt&) = delete;
        TEscopoIbpt& operator=(const TEscopoIbpt&) = delete;

    private:
        bool m_dono = false;
    };

    // A recomputed total that differs from the one the note had is written
    // to "LogNf.txt" in the program's folder (or the user's data folder when
    // that is not writable). False, after telling the user, when the line
    // could not be written; true otherwise.
    static bool GravaLogDivergencia(TPedidoNota* pedidoNota, const TKxDecimal& totalAnterior);
    // Every item put in edit and posted again, the position kept, so that
    // the values each item derives are recomputed after a load.
    static void RegravaItens(TPedidoNota* pedidoNota);
    // True when the note has no extra-nature row.
    static bool SemNaturezaExtra(TPedidoNota* pedidoNota);
    // The physical operation the company uses for a fiscal formula in place
    // of the formula's own; "" when it has none of its own.
    static QString GetOperFisicaEmpresa(int empresa, const QString& formula);
    // ISS rates: of the product in the municipality, and of the product
    // itself; 0 when there is none.
    static TKxDecimal GetAliquotaIssMunicipio(int municipio, const QString& produto);
    static TKxDecimal GetAliquotaIssProduto(const QString& produto);
    // The product's group; 0 for an unknown product or one without group.
    static int GetGrupoProduto(const QString& produto);

    // Typed instalments must add up to the document's financial total within
    // the company's tolerance; otherwise the user is told and the answer is
    // false. A document without typed instalments passes.
    static bool ValidaRateioCondPagto(TPedidoNota* pedidoNota);

    // The quotation the document's first item came from, as text; "0" when
    // none did.
    static QString NumeroCotacao(TPedidoNota* pedidoNota);
    // Posts every item in memory, in order, each edited again first so that
    // its rules run; the first refusal is raised.
    static void PostaItens(TPedidoNota* pedidoNota);

    // The current item's share of the header's freight, insurance and other
    // expenses, as the totals run spreads them (cents, the rest on the last
    // weighed item, so the shares add up to the header's amount).
    static TKxDecimal RateioFrete(TPedidoNota* pedidoNota);
    static TKxDecimal RateioSeguro(TPedidoNota* pedidoNota);
    static TKxDecimal RateioOutrasDesp(TPedidoNota* pedidoNota);

    // True when any of the client's chemical-product licences has expired.
    static bool LicencaQuimicaVencida(int cliente);

    // Where the divergence log goes; tests point it elsewhere.
    static QString ArquivoLogDivergencia();
    static void SetArquivoLogDivergencia(const QString& arquivo);
};
