/*
 * Sets the physical unit of every stock movement to its product's stock unit, with one UPDATE per
 * distinct product found in the movements. The subquery reads the product's FK_UNIDADEESTOQUE, so
 * a movement whose product row does not exist gets a null unit.
 */
#include "patchcorrigeunidademovestoque.h"

#include "kxconnection.h"
#include "kxsql.h"

TPatchCorrigeUnidadeMovEstoque::TPatchCorrigeUnidadeMovEstoque()
    : TCustomPatch(11, QStringLiteral("Corrigir a unidade fisica do movimento de estoque"))
{
}

void TPatchCorrigeUnidadeMovEstoque::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    EnviaMensagem(QStringLiteral("Pesquisando o banco de dados..."));
    const QVector<kxsql::TRow> produtos =
        kxsql::Select(conexao, QStringLiteral("SELECT DISTINCT FK_PRODUTO FROM FATMOVESTOQUE ORDER BY FK_PRODUTO"));
    // One progress step per product, not per movement.
    IniciaProgresso(produtos.size());
    EnviaMensagem(QStringLiteral("Alterando os lançamentos..."));
    for (const kxsql::TRow& produto : produtos) {
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE FATMOVESTOQUE SET FK_UNIDADEFISICA = (SELECT P.FK_UNIDADEESTOQUE "
                                   "FROM FATPRODUTO P WHERE P.PK_PRODUTO = :PRODUTO) WHERE FK_PRODUTO = :PRODUTO"),
                    {{QStringLiteral("PRODUTO"), produto[0]}});
        Avanca();
    }
}
