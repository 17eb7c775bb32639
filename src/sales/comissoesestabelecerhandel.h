#pragma once

#include "kxvalues.h"

#include <QString>

#include <array>
#include <map>
#include <tuple>

class TPrefComercial;

// Establishes the commission percentage of one commission line for the
// commission generator, by the company's priority order of commission rules.
// One resolver serves one generation run: each key is read from the database
// once and kept for the rest of the run, so a rate changed in the registers
// meanwhile is seen only by the next run.
class TComissoesEstabelecerHandel final {
public:
    // The preferences stay the caller's; only their priority rows are read, here.
    explicit TComissoesEstabelecerHandel(TPrefComercial* Preferencias);
    ~TComissoesEstabelecerHandel();
    TComissoesEstabelecerHandel(const TComissoesEstabelecerHandel&) = delete;
    TComissoesEstabelecerHandel& operator=(const TComissoesEstabelecerHandel&) = delete;

    // The first non-zero percentage in priority order (a negative one stops the
    // search too); 0 when no rule gives one. Rule 0 is PercInformado.
    TKxDecimal EstabelecePerc(qint64 Vendedor, qint64 Cliente, qint64 ComissaoCondPagto, const QString& Produto,
                              const QString& UF, const TKxDecimal& PercInformado, qint64 CondPagto, qint64 Atividade,
                              qint64 TabPreco, qint64 GrupoProd);
    // The value on which commission is paid: Valor less the product's resale
    // cost spread over the instalments (when AbaterCusto), times the given base
    // percentage, else the product's own one, over 100. Not rounded.
    TKxDecimal AplicaCustoEBase(const QString& Produto, int NumParcelas, const TKxDecimal& Valor,
                                const TKxDecimal& PercBaseInformado, bool AbaterCusto);

    TKxDecimal BuscaPercVendedor(qint64 Vendedor);
    TKxDecimal BuscaPercProduto(const QString& Produto);
    TKxDecimal BuscaPercCliente(qint64 Cliente);
    TKxDecimal BuscaPercProdutoUF(const QString& Produto, const QString& UF);
    TKxDecimal BuscaPercProdutoVendedor(const QString& Produto, qint64 Vendedor);
    TKxDecimal BuscaPercCondPagto(qint64 CondPagto, qint64 ComissaoCondPagto);
    TKxDecimal BuscaPercTabPreco(qint64 Atividade, qint64 TabPreco, qint64 GrupoProd);

    // Rule code of each of the eight slots (0 where the company set none).
    const std::array<int, 8>& Prioridades() const { return m_prioridades; }

private:
    struct TDadosProduto {
        TKxDecimal PrecoCustoRevenda;
        TKxDecimal PercBaseComissao;
    };

    void CarregaPrioridades();
    const TDadosProduto& DadosProduto(const QString& Produto);

    TPrefComercial* m_preferencias;
    std::array<int, 8> m_prioridades{};

    std::map<qint64, TKxDecimal> m_cacheVendedor;
    std::map<QString, TKxDecimal> m_cacheProduto;
    std::map<qint64, TKxDecimal> m_cacheCliente;
    std::map<std::pair<QString, QString>, TKxDecimal> m_cacheProdutoUF;
    std::map<std::pair<QString, qint64>, TKxDecimal> m_cacheProdutoVendedor;
    std::map<std::pair<qint64, qint64>, TKxDecimal> m_cacheCondPagto;
    std::map<std::tuple<qint64, qint64, qint64>, TKxDecimal> m_cacheTabPreco;
    std::map<QString, TDadosProduto> m_cacheDadosProduto;
};
