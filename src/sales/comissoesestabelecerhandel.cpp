/*
 * Works out the commission rate and the commission base for sale lines. The constructor reads up
 * to eight rule codes from the commercial preferences into a priority array. EstabelecePerc then
 * tries the rules in that order, and each rule reads its rate through TComissoesDAO. Every rate
 * and every product's cost data is cached per key for the handler's lifetime, so later changes in
 * the database or the preferences are not seen by the same handler.
 */
#include "comissoesestabelecerhandel.h"

#include "comissoesdao.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "prefcomercial.h"
#include "prefcomercialcomissao.h"

namespace comissoesestabelecer {

// Rates are kept as the registers hold them: four decimals.
TKxDecimal Taxa(const TKxDecimal& valor)
{
    // Every cached rate passes through here, so rates compare and add at one scale.
    return valor.Rescaled(4);
}

// Looks the key up in the cache; on a miss reads it once and keeps it.
template <class TMapa, class TChave, class TLeitura>
TKxDecimal Busca(TMapa& cache, const TChave& chave, TLeitura leitura)
{
    // Misses are cached too, zero included, so a key with no row is read only once.
    const auto it = cache.find(chave);
    if (it != cache.end())
        return it->second;
    const TKxDecimal valor = Taxa(leitura());
    cache.emplace(chave, valor);
    return valor;
}

TKxDecimal Decimal(TKxDataSet* query, const QString& campo)
{
    TKxField* field = query->FieldByName(campo);
    // A null column gives a default-constructed decimal instead of reading the BCD value.
    return field->IsNull() ? TKxDecimal() : field->AsBCD();
}

} // namespace comissoesestabelecer

TComissoesEstabelecerHandel::TComissoesEstabelecerHandel(TPrefComercial* Preferencias)
    : m_preferencias(Preferencias)
{
    CarregaPrioridades();
}

TComissoesEstabelecerHandel::~TComissoesEstabelecerHandel() = default;

void TComissoesEstabelecerHandel::CarregaPrioridades()
{
    // Slot value 0 is rule 0, the informed rate, so any order the preferences leave unset falls
    // back to PercInformado.
    m_prioridades.fill(0);
    TPrefComercialComissao* prioridades = m_preferencias ? m_preferencias->GetComissao() : nullptr;
    // Without usable preferences all eight slots stay 0, and EstabelecePerc always returns
    // PercInformado.
    if (!prioridades || !prioridades->Active() || prioridades->IsEmpty())
        return;
    // The screen may be standing on one of these rows: leave it where it was.
    prioridades->PushBookmark();
    try {
        for (prioridades->First(); !prioridades->Eof(); prioridades->Next()) {
            const int ordem = prioridades->GetFieldAsInteger(TPrefComercialComissao::ordem);
            // Orders outside 1..8 are ignored; if two rows share an order, the later row wins.
            if (ordem >= 1 && ordem <= 8)
                m_prioridades[ordem - 1] = prioridades->GetFieldAsInteger(TPrefComercialComissao::fk_comissaoprior);
        }
    } catch (...) {
        // The bookmark is restored on failure too, so the screen's row survives an exception.
        prioridades->PopBookmark();
        throw;
    }
    prioridades->PopBookmark();
}

TKxDecimal TComissoesEstabelecerHandel::EstabelecePerc(qint64 Vendedor, qint64 Cliente, qint64 ComissaoCondPagto,
                                                       const QString& Produto, const QString& UF,
                                                       const TKxDecimal& PercInformado, qint64 CondPagto,
                                                       qint64 Atividade, qint64 TabPreco, qint64 GrupoProd)
{
    TKxDecimal resultado;
    // The first non-zero rate wins. Example: slots [1,2,0,...] with salesman rate 0 and product
    // rate 3.5 give 3.5 without reading the other rules. An unknown code keeps the previous
    // result, which is still zero at that point, so all-zero rules return zero.
    for (const int regra : m_prioridades) {
        switch (regra) {
        case 0:
            resultado = PercInformado;
            break;
        case 1:
            resultado = BuscaPercVendedor(Vendedor);
            break;
        case 2:
            resultado = BuscaPercProduto(Produto);
            break;
        case 3:
            resultado = BuscaPercCliente(Cliente);
            break;
        case 4:
            resultado = BuscaPercProdutoUF(Produto, UF);
            break;
        case 5:
            resultado = BuscaPercProdutoVendedor(Produto, Vendedor);
            break;
        case 6:
            resultado = BuscaPercCondPagto(CondPagto, ComissaoCondPagto);
            break;
        case 7:
            resultado = BuscaPercTabPreco(Atividade, TabPreco, GrupoProd);
            break;
        default:
            break;
        }
        if (!resultado.IsZero())
            break;
    }
    return resultado;
}

