#pragma once

#include "kxconnection.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <memory>

class TKxDataSet;

// Look-ups of the index values (ALLVLRINDICE) on the default connection. The
// data sets returned are open and belong to the caller.
class TIndiceDAO final {
public:
    TIndiceDAO() = delete;

    // The value of the index's newest row dated on or before `data`, with four
    // decimals; 1 when the index has no value up to that date.
    static TKxDecimal GetValorIndice(const QString& indice, const QDate& data);
    // DATA, VALOR of the index from dataIni to dataFim, both included, by date.
    static std::unique_ptr<TKxDataSet> GetValoresPeriodo(const QString& idIndice, const QDate& dataIni,
                                                         const QDate& dataFim);
    // One row per month (PERIODO "yyyy/mm", VALOR the month's greatest value),
    // in calendar order, from the month of dataIni up to the month of dataFim.
    // The end bound is the first day of the end month: with incluiMesFinal
    // only the values of that day count for it, without it none.
    static std::unique_ptr<TKxDataSet> GetValoresMensais(const QString& idIndice, bool incluiMesFinal,
                                                         const QDate& dataIni, const QDate& dataFim);
    // The list of the index-values screen: "Código", "Descrição", PERIODO.
    static void SqlValoresIndice(QString& sql);
    // One column DATA: the index's latest date (no row when it has none).
    static std::unique_ptr<TKxDataSet> GetUltimaData(const QString& idIndice);
    // DATA of the index's other values (key not pkVlrIndice) on that very date:
    // the values screen refuses a second value on one day.
    static std::unique_ptr<TKxDataSet> GetValorNaData(const QString& idIndice, int pkVlrIndice, const QDate& data);
    // DATA of the index's other values between the two dates, both included.
    static std::unique_ptr<TKxDataSet> GetValoresNoPeriodo(const QString& idIndice, int pkVlrIndice,
                                                           const QDate& dataIni, const QDate& dataFim);

    // The statements as the server kind is given them (Oracle numbers rows
    // before it orders them, so its row limit goes around an ordered select).
    // Parameters :INDICE and the dates named in each.
    static QString SqlValorIndice(TKxServerType serverType);       // :DATA
    static QString SqlUltimaData(TKxServerType serverType);
    static QString SqlValoresMensais(TKxServerType serverType, bool incluiMesFinal);  // :DATAINI, :DATAFIM
};
