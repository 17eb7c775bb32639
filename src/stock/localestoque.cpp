/*
 * Answers the stock-place register's checks with short queries on FATMOVESTOQUE and
 * FATPRODLOCALEST, and returns its fixed refusal texts. Each query object is owned by a unique_ptr
 * and freed when the method returns.
 */
#include "localestoque.h"

#include "kxdataset.h"
#include "kxfield.h"

#include <memory>

QString TLocalEstoque::MensagemExclusaoLocal()
{
    return QStringLiteral("Não é possível excluir um item que teve movimentação!");
}

QString TLocalEstoque::MensagemExclusaoProduto()
{
    return QStringLiteral("Não é possível excluir um item que teve movimentação !");
}

QString TLocalEstoque::MensagemEstoquePadrao()
{
    return QStringLiteral("Já existe um estoque padrão");
}

bool TLocalEstoque::ExisteMovimento(int local)
{
    // FIRST 1 stops at the first movement found, since only existence matters.
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT FIRST 1 PK_MOVESTOQUE FROM FATMOVESTOQUE WHERE FK_LOCALESTOQUE = :LOCAL")));
    query->SetParamByName(QStringLiteral("LOCAL"), local);
    query->Open();
    return !query->IsEmpty();
}

int TLocalEstoque::OutroEstoquePadrao(const QString& produto, int empresa, int local)
{
    // A row's own company is copied from its place, but rows written by other
    // means may lack it: the place's company counts as well.
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT FIRST 1 P.FK_LOCALESTOQUE FROM FATPRODLOCALEST P "
        "LEFT JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = P.FK_LOCALESTOQUE "
        "WHERE P.FK_PRODUTO = :PRODUTO AND P.ESTOQUEDEFAULT = '1' AND P.FK_LOCALESTOQUE <> :LOCAL "
        "AND (P.FK_EMPRESA = :EMPRESA OR L.FK_EMPRESAS = :EMPRESA) "
        "ORDER BY P.FK_LOCALESTOQUE")));
    // The product code is trimmed before binding, so surrounding spaces in the argument do not
    // affect the match.
    query->SetParamByName(QStringLiteral("PRODUTO"), produto.trimmed());
    query->SetParamByName(QStringLiteral("LOCAL"), local);
    query->SetParamByName(QStringLiteral("EMPRESA"), empresa);
    query->Open();
    // ORDER BY makes the answer the lowest place key when several defaults exist; 0 comes back
    // when none is found.
    return query->IsEmpty() ? 0 : query->Fields(0)->AsInteger();
}
