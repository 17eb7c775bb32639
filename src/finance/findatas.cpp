#include "findatas.h"

#include "kxconnection.h"
#include "kxsql.h"

namespace findatas {

bool FimDeSemana(const QDate& data)
{
    return data.dayOfWeek() >= Qt::Saturday;
}

} // namespace findatas

bool TFinDatas::FeriadoNacional(const QDate& data, TKxConnection* connection)
{
    if (!data.isValid())
        return false;
    TKxConnection* conexao = connection ? connection : GetDefaultConnection();
    const auto linhas = kxsql::Select(conexao,
                                      QStringLiteral("SELECT FIRST 1 1 FROM ALLFERIADO "
                                                     "WHERE DATA = :DATA AND COALESCE(FK_MUNICIPIO, 0) = 0"),
                                      {{QStringLiteral("DATA"), data}});
    return !linhas.isEmpty();
}

QDate TFinDatas::ProximoDiaUtil(bool prorroga, qint64 municipio, const QDate& data, TKxConnection* connection)
{
    Q_UNUSED(municipio);
    if (!data.isValid())
        return data;
    const int passo = prorroga ? 1 : -1;
    QDate dia = data;
    if (FeriadoNacional(dia, connection))
        dia = dia.addDays(passo);
    while (findatas::FimDeSemana(dia))
        dia = dia.addDays(passo);
    return dia;
}

QDate TFinDatas::DataOperadora(const QDate& data, int diaPagtoOperadora, int diasCredito)
{
    QDate resultado = data;
    if (diaPagtoOperadora > 0 && diaPagtoOperadora != data.day()) {
        QDate mes(data.year(), data.month(), 1);
        if (diaPagtoOperadora < data.day())
            mes = mes.addMonths(1);
        resultado = QDate(mes.year(), mes.month(), qMin(diaPagtoOperadora, mes.daysInMonth()));
    }
    return resultado.addDays(diasCredito);
}
