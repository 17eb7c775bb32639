#include "finfluxotitulos.h"

#include "kxexception.h"

namespace finfluxotitulos {

TFinFluxoTitulos::TSqlPorChave& Receber()
{
    static TFinFluxoTitulos::TSqlPorChave sql;
    return sql;
}

TFinFluxoTitulos::TSqlPorChave& Pagar()
{
    static TFinFluxoTitulos::TSqlPorChave sql;
    return sql;
}

TSqlComando Pede(const TFinFluxoTitulos::TSqlPorChave& sql, qint64 chave, const char* area)
{
    if (!sql)
        throw EKxError(QStringLiteral("-Os títulos de %1 não estão disponíveis para o fluxo financeiro!")
                           .arg(QString::fromUtf8(area)));
    return sql(chave);
}

} // namespace finfluxotitulos

void TFinFluxoTitulos::InstalaTitulosBaixaReceber(TSqlPorChave sql)
{
    finfluxotitulos::Receber() = std::move(sql);
}

void TFinFluxoTitulos::InstalaTitulosBaixaPagar(TSqlPorChave sql)
{
    finfluxotitulos::Pagar() = std::move(sql);
}

TSqlComando TFinFluxoTitulos::SqlTitulosBaixaReceber(qint64 baixa)
{
    return finfluxotitulos::Pede(finfluxotitulos::Receber(), baixa, "Contas a Receber");
}

TSqlComando TFinFluxoTitulos::SqlTitulosBaixaPagar(qint64 baixa)
{
    return finfluxotitulos::Pede(finfluxotitulos::Pagar(), baixa, "Contas a Pagar");
}

namespace finfluxotitulos {

TFinFluxoTitulos::TSqlFluxo& FluxoReceber()
{
    static TFinFluxoTitulos::TSqlFluxo sql;
    return sql;
}

TFinFluxoTitulos::TSqlFluxo& FluxoPagar()
{
    static TFinFluxoTitulos::TSqlFluxo sql;
    return sql;
}

TSqlComando PedeFluxo(const TFinFluxoTitulos::TSqlFluxo& sql, const TFinFluxoTitulos::TFiltroFluxo& filtro,
                      const char* area)
{
    if (!sql)
        throw EKxError(QStringLiteral("-Os títulos de %1 não estão disponíveis para o fluxo financeiro!")
                           .arg(QString::fromUtf8(area)));
    return sql(filtro);
}

} // namespace finfluxotitulos

void TFinFluxoTitulos::InstalaFluxoApropriacaoReceber(TSqlFluxo sql)
{
    finfluxotitulos::FluxoReceber() = std::move(sql);
}

void TFinFluxoTitulos::InstalaFluxoApropriacaoPagar(TSqlFluxo sql)
{
    finfluxotitulos::FluxoPagar() = std::move(sql);
}

TSqlComando TFinFluxoTitulos::SqlFluxoApropriacaoReceber(const TFiltroFluxo& filtro)
{
    return finfluxotitulos::PedeFluxo(finfluxotitulos::FluxoReceber(), filtro, "Contas a Receber");
}

TSqlComando TFinFluxoTitulos::SqlFluxoApropriacaoPagar(const TFiltroFluxo& filtro)
{
    return finfluxotitulos::PedeFluxo(finfluxotitulos::FluxoPagar(), filtro, "Contas a Pagar");
}
