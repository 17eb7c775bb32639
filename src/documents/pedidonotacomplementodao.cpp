/*
 * Builds the parameterized queries behind the complement searches and reads the first column of
 * the first row as a key. Every search starts from one shared SELECT that joins active complements
 * to their links by kind and id. Extra AND clauses, each with its own parameter, are appended for
 * contract type, municipality or product. Chave turns a missing or null result into -1, so callers
 * test for a key above 0.
 */
#include "pedidonotacomplementodao.h"

#include <QVariant>

namespace pedidonotacomplementodao {

qint64 Chave(const TSqlComando& comando)
{
    // Only the first row counts; kSelect has no ORDER BY, so the query itself does not fix which
    // of several matching complements comes back.
    const QVariant valor = comando.PrimeiroValor();
    return valor.isValid() && !valor.isNull() ? valor.toLongLong() : -1;
}

// Every filter appended later follows this WHERE and narrows it with AND.
const QString kSelect = QStringLiteral(
    "SELECT pc.pk_pedidoNotaComplemento FROM PedidoNotaComplemento pc "
    "INNER JOIN PedidoNotaComplementoLink pcl ON (pcl.fk_pedidoNotaComplemento = pc.pk_pedidoNotaComplemento) "
    "WHERE pc.ativo = 1 AND pcl.tipoLink = :TIPO AND pcl.idLink = :ID");

} // namespace pedidonotacomplementodao

TSqlComando TPedidoNotaComplementoDAO::SqlListaComplementos()
{
    return {QStringLiteral("SELECT pc.descricao AS \"Descrição\", pc.pk_pedidoNotaComplemento AS \"código\", "
                           "pc.ativo AS \"ATIVO\", pc.fk_macro AS \"Fórmula\", fm.descricao AS \"Descrição da Fórmula\", "
                           "pc.fk_condPagto AS \"Pagamento\", pc.fk_operNotaFinalidade AS \"Oper.Nota\", "
                           "pc.fk_serieNota AS \"Série\", pc.desdobramentoIpi AS \"Ipi\", "
                           "pc.fk_operFisica AS \"Oper.Física\" "
                           "FROM PedidoNotaComplemento pc LEFT JOIN FatMacro fm ON (fm.pk_macro = pc.fk_macro) "
                           "ORDER BY pc.descricao"),
            {}};
}

qint64 TPedidoNotaComplementoDAO::GetComplementoPorLink(int tipoLink, qint64 id, int contratoTipo, int municipio)
{
    TSqlComando comando{pedidonotacomplementodao::kSelect, {{QStringLiteral("TIPO"), tipoLink},
                                                            {QStringLiteral("ID"), id}}};
    // A contract type or municipality of 0 or below adds no condition, so links are matched
    // whatever their fk_contratotipo or fk_municipio; for example, (13, 5, 0, 0) finds any kind-13
    // link of id 5.
    if (contratoTipo > 0) {
        comando.Sql += QStringLiteral(" AND pcl.fk_contratotipo = :CONTRATOTIPO");
        comando.Params.insert(QStringLiteral("CONTRATOTIPO"), contratoTipo);
    }
    if (municipio > 0) {
        comando.Sql += QStringLiteral(" AND pcl.fk_municipio = :MUNICIPIO");
        comando.Params.insert(QStringLiteral("MUNICIPIO"), municipio);
    }
    return pedidonotacomplementodao::Chave(comando);
}

qint64 TPedidoNotaComplementoDAO::GetComplementoPorProduto(int tipoLink, qint64 id, const QString& produto)
{
    // Unlike GetComplementoPorLink, the product condition is always added, even for an empty
    // product.
    const TSqlComando comando{pedidonotacomplementodao::kSelect + QStringLiteral(" AND pcl.fk_produto = :PRODUTO"),
                              {{QStringLiteral("TIPO"), tipoLink},
                               {QStringLiteral("ID"), id},
                               {QStringLiteral("PRODUTO"), produto}}};
    return pedidonotacomplementodao::Chave(comando);
}
