#pragma once

#include "kxvalues.h"
#include "sqlcomando.h"

#include <QDate>
#include <QList>
#include <QString>

// The queries of the received cheques (FINCHEQUETERCEIRO), their states and
// the settlements they paid. Typed values travel bound; the date column is
// one of the cheque's own date columns, and lists of keys are integers.
class TChequeTerceiroDAO final {
public:
    TChequeTerceiroDAO() = delete;

    // The cheques, one row each however many titles they touched. Criteria
    // left at 0, empty or invalid are left out; `valorOriginal` adds the
    // constant column VALORORIGINAL (0.00) the wizards keep the face value in.
    // Kind "F" filters by the supplier of the payables the cheque paid, any
    // other by the client of the receivables it settled; in simple
    // registration mode by the client stored on the cheque.
    static TSqlComando SqlChequeTerceiro(bool valorOriginal, int status, const QString& colunaData,
                                         const QDate& dataIni, const QDate& dataFim, const QString& tipoCliFor,
                                         qint64 cliFor, const QString& numero, const QString& referencia,
                                         const TKxDecimal& valor, qint64 conta, bool simplesCadastro);
    // The cheques still in the company's hands, the earliest cashable first.
    static TSqlComando SqlChequesEmCarteira(bool valorOriginal, bool simplesCadastro);
    static TSqlComando SqlCRecLink();
    static TSqlComando SqlCPagLink();
    static TSqlComando SqlStatus();
    // For each cheque of the list, the number of the receivable title it
    // settled (ORIG) and of the payable title it paid (DEST), each the title of
    // the lowest key when there are several.
    static TSqlComando SqlDocumentos(const QList<qint64>& cheques);
    // The cheques of the list with every column, by key.
    static TSqlComando SqlChequesPorChaves(const QList<qint64>& cheques);

    // True for the date columns a period may apply to.
    static bool ColunaDataValida(const QString& coluna);
    // "K IN (1,2) OR K IN (...)": Firebird takes at most 1500 values per list.
    static QString CondicaoChaves(const QString& coluna, const QList<qint64>& chaves);
};
