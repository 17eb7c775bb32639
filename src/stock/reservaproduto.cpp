#include "reservaproduto.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"

#include <memory>

TKxDecimal TReservaProduto::QtdReservada(const QString& produto, int local)
{
    // Place 0 or less stands for all places, as in the balances, so that the
    // free balance of all places subtracts every place's reservations.
    QString sql = QStringLiteral("SELECT SUM(QTDRESERVA) FROM PRODUTORESERVA WHERE FK_PRODUTO = :PRODUTO");
    if (local > 0)
        sql += QStringLiteral(" AND FK_LOCALESTOQUE = :LOCAL");
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->SetParamByName(QStringLiteral("PRODUTO"), produto.trimmed());
    if (local > 0)
        query->SetParamByName(QStringLiteral("LOCAL"), local);
    query->Open();
    if (query->IsEmpty() || query->Fields(0)->IsNull())
        return TKxDecimal(0, 0);
    return RoundQuantity(query->Fields(0)->AsBCD());
}
