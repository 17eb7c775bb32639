/*
 * Reads the value table of the indices. Every look-up goes through Abre, which creates a query,
 * binds named parameters from a map, opens it and hands ownership to the caller. The statements
 * with a row limit or a grouping are built per server kind by the Sql functions, with the kind
 * taken from the default connection. GetValoresMensais also rewrites each row's period so that
 * sorting by it follows the calendar.
 */
#include "indicedao.h"

#include "kxdataset.h"
#include "kxfield.h"

#include <QVariantMap>

namespace indicedao {

std::unique_ptr<TKxDataSet> Abre(const QString& sql, const QVariantMap& params)
{
    // The unique_ptr takes the query at once, so it is freed if binding or Open throws.
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query->SetParamByName(it.key(), it.value());
    query->Open();
    return query;
}

QDate PrimeiroDoMes(const QDate& data)
{
    // An invalid date passes through unchanged.
    return data.isValid() ? QDate(data.year(), data.month(), 1) : data;
}

// "2024/3" as "2024/03": text order is then calendar order.
QString PeriodoComDoisDigitos(const QString& periodo)
{
    const int barra = periodo.indexOf(QLatin1Char('/'));
    // Text without a slash comes back as it is. A month like "2024/11" is kept intact, because
    // rightJustified pads but never cuts.
    if (barra < 0)
        return periodo;
    const QString mes = periodo.mid(barra + 1).trimmed();
    return periodo.left(barra).trimmed() + QLatin1Char('/') + mes.rightJustified(2, QLatin1Char('0'));
}

} // namespace indicedao

QString TIndiceDAO::SqlValorIndice(TKxServerType serverType)
{
    const QString consulta = QStringLiteral("SELECT VALOR FROM ALLVLRINDICE WHERE FK_INDICE = :INDICE "
                                            "AND DATA <= :DATA ORDER BY DATA DESC");
    // For Oracle the ordered select becomes a subquery, and ROWNUM keeps its first row, the newest
    // date.
    if (serverType == KxConOracle)
        return QStringLiteral("SELECT VALOR FROM (") + consulta + QStringLiteral(") WHERE ROWNUM <= 1");
    // For other kinds the leading "SELECT" becomes "SELECT FIRST 1", which keeps only the newest
    // row.
    return QString(consulta).replace(0, 6, QStringLiteral("SELECT FIRST 1"));
}

QString TIndiceDAO::SqlUltimaData(TKxServerType serverType)
{
    const QString consulta =
        QStringLiteral("SELECT DATA FROM ALLVLRINDICE WHERE FK_INDICE = :INDICE ORDER BY DATA DESC");
    if (serverType == KxConOracle)
        return QStringLiteral("SELECT DATA FROM (") + consulta + QStringLiteral(") WHERE ROWNUM <= 1");
    return QString(consulta).replace(0, 6, QStringLiteral("SELECT FIRST 1"));
}

QString TIndiceDAO::SqlValoresMensais(TKxServerType serverType, bool incluiMesFinal)
{
    // The period is built in SQL as the year, a slash and the unpadded month, e.g. "2024/3".
    const QString periodo = QStringLiteral("kx_extract('year', DATA) || '/' || kx_extract('month', DATA)");
    // With KxConFireBiard the grouping names the first select column by position; other kinds
    // repeat the period expression. With incluiMesFinal the end bound is inclusive.
    return QStringLiteral("SELECT ") + periodo +
           QStringLiteral(" AS PERIODO, MAX(VALOR) AS VALOR FROM ALLVLRINDICE "
                          "WHERE FK_INDICE = :INDICE AND DATA >= :DATAINI AND DATA ") +
           (incluiMesFinal ? QStringLiteral("<=") : QStringLiteral("<")) +
           QStringLiteral(" :DATAFIM GROUP BY ") + (serverType == KxConFireBiard ? QStringLiteral("1") : periodo);
}

TKxDecimal TIndiceDAO::GetValorIndice(const QString& indice, const QDate& data)
{
    using namespace indicedao;
    auto query = Abre(SqlValorIndice(TKxConnection::GetDefault()->ServerType()),
                      {{QStringLiteral("INDICE"), indice}, {QStringLiteral("DATA"), data}});
    // A missing row and a null value both give 10000 at scale 4, which is 1.0000.
    if (query->IsEmpty() || query->Fields(0)->IsNull())
        return TKxDecimal(10000, 4);
    // Rescaled to four decimals, the same scale as the value used when there is no row.
    return query->Fields(0)->AsBCD().Rescaled(4);
}

