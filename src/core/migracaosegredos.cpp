#include "migracaosegredos.h"

#include "kxconnection.h"
#include "kxsql.h"

const QVector<TMigracaoSegredos::TColuna>& TMigracaoSegredos::Colunas()
{
    using F = TCofreSegredos::TFormaAntiga;
    static const QVector<TColuna> colunas = {
        {QStringLiteral("CONFIGGERAL"), QStringLiteral("INTERCHANGESENHA"), F::Clara},
        {QStringLiteral("CONFIGGERAL"), QStringLiteral("TRESVELSENHA"), F::Codificada},
        // Passwords saved before the user register encoded them are as typed.
        {QStringLiteral("WFCOOPERADOR"), QStringLiteral("MAILPASSWORD"), F::CodificadaOuClara},
        {QStringLiteral("ALLEMPRESAS"), QStringLiteral("SENHAWSNFSE"), F::Codificada},
        {QStringLiteral("ALLCONTACORRENTE"), QStringLiteral("CLIENT_SECRET"), F::Codificada},
        {QStringLiteral("ALLCONTACORRENTE"), QStringLiteral("CHAVE"), F::Codificada},
    };
    return colunas;
}

namespace migracaosegredos {

// The column's length in characters; 0 when the database lacks it.
int Tamanho(TKxConnection* connection, const QString& tabela, const QString& coluna)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        connection,
        QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = :T AND RF.RDB$FIELD_NAME = :C"),
        {{QStringLiteral("T"), tabela}, {QStringLiteral("C"), coluna}});
    return linhas.isEmpty() ? 0 : int(kxsql::Key(linhas.first().value(0)));
}

}  // namespace migracaosegredos

int TMigracaoSegredos::Executa(TKxConnection* connection)
{
    int regravados = 0;
    TKxTransacao transacao(connection);
    for (const TColuna& c : Colunas()) {
        const int tamanho = migracaosegredos::Tamanho(connection, c.Tabela, c.Coluna);
        if (tamanho <= 0)
            continue;
        // The names come from the table above, never from outside.
        const QVector<kxsql::TRow> antigos = kxsql::Select(
            connection,
            QStringLiteral("SELECT DISTINCT %2 FROM %1 WHERE %2 IS NOT NULL AND %2 NOT STARTING WITH :P")
                .arg(c.Tabela, c.Coluna),
            {{QStringLiteral("P"), TCofreSegredos::Prefixo}});
        for (const kxsql::TRow& linha : antigos) {
            const QString antigo = kxsql::Text(linha.value(0));
            const std::optional<QString> novo = TCofreSegredos::Atualiza(antigo, c.Antiga);
            if (!novo || novo->size() > tamanho)
                continue;
            // Rows that kept the same secret get the same stored value: what
            // was equal before stays equal, and nothing more is told.
            regravados += int(kxsql::Exec(connection,
                                          QStringLiteral("UPDATE %1 SET %2 = :NOVO WHERE %2 = :ANTIGO").arg(c.Tabela, c.Coluna),
                                          {{QStringLiteral("NOVO"), *novo}, {QStringLiteral("ANTIGO"), antigo}}));
        }
    }
    transacao.Commit();
    return regravados;
}
