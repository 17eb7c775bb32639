#include "contaspagardao.h"

#include "sqlcomando.h"

QString TContasPagarDAO::GetDescricaoImposto(int imposto)
{
    const QVariant descricao = TSqlComando{QStringLiteral("SELECT DESCRICAO FROM FINIMPOSTO WHERE PK_IMPOSTO = :IMPOSTO"),
                                           {{QStringLiteral("IMPOSTO"), imposto}}}
                                   .PrimeiroValor();
    return descricao.isValid() && !descricao.isNull() ? descricao.toString().trimmed() : QString();
}
