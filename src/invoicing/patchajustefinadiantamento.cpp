/*
 * Copies every supplier advance into the client advances table as kind P, after giving kind R to
 * client advances that have none. It reads all supplier advances in key order and checks each one
 * for a matching P row. It inserts only when no such row exists and reports progress per advance.
 */
#include "patchajustefinadiantamento.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

TPatchAjusteFinAdiantamento::TPatchAjusteFinAdiantamento()
    : TCustomPatch(20, QStringLiteral("Ajuste de Adiantamentos Realizados - Financeiro"))
{
}

void TPatchAjusteFinAdiantamento::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    EnviaMensagem(QStringLiteral("Lendo adiantamentos realizados ..."));
    const QVector<kxsql::TRow> fornecedores = kxsql::Select(
        conexao, QStringLiteral("SELECT FK_CLIFOR, TIPOMOVTO, DTADIANTAMENTO, VALOR, DESCRICAO, PK_ADIANTAMENTOFOR "
                                "FROM FINADIANTAMENTOFOR "
                                "ORDER BY PK_ADIANTAMENTOFOR"));
    // With no supplier advances the patch stops here, before the R marking runs.
    if (fornecedores.isEmpty())
        throw EKxError(QStringLiteral("-Não existem lançamentos de adiantamentos,\r\nlançados em C.Pagar à serem "
                                      "transferidos ao C.Receber !"));
    IniciaProgresso(fornecedores.size());
    // This update runs outside the try, so its failure reaches the caller without the wrapping
    // message. It comes before the inserts, which always set P.
    kxsql::Exec(conexao, QStringLiteral("UPDATE FINADIANTAMENTOCLI SET TIPO = 'R' WHERE TIPO IS NULL OR TIPO = ''"));
    try {
        for (const kxsql::TRow& adiantamento : fornecedores) {
            const QVariantMap valores{{QStringLiteral("CLIFOR"), adiantamento[0]},
                                      {QStringLiteral("TIPOMOVTO"), adiantamento[1]},
                                      {QStringLiteral("DATA"), adiantamento[2]},
                                      {QStringLiteral("VALOR"), adiantamento[3]},
                                      {QStringLiteral("DESCRICAO"), adiantamento[4]}};
            // Run again, the correction finds its earlier copies and leaves them.
            const QVector<kxsql::TRow> copia = kxsql::Select(
                conexao,
                QStringLiteral("SELECT FIRST 1 1 FROM FINADIANTAMENTOCLI WHERE TIPO = 'P' AND FK_CLIFOR = :CLIFOR "
                               "AND TIPOMOVTO IS NOT DISTINCT FROM :TIPOMOVTO "
                               "AND DTADIANTAMENTO IS NOT DISTINCT FROM :DATA AND VALOR IS NOT DISTINCT FROM :VALOR "
                               "AND DESCRICAO IS NOT DISTINCT FROM :DESCRICAO"),
                valores);
            // An empty check result means no copy exists yet. The comparisons use IS NOT DISTINCT
            // FROM, so an advance with a null type, date, value or description still matches its
            // earlier copy.
            if (copia.isEmpty()) {
                QVariantMap insere = valores;
                insere[QStringLiteral("CHAVE")] = conexao->NextID(QStringLiteral("FINADIANTAMENTOCLI"), false);
                // The copy names the supplier advance it came from: two advances
                // of one party are two rows, never one repeated origin.
                insere[QStringLiteral("ORIGEM")] = adiantamento[5];
                kxsql::Exec(conexao,
                            QStringLiteral("INSERT INTO FINADIANTAMENTOCLI (PK_ADIANTAMENTOCLI, FK_CLIFOR, TIPOMOVTO, "
                                           "DTADIANTAMENTO, VALOR, DESCRICAO, TIPO, FK_ORIGEMDOCID) VALUES (:CHAVE, "
                                           ":CLIFOR, :TIPOMOVTO, :DATA, :VALOR, :DESCRICAO, 'P', :ORIGEM)"),
                            insere);
            }
            // Progress also advances for advances that were skipped, so it always reaches the
            // count set above.
            Avanca();
        }
    } catch (const EKxError& e) {
        // Only EKxError is wrapped, with the original message after the prefix; any other
        // exception passes through unchanged.
        throw EKxError(QStringLiteral("-Erro ao tentar atualizar a tabela de adiantamentos !\r\n>>> ") + e.Message());
    }
    EnviaMensagem(QStringLiteral("Ajuste de Adiantamentos Realizado !"));
}