const TComissoesEstabelecerHandel::TDadosProduto& TComissoesEstabelecerHandel::DadosProduto(const QString& Produto)
{
    const auto it = m_cacheDadosProduto.find(Produto);
    if (it != m_cacheDadosProduto.end())
        return it->second;
    TDadosProduto dados;
    std::unique_ptr<TKxDataSet> query = TComissoesDAO::SqlDadosProduto(Produto).CriaQuery();
    query->Open();
    // An unknown product keeps both values at their defaults and is cached that way.
    if (!query->IsEmpty()) {
        dados.PrecoCustoRevenda = comissoesestabelecer::Decimal(query.get(), QStringLiteral("PRECOCUSTOREVENDA"));
        dados.PercBaseComissao = comissoesestabelecer::Decimal(query.get(), QStringLiteral("PERCBASECOMISSAO"));
    }
    return m_cacheDadosProduto.emplace(Produto, dados).first->second;
}

TKxDecimal TComissoesEstabelecerHandel::AplicaCustoEBase(const QString& Produto, int NumParcelas,
                                                         const TKxDecimal& Valor, const TKxDecimal& PercBaseInformado,
                                                         bool AbaterCusto)
{
    // The returned reference lives in the cache, so the product is read at most once.
    const TDadosProduto& produto = DadosProduto(Produto);
    TKxDecimal resultado = Valor;
    // A sale without instalments is paid at once: the whole cost comes off.
    if (AbaterCusto)
        resultado = resultado - produto.PrecoCustoRevenda / TKxDecimal::FromInt(NumParcelas > 0 ? NumParcelas : 1);
    const TKxDecimal cem = TKxDecimal::FromInt(100);
    // An informed base percentage overrides the product's own one. Continuing the example, a 50%
    // base turns 90 into 45. With both percentages zero, the value is left unreduced.
    if (!PercBaseInformado.IsZero())
        resultado = resultado * PercBaseInformado / cem;
    else if (!produto.PercBaseComissao.IsZero())
        resultado = resultado * produto.PercBaseComissao / cem;
    return resultado;
}

TKxDecimal TComissoesEstabelecerHandel::BuscaPercVendedor(qint64 Vendedor)
{
    return comissoesestabelecer::Busca(m_cacheVendedor, Vendedor,
                                       [&] { return TComissoesDAO::GetPercVendedor(Vendedor); });
}

TKxDecimal TComissoesEstabelecerHandel::BuscaPercProduto(const QString& Produto)
{
    return comissoesestabelecer::Busca(m_cacheProduto, Produto,
                                       [&] { return TComissoesDAO::GetPercProduto(Produto); });
}

TKxDecimal TComissoesEstabelecerHandel::BuscaPercCliente(qint64 Cliente)
{
    return comissoesestabelecer::Busca(m_cacheCliente, Cliente,
                                       [&] { return TComissoesDAO::GetPercCliente(Cliente); });
}

TKxDecimal TComissoesEstabelecerHandel::BuscaPercProdutoUF(const QString& Produto, const QString& UF)
{
    // The generator gives no state: the product's own rate stands for it then.
    return comissoesestabelecer::Busca(m_cacheProdutoUF, std::make_pair(Produto, UF), [&] {
        // A blank or whitespace-only state reads the plain product rate. The cache key keeps the
        // state as given, so "" and " " are separate entries.
        return UF.trimmed().isEmpty() ? TComissoesDAO::GetPercProduto(Produto)
                                      : TComissoesDAO::GetPercProdutoUF(Produto, UF);
    });
}

TKxDecimal TComissoesEstabelecerHandel::BuscaPercProdutoVendedor(const QString& Produto, qint64 Vendedor)
{
    return comissoesestabelecer::Busca(m_cacheProdutoVendedor, std::make_pair(Produto, Vendedor),
                                       [&] { return TComissoesDAO::GetPercProdutoVendedor(Produto, Vendedor); });
}

TKxDecimal TComissoesEstabelecerHandel::BuscaPercCondPagto(qint64 CondPagto, qint64 ComissaoCondPagto)
{
    return comissoesestabelecer::Busca(m_cacheCondPagto, std::make_pair(CondPagto, ComissaoCondPagto),
                                       [&] { return TComissoesDAO::GetPercCondPagto(ComissaoCondPagto, CondPagto); });
}

TKxDecimal TComissoesEstabelecerHandel::BuscaPercTabPreco(qint64 Atividade, qint64 TabPreco, qint64 GrupoProd)
{
    // The three ids together form the key, so each activity, price table and product group
    // combination is read once.
    return comissoesestabelecer::Busca(m_cacheTabPreco, std::make_tuple(Atividade, TabPreco, GrupoProd),
                                       [&] { return TComissoesDAO::GetPercTabPreco(Atividade, TabPreco, GrupoProd); });
}
