#include "atualizasaldoconta.h"

#include "kxconnection.h"
#include "kxsql.h"
#include "kxvalues.h"

void AtualizaSaldoConta(const QString& tipoMovto, const TKxDecimal& valor, const QDate& dtMovto,
                        const QDate& dtConciliacao, int contaCorrente, const QString& conciliado)
{
    const QDate data = (!dtConciliacao.isValid() || conciliado == QLatin1String("0")) ? dtMovto : dtConciliacao;
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("EXECUTE PROCEDURE SP_ATTSALDOCTACORR(:TIPO, :VALOR, :DATA, :CONTA, :CONCILIADO)"),
                {{QStringLiteral("TIPO"), tipoMovto},
                 {QStringLiteral("VALOR"), QVariant::fromValue(valor.Rescaled(4))},
                 {QStringLiteral("DATA"), data},
                 {QStringLiteral("CONTA"), contaCorrente},
                 {QStringLiteral("CONCILIADO"), conciliado}});
}
