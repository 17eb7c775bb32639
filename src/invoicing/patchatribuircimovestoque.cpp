/*
 * Rewrites the description of each stock movement linked to an internal control adjustment as
 * CONTROLE INTERNO N. followed by the control's number.
 */
#include "patchatribuircimovestoque.h"

#include "kxconnection.h"
#include "kxsql.h"

TPatchAtribuirCIMovEstoque::TPatchAtribuirCIMovEstoque()
    : TCustomPatch(17, QStringLiteral("Atribuir o número do controle interno no mov. de estoque"))
{
}

void TPatchAtribuirCIMovEstoque::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> movimentos = kxsql::Select(
        conexao, QStringLiteral("SELECT M.PK_MOVESTOQUE, A.FK_CONTROLEINTERNOEST FROM FATMOVESTOQUE M "
                                "LEFT JOIN FATCONTROLEINTERNOADJ A ON A.PK_CONTROLEINTERNOADJ = M.FK_CONTROLEINTERNOADJ "
                                "WHERE M.FK_CONTROLEINTERNOADJ IS NOT NULL ORDER BY M.PK_MOVESTOQUE"));
    IniciaProgresso(movimentos.size());
    EnviaMensagem(QStringLiteral("Enviando ao banco de dados..."));
    for (const kxsql::TRow& movimento : movimentos) {
        // The left join yields a null control when the adjustment row is missing; such movements
        // are skipped but still count for progress. The whole description is replaced, not
        // appended to.
        if (!movimento[1].isNull())
            kxsql::Exec(conexao,
                        QStringLiteral("UPDATE FATMOVESTOQUE SET DESCRICAO = :DESCRICAO WHERE PK_MOVESTOQUE = :CHAVE"),
                        {{QStringLiteral("DESCRICAO"), QStringLiteral("CONTROLE INTERNO N. ") + kxsql::Text(movimento[1])},
                         {QStringLiteral("CHAVE"), movimento[0]}});
        Avanca();
    }
}
