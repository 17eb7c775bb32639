#pragma once

#include "sqlcomando.h"

#include "kxvalues.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>

// The release of equipment pre-contracts: the pre-contracts of a company in
// an issue-date range, the price approvals of their items, the completeness
// of each marked one and its release into a contract of a client. The
// release only changes the contract's kind ("P" to "C") and makes its party
// a client; every update of one release is in one transaction.
class TLiberacaoPreContratoHandle final {
public:
    TLiberacaoPreContratoHandle() = delete;

    // The status of the pre-contracts the release lists.
    static constexpr int StatusPreContrato = 2;
    // Price approvals of contract items: the kind of limit, the document kind
    // and the activity the authorisations are asked under.
    static constexpr int TipoAlcada = 6;
    static constexpr int TipoDocumento = 36;
    static inline const QString Atividade = QStringLiteral("ACTVENDASSERVICOSCONTSERV");

    struct TMarcado {
        qint64 Contrato = 0;
        qint64 Cliente = 0;
        TKxDecimal Total;
    };

    // The pre-contracts (kind "P", status 2) of the company issued in the
    // range, by number.
    static TSqlComando SqlPreContratos(int empresa, const QDate& inicial, const QDate& final);
    // The items of one pre-contract with the product's short description.
    static TSqlComando SqlItens(qint64 contrato);

    // The price lies within the tolerance the price table gives the product
    // (both bounds included, each rounded to four decimals); a product the
    // table lacks is always within.
    static bool PrecoNaTolerancia(qint64 tabPreco, const QString& produto, const TKxDecimal& preco);

    // The items of the contract priced out of tolerance and not authorised to
    // the logged user go to naoAutorizados; those with his request pending to
    // solicitados (keys as text). The lists are added to, not cleared.
    static void VerificaAlcada(qint64 contrato, qint64 tabPreco, QSet<QString>& naoAutorizados,
                               QSet<QString>& solicitados);

    // What keeps the pre-contract from being released, as the message to
    // show ("O campo ... não pode estar em branco!" or the check's own
    // text); empty when complete.
    static QString Pendencia(qint64 cliente, qint64 contrato);
    // The first marked pre-contract's missing data, as Pendencia tells it;
    // then, with the company's credit limit in use, the credit of each one's
    // party for its total (its refusal raised as it stands). Empty when all
    // pass.
    static QString VerificaPreContratos(int empresa, const QVector<TMarcado>& marcados);
    // Each party becomes a client and each contract kind "C", in one
    // transaction (the caller's when one is open): all or none.
    static void Libera(const QVector<TMarcado>& marcados);
};
