#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;
class TfinCRec;

// One new instalment of a receivable renegotiation.
struct TParcelaRenegociacao {
    QString Titulo;
    QDate DtVencto;
    TKxDecimal Valor;
};

// Replaces open receivable titles of a client by new instalments, all in one
// transaction: the new titles, their links to every old title, the settlement
// of each old title for its open balance and the commissions moved to the last
// instalment are written together or not at all, so a client never owes both
// the old titles and the new instalments.
class TRenegociacaoCRecHandle final {
public:
    TRenegociacaoCRecHandle() = delete;

    // The title search of the session company limited to the client's titles
    // due in the range and still open (not cancelled, settled or renegotiated).
    static std::unique_ptr<TKxDataSet> SqlTitulos(qint64 cliente, const QDate& dataIni, const QDate& dataFim);

    // The sum of the open balances of the titles (what the client still owes,
    // a partly received title counting only for what is left).
    static TKxDecimal TotalDevido(const QStringList& chaves);

    // `total` split in `quantidade` values of cents, each rounded half to even;
    // a sum above the total lowers the first, one below it raises the last.
    static QList<TKxDecimal> DivideValor(const TKxDecimal& total, int quantidade);

    // Due date of instalment `indice` (0 the first): month `mesInicial` of
    // today's year (of the next year when that month already passed) plus
    // `indice` months, on day `dia` or the month's last day when shorter.
    static QDate Vencimento(int mesInicial, int dia, int indice, const QDate& hoje);

    // The instalments, numbered "R" + the next NUMCREC value ("000000") + "-" +
    // the instalment number in two digits.
    static QList<TParcelaRenegociacao> GeraParcelas(const TKxDecimal& total, int quantidade, int mesInicial, int dia,
                                                    const QDate& hoje);

    // Writes the renegotiation. `modelo` is a title loaded with one of the old
    // titles (the copy source; never changed); with its UsaInstrucaoCobranca
    // set the new titles take interest and fine from the client's collection
    // instruction. `chaves` are the old titles' keys. Any failure rolls the
    // whole back and reaches the caller.
    static void Renegocia(const QList<TParcelaRenegociacao>& parcelas, TfinCRec* modelo, const QStringList& chaves,
                          const QString& observacao);
};
