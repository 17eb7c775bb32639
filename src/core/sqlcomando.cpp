#include "sqlcomando.h"

#include "kxdataset.h"

void TSqlComando::AplicaEm(TKxDataSet* dataSet) const
{
    dataSet->Close();
    dataSet->SetCommandText(Sql);
    for (auto it = Params.constBegin(); it != Params.constEnd(); ++it)
        dataSet->SetParamByName(it.key(), it.value());
}

std::unique_ptr<TKxDataSet> TSqlComando::CriaQuery(QObject* owner) const
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(QString(), owner));
    AplicaEm(query.get());
    return query;
}

QVariant TSqlComando::PrimeiroValor() const
{
    std::unique_ptr<TKxDataSet> query = CriaQuery();
    query->Open();
    if (query->IsEmpty() || query->FieldCount() == 0)
        return QVariant();
    return query->Fields(0)->Value();
}
