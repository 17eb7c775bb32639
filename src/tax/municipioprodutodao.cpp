/*
 * Builds the two parameterised selects over allMunicipioProduto and runs the rate lookup.
 */
#include "municipioprodutodao.h"

#include "kxdataset.h"
#include "kxfield.h"

#include <memory>

TSqlComando TMunicipioProdutoDAO::GetSqlPesquisa(int municipio)
{
    return {QStringLiteral("SELECT mp.pk_municipioProduto AS \"Código\", mp.fk_municipio AS \"Código Municipio\", "
                           "mp.fk_produto AS \"Código Produto\", mp.aliquotaIss AS \"Aliquota de Iss\" "
                           "FROM allMunicipioProduto mp WHERE mp.fk_municipio = :MUNICIPIO"),
            {{QStringLiteral("MUNICIPIO"), municipio}}};
}

TSqlComando TMunicipioProdutoDAO::SqlAliquotaIss(int municipio, const QString& produto)
{
    return {QStringLiteral("SELECT mp.aliquotaIss FROM allMunicipioProduto mp "
                           "WHERE mp.fk_municipio = :MUNICIPIO AND mp.fk_produto = :PRODUTO"),
            {{QStringLiteral("MUNICIPIO"), municipio}, {QStringLiteral("PRODUTO"), produto}}};
}

// Runs SqlAliquotaIss and returns the first column of the first row; no row or a null rate both
// give zero with four decimals, so a caller cannot tell a missing row from a zero rate.
TKxDecimal TMunicipioProdutoDAO::GetAliquotaIss(int municipio, const QString& produto)
{
    std::unique_ptr<TKxDataSet> query = SqlAliquotaIss(municipio, produto).CriaQuery();
    query->Open();
    if (query->IsEmpty() || query->Fields(0)->IsNull())
        return TKxDecimal(0, 4);
    return query->Fields(0)->AsBCD();
}
