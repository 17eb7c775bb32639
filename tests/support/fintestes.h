#pragma once

// Small helpers the payables and receivables tests share: decimals typed as
// text, the text of what an action raised, and one column read back.
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxvalues.h"
#include "runtimesession.h"
#include "kxsql.h"

#include <QString>
#include <QVariantMap>

#include <functional>

namespace fintestes {

// Bank account 1 of company 1, the account the titles of the tests use.
inline constexpr const char* kContaCaixa =
    "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES (1, 1, '1234-5', 'CAIXA')";

// Company 1 and operator 1 in session, as the titles and write-offs record them.
inline void SessaoPadrao()
{
    RunTimeSession()->SetCompany(1);
    RunTimeSession()->GetERPInfo()->IdCooperador = 1;
}

inline TKxDecimal Dec(const char* texto)
{
    TKxDecimal d;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &d);
    return d;
}

// The value with two places, "103.50", whatever scale it has.
inline QString Txt(const TKxDecimal& valor)
{
    return valor.Rescaled(2).ToString();
}

// The text of what the action raised: "<abort>" for the silent abort,
// "<sem exceção>" when it raised nothing.
inline QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxAbort&) {
        return QStringLiteral("<abort>");
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<sem exceção>");
}

// The first column of the first row, trimmed; "<null>" when none.
inline QString Coluna(TKxConnection* c, const QString& sql, const QVariantMap& params = {})
{
    const auto linhas = kxsql::Select(c, sql, params);
    return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("<null>") : linhas[0][0].toString().trimmed();
}

} // namespace fintestes
