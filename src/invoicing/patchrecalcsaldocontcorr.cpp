/*
 * Rebuilds bank-account balances from scratch: RefazSaldos reads every movement, deletes all
 * balance rows and re-applies each movement through AtualizaSaldoConta. Executa wires its three
 * callbacks to this correction's message, progress-start and progress-step calls. The movements
 * are read before the delete, so the rebuild works from an unchanged snapshot.
 */
#include "patchrecalcsaldocontcorr.h"

#include "atualizasaldoconta.h"
#include "kxconnection.h"
#include "kxsql.h"
#include "patchvalor.h"
#include "kxvalues.h"

TPatchRecalcSaldoContCorr::TPatchRecalcSaldoContCorr()
    : TCustomPatch(18, QStringLiteral("Recalcular saldos de contas correntes (básico)"))
{
}

void TPatchRecalcSaldoContCorr::RefazSaldos(const std::function<void(const QString&)>& mensagem,
                                            const std::function<void()>& passo, const std::function<void(int)>& inicio)
{
    TKxConnection* conexao = GetDefaultConnection();
    // Ordered by account, then date, then key, so each account's movements are applied in
    // chronological order with ties broken by insertion key.
    const QVector<kxsql::TRow> movimentos = kxsql::Select(
        conexao, QStringLiteral("SELECT TIPOMOVTO, VALORMOVTO, DTMOVTO, DTCONCILIACAO, FK_CONTACORRENTE, FK_SITUACAO "
                                "FROM FINMOVCTACORR ORDER BY FK_CONTACORRENTE, DTMOVTO, PK_MOVCTACORR"));
    // The progress maximum is set to one step per movement, matching the single passo() call at
    // the end of each iteration.
    inicio(movimentos.size());
    mensagem(QStringLiteral("Zerando saldos anteriores ..."));
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM FINCONTACORRENTESALDO"));
    for (const kxsql::TRow& movimento : movimentos) {
        const int situacao = movimento[5].toInt();
        const QString tipo = kxsql::Text(movimento[0]).trimmed();
        const TKxDecimal valor = PatchDecimal(movimento[1]);
        const QDate dtMovto = movimento[2].toDate();
        const QDate dtConciliacao = movimento[3].isNull() ? QDate() : movimento[3].toDate();
        const int conta = movimento[4].toInt();
        // Situations up to 2 are applied with flag "0", and situation 2 is applied a second time
        // with flag "1". Higher situations apply nothing but still advance the progress.
        if (situacao <= 2)
            AtualizaSaldoConta(tipo, valor, dtMovto, dtConciliacao, conta, QStringLiteral("0"));
        if (situacao == 2)
            AtualizaSaldoConta(tipo, valor, dtMovto, dtConciliacao, conta, QStringLiteral("1"));
        passo();
    }
}

void TPatchRecalcSaldoContCorr::Executa()
{
    // Only the first message that RefazSaldos sends is followed by the extra "recalculating"
    // notice. Later messages pass through unchanged.
    bool primeiraMensagem = true;
    RefazSaldos(
        [this, &primeiraMensagem](const QString& texto) {
            EnviaMensagem(texto);
            if (primeiraMensagem)
                EnviaMensagem(QStringLiteral("Recalculando os saldos..."));
            primeiraMensagem = false;
        },
        [this] { Avanca(); }, [this](int maximo) { IniciaProgresso(maximo); });
}
