#include "orcamentocentrocusto.h"

#include "kxrounding.h"

QVector<TKxDecimal> TOrcamentoCentroCusto::DivideMensal(const TKxDecimal& total)
{
    QVector<TKxDecimal> meses;
    if (total.Sign() <= 0)
        return meses;
    const TKxDecimal mensal = RoundByMask(QStringLiteral("0,.00"), total.Dividido(TKxDecimal::FromInt(12), 10));
    TKxDecimal soma;
    for (int mes = 1; mes <= 12; ++mes) {
        meses.append(mensal);
        soma += mensal;
    }
    if (total - soma != TKxDecimal())
        meses.last() += total - soma;
    return meses;
}

TKxDecimal TOrcamentoCentroCusto::LeTotal(const QString& texto)
{
    TKxDecimal total;
    if (!TKxDecimal::TryParse(texto.trimmed(), &total))
        return TKxDecimal();
    return total;
}

QString TOrcamentoCentroCusto::NomeMes(int mes)
{
    static const char* const kNomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                         "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    if (mes < 1 || mes > 12)
        return QString();
    return QString::fromUtf8(kNomes[mes - 1]);
}

QString TOrcamentoCentroCusto::PercentualDisponivel(const TKxDecimal& previsto, const TKxDecimal& realizado)
{
    if (previsto.IsZero())
        return QString();
    const TKxDecimal usado = (realizado * TKxDecimal::FromInt(100)).Dividido(previsto, 6);
    return FormatByMask(QStringLiteral("0,.00"), (TKxDecimal::FromInt(100) - usado).ToDouble());
}
