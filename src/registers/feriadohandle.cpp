/*
 * Moves due dates off holidays. AjustaDataFeriado builds one TConsulta per call. It reads every
 * fixed holiday once into a set and prepares the municipal query, so each date tested costs a set
 * look-up and, when it is not a fixed holiday, one query on AllFeriado.
 */
#include "feriadohandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"

#include <QSet>
#include <QString>

namespace feriadohandle {

// Fixed holidays repeat every year, so a year of steps that finds no working
// day means the tables hold every day: a fault of the data, not a date to wait for.
constexpr int kMaxPassos = 366;

class TConsulta {
public:
    explicit TConsulta(TKxConnection* connection, int municipio)
    {
        TKxDataSet fixos;
        fixos.SetConnection(connection);
        fixos.SetCommandText(QStringLiteral("SELECT PK_FeriadoFixo FROM ALLFERIADOFIXO"));
        fixos.Open();
        // Values are trimmed so that padded text still matches the "dd/MM" text of
        // QDate::toString.
        for (fixos.First(); !fixos.Eof(); fixos.Next())
            m_fixos.insert(fixos.Fields(0)->AsString().trimmed());
        fixos.Close();

        m_municipal.SetConnection(connection);
        m_municipal.SetCommandText(QStringLiteral(
            "SELECT Data FROM AllFeriado WHERE FK_Municipio = :FK_MUNICIPIO AND Data = :DATA"));
        m_municipio = municipio;
    }

    bool EhFeriado(const QDate& data)
    {
        if (m_fixos.contains(data.toString(QStringLiteral("dd/MM"))))
            return true;
        // The query is closed first so the new date's parameters can be set. It is closed again
        // after reading so that no cursor stays open between calls.
        m_municipal.Close();
        m_municipal.SetParamByName(QStringLiteral("FK_MUNICIPIO"), m_municipio);
        m_municipal.SetParamByName(QStringLiteral("DATA"), data);
        m_municipal.Open();
        const bool found = !m_municipal.IsEmpty();
        m_municipal.Close();
        return found;
    }

private:
    QSet<QString> m_fixos;
    TKxDataSet m_municipal;
    int m_municipio = 0;
};

bool FimDeSemana(const QDate& data)
{
    return data.dayOfWeek() == Qt::Saturday || data.dayOfWeek() == Qt::Sunday;
}

}  // namespace feriadohandle

QDate TFeriadoHandle::AjustaDataFeriado(int municipio, bool antecipa, const QDate& data,
                                        TKxConnection* connection)
{
    using namespace feriadohandle;
    if (!data.isValid())
        return data;
    TConsulta consulta(connection ? connection : TKxConnection::GetDefault(), municipio);
    if (!consulta.EhFeriado(data))
        return data;
    // Example: for a holiday on a Friday without antecipa, Saturday and Sunday are skipped and
    // Monday is returned unless it is also a holiday.
    const int passo = antecipa ? -1 : 1;
    QDate dia = data;
    for (int i = 0; i < kMaxPassos; ++i) {
        dia = dia.addDays(passo);
        if (!FimDeSemana(dia) && !consulta.EhFeriado(dia))
            return dia;
    }
    // Reached only after kMaxPassos days in a row that were all weekend days or holidays.
    throw EKxError(QStringLiteral("-Não foi encontrado dia útil próximo de %1: verifique o cadastro de feriados.")
                       .arg(data.toString(QStringLiteral("dd/MM/yyyy"))));
}
