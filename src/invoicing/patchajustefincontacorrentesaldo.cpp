/*
 * Rebuilds the balance rows of bank accounts from the movements that are not in situation 3 or 4,
 * read in order of account, date and key. It clears an account's balance rows when that account's
 * first movement appears, then replays each movement through AtualizaSaldoConta.
 */
#include "patchajustefincontacorrentesaldo.h"

#include "atualizasaldoconta.h"
#include "kxconnection.h"
#include "kxsql.h"
#include "patchvalor.h"

TPatchAjusteFinContaCorrenteSaldo::TPatchAjusteFinContaCorrenteSaldo()
    : TCustomPatch(19, QStringLiteral("Reconstrói Saldo de Contas Correntes no Financeiro"))
{
}

void TPatchAjusteFinContaCorrenteSaldo::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    EnviaMensagem(QStringLiteral("Lendo movimentação em contas correntes ..."));
    const QVector<kxsql::TRow> movimentos = kxsql::Select(
        conexao, QStringLiteral("SELECT FK_CONTACORRENTE, TIPOMOVTO, VALORMOVTO, DTMOVTO, DTCONCILIACAO, FK_SITUACAO "
                                "FROM FINMOVCTACORR WHERE FK_SITUACAO NOT IN (3, 4) "
                                "ORDER BY FK_CONTACORRENTE, DTMOVTO, PK_MOVCTACORR"));
    IniciaProgresso(movimentos.size());
    QVariant contaAtual;
    for (const kxsql::TRow& movimento : movimentos) {
        const int conta = movimento[0].toInt();
        // Ordering by account makes each account's delete run once, before its own movements. The
        // initially invalid QVariant makes the first row always start an account. Accounts with no
        // such movements keep their balance rows.
        if (!contaAtual.isValid() || contaAtual.toInt() != conta) {
            EnviaMensagem(QStringLiteral("Zerando saldos anteriores cta.corrente = %1...").arg(conta));
            kxsql::Exec(conexao, QStringLiteral("DELETE FROM FINCONTACORRENTESALDO WHERE FK_CONTACORRENTE = :CONTA"),
                        {{QStringLiteral("CONTA"), conta}});
            contaAtual = conta;
        }
        // Each movement moves the balance rows from its day on, as the basic
        // rebuild does, instead of writing its own value as the day's balance.
        const QString tipo = kxsql::Text(movimento[1]).trimmed();
        const TKxDecimal valor = PatchDecimal(movimento[2]);
        const QDate dtMovto = movimento[3].toDate();
        // A null reconciliation date becomes an invalid QDate.
        const QDate dtConciliacao = movimento[4].isNull() ? QDate() : movimento[4].toDate();
        const int situacao = movimento[5].toInt();
        // Situation 0 or 1 feeds only the "0" balance, situation 2 feeds both "0" and "1", and any
        // other value feeds neither.
        if (situacao <= 2)
            AtualizaSaldoConta(tipo, valor, dtMovto, dtConciliacao, conta, QStringLiteral("0"));
        if (situacao == 2)
            AtualizaSaldoConta(tipo, valor, dtMovto, dtConciliacao, conta, QStringLiteral("1"));
        Avanca();
    }
    EnviaMensagem(QStringLiteral("Ajuste de Saldos Realizado !"));
}
