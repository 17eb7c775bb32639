#include "cotacaotomadavalores.h"

namespace cotacaotomadavalores {

constexpr int kDecimais = 4;

const TKxDecimal kCem = TKxDecimal::FromInt(100);

TKxDecimal Percentual(const TKxDecimal& valor, const TKxDecimal& taxa)
{
    return (valor * taxa).Dividido(kCem, kDecimais);
}

QString DuasCasas(const TKxDecimal& valor)
{
    return valor.Rescaled(2).ToString().replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace cotacaotomadavalores

namespace ctv = cotacaotomadavalores;

QString TCotacaoTomadaValores::TextoValorIpi(const TKxDecimal& valorUnitario, const TKxDecimal& aliqIpi)
{
    if (aliqIpi.IsZero())
        return QStringLiteral("0");
    return ctv::DuasCasas(ctv::Percentual(valorUnitario, aliqIpi));
}

QString TCotacaoTomadaValores::TextoValorDesconto(const TKxDecimal& valorUnitario, const TKxDecimal& desconto)
{
    if (valorUnitario.IsZero() || desconto.IsZero())
        return QStringLiteral("0");
    return ctv::DuasCasas(ctv::Percentual(valorUnitario, desconto));
}

TKxDecimal TCotacaoTomadaValores::PercentualDesconto(const TKxDecimal& valorDesconto, const TKxDecimal& valorUnitario)
{
    if (valorUnitario.IsZero())
        return TKxDecimal(0, 2);
    return (valorDesconto * ctv::kCem).Dividido(valorUnitario, 2);
}

std::optional<TKxDecimal> TCotacaoTomadaValores::TotalLiquido(const TKxDecimal& quantidade,
                                                              const TKxDecimal& valorUnitario,
                                                              const TKxDecimal& desconto,
                                                              const TKxDecimal& encargoFinan,
                                                              const TKxDecimal& aliqIpi, bool ipiIncluso,
                                                              const TKxDecimal& percDescGeral)
{
    if (quantidade <= TKxDecimal())
        return std::nullopt;
    const TKxDecimal bruto = (quantidade * valorUnitario).Rescaled(ctv::kDecimais);
    const TKxDecimal liquido = (bruto - ctv::Percentual(bruto, desconto)).Rescaled(ctv::kDecimais);
    const TKxDecimal ipi = ipiIncluso ? TKxDecimal(0, ctv::kDecimais) : ctv::Percentual(bruto, aliqIpi);
    const TKxDecimal subtotal = (liquido + encargoFinan + ipi).Rescaled(ctv::kDecimais);
    // The general discount is a percentage of the whole offer, not per unit.
    return (subtotal - ctv::Percentual(subtotal, percDescGeral)).Rescaled(ctv::kDecimais);
}

TKxDecimal TCotacaoTomadaValores::TotalLiquidoFornecedor(const TKxDecimal& vlrTotal, const TKxDecimal& vlrTotalIpi,
                                                         const TKxDecimal& percDescGeral)
{
    return (vlrTotalIpi + vlrTotal - ctv::Percentual(vlrTotal, percDescGeral)).Rescaled(2);
}

TKxDecimal TCotacaoTomadaValores::TotalLiquidoFornecedorComIpi(const TKxDecimal& vlrTotal,
                                                               const TKxDecimal& vlrTotalIpi,
                                                               const TKxDecimal& percDescGeral)
{
    const TKxDecimal bruto = (vlrTotal + vlrTotalIpi).Rescaled(ctv::kDecimais);
    return (bruto - ctv::Percentual(bruto, percDescGeral)).Rescaled(2);
}

TKxDecimal TCotacaoTomadaValores::ValorDescontoGeral(const TKxDecimal& vlrTotal, const TKxDecimal& percDescGeral)
{
    if (vlrTotal.IsZero() || percDescGeral.IsZero())
        return TKxDecimal(0, 5);
    return (vlrTotal * percDescGeral).Dividido(ctv::kCem, 5);
}

TKxDecimal TCotacaoTomadaValores::PercentualDescontoGeral(const TKxDecimal& valorDesconto, const TKxDecimal& vlrTotal)
{
    if (vlrTotal.IsZero())
        return TKxDecimal(0, 5);
    return (valorDesconto * ctv::kCem).Dividido(vlrTotal, 5);
}
