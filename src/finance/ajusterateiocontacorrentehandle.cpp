/*
 * Reads the apportionment rows of every cheque movement in the date range with one query and walks
 * them in runs that share a movement key. For each run it deletes the movement's stored rows and
 * writes them back, with the last row taking up the difference between the movement's value and
 * the rows' sum. The ordering of the query by movement keeps each movement in one run. Movimento
 * holds the current key during the run and is set back to zero at the end.
 */
#include "ajusterateiocontacorrentehandle.h"

#include "ajusterateiocontacorrentedao.h"
#include "kxconnection.h"
#include "kxsql.h"
#include "kxvalues.h"

#include <QMetaType>

namespace {

// A null or invalid value gives a default TKxDecimal. A value that is not already a TKxDecimal is
// parsed from its text, and a failed parse leaves the result at its default.
TKxDecimal DecimalDoRateio(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return TKxDecimal();
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal resultado;
    TKxDecimal::TryParse(valor.toString(), &resultado);
    return resultado;
}

struct TLinhaRateioMovimento {
    QVariant Apropriacao;
    QVariant CentroCusto;
    TKxDecimal Valor;
};

} // namespace

int TAjusteRateioContaCorrenteHandle::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(conexao, TAjusteRateioContaCorrenteDAO::SQLRateiosCheques(),
                      {{QStringLiteral("INICIO"), DataInicio.date()}, {QStringLiteral("FIM"), DataFim.date()}});
    constexpr int cApropriacao = 3, cCentroCusto = 4, cValor = 5;
    int ajustados = 0;
    int i = 0;
    while (i < linhas.size()) {
        Movimento = kxsql::Key(linhas[i][1]);
        const TKxDecimal valorMovimento = DecimalDoRateio(linhas[i][0]);
        QVector<TLinhaRateioMovimento> rateio;
        TKxDecimal soma;
        for (; i < linhas.size() && kxsql::Key(linhas[i][1]) == Movimento; ++i) {
            const kxsql::TRow& linha = linhas[i];
            rateio.append({linha.value(cApropriacao), linha.value(cCentroCusto), DecimalDoRateio(linha.value(cValor))});
            soma += rateio.last().Valor;
        }
        // Example: rows of 10.00 and 20.00 under a movement worth 30.05 sum to 30.00, so the last
        // row becomes 20.05.
        rateio.last().Valor += valorMovimento - soma;
        const QVariantMap chave{{QStringLiteral("MOVIMENTO"), Movimento}};
        kxsql::Exec(conexao, TAjusteRateioContaCorrenteDAO::SQLApagaRateioMovimento(), chave);
        for (const TLinhaRateioMovimento& linha : std::as_const(rateio))
            kxsql::Exec(conexao, TAjusteRateioContaCorrenteDAO::SQLInsereRateioMovimento(),
                        {{QStringLiteral("MOVIMENTO"), Movimento},
                         {QStringLiteral("APROPFINAN"), linha.Apropriacao},
                         {QStringLiteral("CENTROCUSTO"), linha.CentroCusto},
                         {QStringLiteral("VALOR"), QVariant::fromValue(linha.Valor.Rescaled(4))}});
        ++ajustados;
        if (OnMovimento)
            OnMovimento();
    }
    Movimento = 0;
    return ajustados;
}
