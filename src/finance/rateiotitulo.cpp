#include "rateiotitulo.h"

#include "fbstatement.h"
#include "kxexception.h"
#include "kxrounding.h"

QVector<TKxDecimal> TRateioTitulo::ValoresDoModelo(const QVector<TKxDecimal>& percentuais,
                                                   const TKxDecimal& valorTitulo)
{
    QVector<TKxDecimal> valores;
    TKxDecimal somaPercentuais;
    TKxDecimal somaValores;
    for (const TKxDecimal& percentual : percentuais) {
        const TKxDecimal valor = ValorDoPercentual(valorTitulo, percentual);
        valores.append(valor);
        somaPercentuais += percentual;
        somaValores += valor;
    }
    if (!valores.isEmpty() && RoundDecimals(somaPercentuais, 2) == TKxDecimal::FromInt(100))
        valores.last() += valorTitulo - somaValores;
    return valores;
}

TKxDecimal TRateioTitulo::ValorDoPercentual(const TKxDecimal& valorTitulo, const TKxDecimal& percentual)
{
    if (valorTitulo.Sign() <= 0)
        return TKxDecimal();
    return RoundDecimals((valorTitulo * percentual).Dividido(TKxDecimal::FromInt(100), 10), 2);
}

QString TRateioTitulo::Percentual(const TKxDecimal& valor, const TKxDecimal& valorTitulo)
{
    if (valorTitulo.Sign() <= 0 || valor.Sign() <= 0)
        return FormatByMask(QStringLiteral("0.00"), 0);
    const TKxDecimal percentual = (valor * TKxDecimal::FromInt(100)).Dividido(valorTitulo, 6);
    return FormatByMask(QStringLiteral("0.00"), percentual.ToDouble());
}

QString TRateioTitulo::MensagemExcedido(const TKxDecimal& total, const TKxDecimal& valorTitulo,
                                        const QString& mascaraTotal)
{
    return QStringLiteral("Rateio Não Permitido !\r\n") + FormatByMask(mascaraTotal, total.ToDouble())
           + QStringLiteral(" dos valores de rateio,\r\nultrapassam ao valor total do título (")
           + FormatByMask(ValueMask(), valorTitulo.ToDouble()) + QStringLiteral(") !");
}

QString TRateioTitulo::CondicaoCentroCusto(qint64 empresa, qint64 matriz, qint64 apropriacao)
{
    QString empresas = QString::number(empresa);
    if (matriz > 0 && matriz != empresa)
        empresas += QLatin1Char(',') + QString::number(matriz);
    QString condicao = QStringLiteral("FK_Empresas in (") + empresas + QLatin1Char(')');
    if (apropriacao > 0)
        condicao += QStringLiteral(" AND PK_APROPFINAN = ") + QString::number(apropriacao);
    return condicao;
}

QString TRateioTitulo::Identificador(const QString& nome)
{
    const QString limpo = nome.trimmed();
    if (!FbIsIdentifier(limpo))
        throw EKxError(QStringLiteral("Nome de tabela ou coluna inválido: \"%1\".").arg(nome));
    return limpo;
}