std::unique_ptr<TKxDataSet> TIndiceDAO::GetValoresPeriodo(const QString& idIndice, const QDate& dataIni,
                                                         const QDate& dataFim)
{
    return indicedao::Abre(QStringLiteral("SELECT DATA, VALOR FROM ALLVLRINDICE WHERE FK_INDICE = :INDICE "
                                          "AND DATA BETWEEN :DATAINI AND :DATAFIM ORDER BY DATA"),
                           {{QStringLiteral("INDICE"), idIndice},
                            {QStringLiteral("DATAINI"), dataIni},
                            {QStringLiteral("DATAFIM"), dataFim}});
}

std::unique_ptr<TKxDataSet> TIndiceDAO::GetValoresMensais(const QString& idIndice, bool incluiMesFinal,
                                                         const QDate& dataIni, const QDate& dataFim)
{
    using namespace indicedao;
    // Both bounds move to the first day of their month. Example: 15/03/2024 to 20/05/2024 reads
    // from 01/03/2024 up to 01/05/2024, so May contributes only the values of its first day, and
    // only with incluiMesFinal.
    auto query = Abre(SqlValoresMensais(TKxConnection::GetDefault()->ServerType(), incluiMesFinal),
                      {{QStringLiteral("INDICE"), idIndice},
                       {QStringLiteral("DATAINI"), PrimeiroDoMes(dataIni)},
                       {QStringLiteral("DATAFIM"), PrimeiroDoMes(dataFim)}});
    TKxField* periodo = query->FieldByName(QStringLiteral("PERIODO"));
    // The computed column comes back read-only, so it is opened for editing to store the two-digit
    // period.
    periodo->ReadOnly = false;
    // Controls are disabled so that bound views do not refresh for each edited row.
    query->DisableControls();
    for (query->First(); !query->Eof(); query->Next()) {
        query->Edit();
        periodo->SetAsString(PeriodoComDoisDigitos(periodo->AsString()));
        query->Post();
    }
    // Rewritten for reading only: nothing here is to be written back.
    query->MergeChangeLog();
    // Sorting by the padded text puts "2024/10" after "2024/09"; unpadded, "2024/9" would sort
    // after "2024/10".
    query->SetIndexFieldNames(QStringLiteral("PERIODO"));
    query->First();
    query->EnableControls();
    return query;
}

void TIndiceDAO::SqlValoresIndice(QString& sql)
{
    // Only fills in the statement through the out parameter; nothing is opened.
    sql = QStringLiteral("SELECT v.pk_vlrIndice AS \"Código\", i.descricao AS \"Descrição\", v.data AS PERIODO "
                         "FROM allVlrIndice v JOIN allindice i ON i.pk_indice = v.fk_indice");
}

std::unique_ptr<TKxDataSet> TIndiceDAO::GetUltimaData(const QString& idIndice)
{
    return indicedao::Abre(SqlUltimaData(TKxConnection::GetDefault()->ServerType()),
                           {{QStringLiteral("INDICE"), idIndice}});
}

std::unique_ptr<TKxDataSet> TIndiceDAO::GetValorNaData(const QString& idIndice, int pkVlrIndice, const QDate& data)
{
    // Excluding pkVlrIndice stops the row being edited from matching itself.
    return indicedao::Abre(QStringLiteral("SELECT DATA FROM ALLVLRINDICE WHERE FK_INDICE = :INDICE "
                                          "AND PK_VLRINDICE <> :PK_VLRINDICE AND DATA = :DATA"),
                           {{QStringLiteral("INDICE"), idIndice},
                            {QStringLiteral("PK_VLRINDICE"), pkVlrIndice},
                            {QStringLiteral("DATA"), data}});
}

std::unique_ptr<TKxDataSet> TIndiceDAO::GetValoresNoPeriodo(const QString& idIndice, int pkVlrIndice,
                                                           const QDate& dataIni, const QDate& dataFim)
{
    // Applies the same exclusion over a range of dates.
    return indicedao::Abre(QStringLiteral("SELECT DATA FROM ALLVLRINDICE WHERE FK_INDICE = :INDICE "
                                          "AND PK_VLRINDICE <> :PK_VLRINDICE AND DATA BETWEEN :DATAINI AND :DATAFIM"),
                           {{QStringLiteral("INDICE"), idIndice},
                            {QStringLiteral("PK_VLRINDICE"), pkVlrIndice},
                            {QStringLiteral("DATAINI"), dataIni},
                            {QStringLiteral("DATAFIM"), dataFim}});
}
