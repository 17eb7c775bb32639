#pragma once

#include <QDate>
#include <QString>
#include <memory>

class TKxDataSet;

// The one door the index screens and the value object use for the index
// look-ups. The data sets returned are open and belong to the caller.
class TIndiceFacade final {
public:
    TIndiceFacade() = delete;

    // DATA: the index's latest value date; no row when it has none.
    static std::unique_ptr<TKxDataSet> UltimaData(const QString& indice);
    // The index's other values (key not pkVlrIndice) on that day.
    static std::unique_ptr<TKxDataSet> DataExistente(const QString& indice, int pkVlrIndice, const QDate& data);
    // The index's other values between the two dates, both included.
    static std::unique_ptr<TKxDataSet> PeriodoExistente(const QString& indice, int pkVlrIndice,
                                                        const QDate& dataIni, const QDate& dataFim);
};
