/*
 * Reads a statement's whole result on the default connection into two containers the caller owns.
 * Named parameters become positional ones, and each is bound by name from the command's Params.
 * Every row is appended, with its columns indexed by upper-case alias.
 */
#include "spedvalores.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "kxconnection.h"

namespace spedvalores {

void LeLinhas(const TSqlComando& comando, QHash<QString, int>& colunas, QVector<QVector<QVariant>>& linhas)
{
    TKxConnection* conexao = GetDefaultConnection();
    QStringList nomes;
    const QString texto = FbReplaceNamedParams(comando.Sql, &nomes);
    conexao->RunInTransaction(
        [&](TFbTransaction& transacao) {
            TFbDatabase& banco = conexao->Database();
            std::unique_ptr<TFbStatement> st = banco.TakeStatement(texto, transacao);
            for (int i = 0; i < nomes.size(); ++i)
                st->SetParam(i, comando.Params.value(nomes.at(i)));
            st->Execute();
            const QVector<TFbColumn>& cols = st->Columns();
            // Two aliases that differ only in case keep the later column's index.
            for (int i = 0; i < cols.size(); ++i)
                colunas.insert(cols[i].Alias.toUpper(), i);
            while (st->Fetch()) {
                QVector<QVariant> linha;
                st->TakeRow(linha);
                linhas.append(std::move(linha));
            }
            banco.KeepStatement(std::move(st));
        },
        true);
}

} // namespace spedvalores
