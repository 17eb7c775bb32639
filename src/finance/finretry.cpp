#include "finretry.h"

#include "kxconnection.h"
#include "kxexception.h"

#include <ibase.h>
#include <iberror.h>

#include <thread>

namespace finretry {

// The text an update conflict leaves when a layer above the driver passed the
// failure on as a plain error.
QString TextoConflito()
{
    return EKxDatabaseError::ComposeMessage(QString(), QString(), {isc_update_conflict});
}

} // namespace finretry

QStringList TFinRetry::TabelasSaldo()
{
    return {QStringLiteral("FINCONTACORRENTESALDO"), QStringLiteral("FINCONTACORRENTESALDOTRAVA")};
}

bool TFinRetry::PerdeuDisputa(const EKxError& error, const QStringList& tabelasSaldo)
{
    if (const auto* banco = dynamic_cast<const EKxDatabaseError*>(&error)) {
        if (banco->IsUpdateConflict())
            return true;
        if (banco->IsUniqueViolation()) {
            const QString texto = banco->ServerMessage().toUpper();
            for (const QString& tabela : tabelasSaldo) {
                // The server names the constraint or the table; both carry the table's name.
                if (texto.contains(tabela.toUpper()))
                    return true;
            }
        }
        return false;
    }
    const QString conflito = finretry::TextoConflito();
    return !conflito.isEmpty() && error.Message().contains(conflito);
}

void TFinRetry::Executa(TKxConnection* connection, const std::function<void()>& work, int tentativas)
{
    TKxConnection* conexao = connection ? connection : GetDefaultConnection();
    if (conexao->InTransaction()) {
        work();
        return;
    }
    if (tentativas < 1)
        tentativas = 1;
    for (int tentativa = 1;; ++tentativa) {
        try {
            TKxTransacao transacao(conexao);
            work();
            transacao.Commit();
            return;
        } catch (const EKxError& error) {
            if (tentativa >= tentativas || !PerdeuDisputa(error))
                throw;
        }
        // Let the winner finish before the rerun.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * tentativa));
    }
}
