#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QtGlobal>

#include <memory>

class TKxDataSet;

// The statements of a note's commission forecasts (FATCOMISSAO rows tied to
// the note by PEDIDONOTACOMISSAOLINK), the look-up of a salesman's seller
// record and the listing of contract commissions. Class functions without
// state; every value reaches the SQL bound, and each writing function works
// inside the caller's transaction (or a short one of its own without it).
class TComissaoDAO final {
public:
    TComissaoDAO() = delete;

    // The note's forecasts and then its links are deleted.
    static void ApagaComissoesNota(qint64 pkNota);
    // The note's forecasts, opened; the caller owns them and may append rows
    // (FATCOMISSAO takes the key from its generator).
    static std::unique_ptr<TKxDataSet> GetFatComissaoNota(qint64 pkNota);
    static TSqlComando SqlFatComissaoNota(qint64 pkNota);
    // One link to the note for every forecast row of the data set.
    static void GravaLinksNota(TKxDataSet* dataSet, qint64 pkNota);
    // pk_cliForVend of the seller record of the salesman party; 0 when he has none.
    static qint64 GetPkCliForVend(qint64 pkVendedor);
    // Contract commissions of the session company generated between the
    // dates, with a percentage above 0. With soCobrancaUnica only contract
    // items charged by exactly one active charge; with both salesman bounds
    // above 0 only the salesmen between them.
    static TSqlComando SqlComissoesContrato(qint64 vendedorIni, qint64 vendedorFim, const QDate& dataIni,
                                            const QDate& dataFim, bool soCobrancaUnica);
};
