/*
 * Builds the SQL texts of the royalty licensors register: plain strings where nothing is filtered,
 * and TSqlComando text-plus-parameter pairs where a licensor or product narrows the query, so
 * those values never enter the text.
 */
#include "uroyaltiesinfodao.h"

QString TuRoyaltiesInfoDAO::SqlFornecedoresDisponiveis()
{
    return QStringLiteral("SELECT cl.pk_clifor, cl.nome FROM allclifor cl WHERE cl.receitadespesa = 'D' "
                          "AND cl.pk_clifor NOT IN (SELECT rf.fk_clifor FROM royaltiesfornecedores rf)");
}

// The inner join drops a licensor whose party row is missing from allclifor; the list is sorted by
// the party's name.
QString TuRoyaltiesInfoDAO::SqlLicenciadores()
{
    return QStringLiteral("SELECT rf.pk_royaltiesfornecedores, rf.fk_clifor, cl.nome, rf.fk_condpagto, cl.referencia "
                          "FROM royaltiesfornecedores rf INNER JOIN allclifor cl ON cl.pk_clifor = rf.fk_clifor "
                          "ORDER BY cl.nome");
}

// FIRST 1 in key order gives the lowest condition key, or no row at all when the table is empty.
QString TuRoyaltiesInfoDAO::SqlPrimeiraCondPagto()
{
    return QStringLiteral("SELECT FIRST 1 pk_condpagto FROM fatcondpagto ORDER BY pk_condpagto");
}

// A count above zero means the licensor already has a row for this product.
TSqlComando TuRoyaltiesInfoDAO::SqlContaProdutoLicenciador(qint64 licenciador, const QString& produto)
{
    return {QStringLiteral("SELECT COUNT(*) AS qtde FROM produtoroyalties WHERE fk_clifor = :LICENCIADOR "
                           "AND fk_produto = :PRODUTO"),
            {{QStringLiteral("LICENCIADOR"), licenciador}, {QStringLiteral("PRODUTO"), produto}}};
}

TSqlComando TuRoyaltiesInfoDAO::SqlProdutosLicenciador(qint64 licenciador)
{
    return {QStringLiteral("SELECT Pr.pk_produtoroyalties, Pr.fk_produto, Pr.fk_clifor, Pr.percentual, Pr.aliqpis, "
                           "Pr.aliqcofins FROM produtoroyalties Pr WHERE Pr.fk_clifor = :LICENCIADOR "
                           "ORDER BY Pr.fk_produto"),
            {{QStringLiteral("LICENCIADOR"), licenciador}}};
}
