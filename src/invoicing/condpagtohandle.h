#pragma once

#include "kxvalues.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>

class TCondPagto;
class TParcelaFinanceiraList;

// Turns a payment condition into the instalments of a document: due dates
// moved by the condition's kind, the fixed day or weekday and the holidays of
// the municipality; values shared by the rows, with the IPI and the ST value
// optionally split off. Reads the database only for holidays.
class TCondPagtoHandle final {
public:
    TCondPagtoHandle() = delete;

    // Split flags of the IPI and ST values: '1' stays in the shared value,
    // '2' gets an instalment of its own after the rows, '3' is added whole to
    // the first instalment. Any other character counts as '1'. `diaSemana`
    // is 1 = Sunday ... 7 = Saturday, 0 = none; `cliFor` is not used.
    static std::unique_ptr<TParcelaFinanceiraList>
    CalculaParcelas(TCondPagto* condicao, const QString& numero, const TKxDecimal& total, const QDate& dataBase,
                    int diaFixo, int municipio, const TKxDecimal& vlrIPI, const TKxDecimal& vlrSubst,
                    QChar desdobramentoIPI, QChar desdobramentoSubst, int especial, int diaSemana, int cliFor);

    // One instalment per due date, with the value and percentage of the same
    // position; the values are not adjusted here.
    static std::unique_ptr<TParcelaFinanceiraList> MontaParcelas(const QString& numero, const TKxDecimal& total,
                                                                 const QList<QDate>& vencimentos,
                                                                 const QList<TKxDecimal>& percentuais,
                                                                 const QList<TKxDecimal>& valores);
};
