#include "despesadao.h"

namespace despesadao {

const QString kFiltro = QStringLiteral(" WHERE d.DATA BETWEEN :DE AND :ATE AND d.FK_EMPRESA = :EMPRESA "
                                       "AND d.FK_DESPESASTATUS = 1");

QVariantMap Parametros(int empresa, const QDate& de, const QDate& ate)
{
    return {{QStringLiteral("DE"), de}, {QStringLiteral("ATE"), ate}, {QStringLiteral("EMPRESA"), empresa}};
}

}  // namespace despesadao

QString TDespesaDAO::SqlPesquisa()
{
    return QStringLiteral("SELECT d.pk_despesa AS \"Codigo\", d.valor AS \"Valor\", d.obs AS \"Obs\", "
                          "s.descricao AS \"Status\", a.nome AS \"Nome\", d.data AS \"Data\" FROM despesa d "
                          "INNER JOIN despesastatus s ON d.fk_despesastatus = s.pk_despesastatus "
                          "INNER JOIN allclifor a ON d.fk_clifor = a.pk_clifor");
}

TSqlComando TDespesaDAO::SqlDespesasAbertas(int empresa, const QDate& de, const QDate& ate)
{
    return {QStringLiteral("SELECT a.nome AS \"Nome\", d.valor AS \"Valor\", d.obs AS \"Obs\", d.fk_clifor, "
                           "d.pk_despesa FROM despesa d "
                           "INNER JOIN despesastatus s ON d.fk_despesastatus = s.pk_despesastatus "
                           "INNER JOIN allclifor a ON d.fk_clifor = a.pk_clifor") +
                despesadao::kFiltro,
            despesadao::Parametros(empresa, de, ate)};
}

TSqlComando TDespesaDAO::SqlBloqueiaDespesasAbertas(int empresa, const QDate& de, const QDate& ate)
{
    return {QStringLiteral("SELECT d.PK_DESPESA, d.FK_CLIFOR, d.VALOR FROM DESPESA d") + despesadao::kFiltro +
                QStringLiteral(" ORDER BY d.FK_CLIFOR, d.PK_DESPESA WITH LOCK"),
            despesadao::Parametros(empresa, de, ate)};
}

TSqlComando TDespesaDAO::SqlRateioDespesasAbertas(int empresa, const QDate& de, const QDate& ate)
{
    return {QStringLiteral("SELECT rt.FK_DESPESA, rt.FK_APROPFINAN, rt.FK_CENTROCUSTO, rt.VALORRATEIO "
                           "FROM DESPESA d INNER JOIN DESPESAAPROPRATEIO rt ON rt.FK_DESPESA = d.PK_DESPESA") +
                despesadao::kFiltro + QStringLiteral(" ORDER BY rt.FK_DESPESA, rt.PK_DESPESAAPROPRATEIO"),
            despesadao::Parametros(empresa, de, ate)};
}
