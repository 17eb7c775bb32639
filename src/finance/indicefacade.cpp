#include "indicefacade.h"

#include "indicedao.h"
#include "kxdataset.h"

std::unique_ptr<TKxDataSet> TIndiceFacade::UltimaData(const QString& indice)
{
    return TIndiceDAO::GetUltimaData(indice);
}

std::unique_ptr<TKxDataSet> TIndiceFacade::DataExistente(const QString& indice, int pkVlrIndice, const QDate& data)
{
    return TIndiceDAO::GetValorNaData(indice, pkVlrIndice, data);
}

std::unique_ptr<TKxDataSet> TIndiceFacade::PeriodoExistente(const QString& indice, int pkVlrIndice,
                                                            const QDate& dataIni, const QDate& dataFim)
{
    return TIndiceDAO::GetValoresNoPeriodo(indice, pkVlrIndice, dataIni, dataFim);
}
