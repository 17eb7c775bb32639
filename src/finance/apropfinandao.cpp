/*
 * Builds statement-and-parameter pairs (TSqlComando) over the appropriation tables and executes
 * nothing itself. Most statements bind their values by name. The cost-centre list instead pastes
 * in company keys that TCliForDAO::ListaDeChaves has already turned into numbers.
 */
#include "apropfinandao.h"

#include "clifordao.h"

#include <QStringList>

namespace apropfinandao {

// One shared column list, so the full list, the single appropriation and the parameter form return
// the same columns in the same order.
const char* const kColunas = "SELECT PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO, ATIVO, "
                             "CONTACONTABIL, OPERACIONAL FROM FINAPROPFINAN";

} // namespace apropfinandao

TSqlComando TApropFinanDAO::SqlListaApropriacoes()
{
    return {QString::fromLatin1(apropfinandao::kColunas), {}};
}

TSqlComando TApropFinanDAO::SqlApropriacao(qint64 apropriacao)
{
    return {QString::fromLatin1(apropfinandao::kColunas) + QStringLiteral(" WHERE PK_APROPFINAN = :PK_APROPFINAN"),
            {{QStringLiteral("PK_APROPFINAN"), apropriacao}}};
}

TSqlComando TApropFinanDAO::SqlApropriacaoParam()
{
    return {QString::fromLatin1(apropfinandao::kColunas) + QStringLiteral(" WHERE PK_APROPFINAN = :PK_APROPFINAN "),
            {}};
}

TSqlComando TApropFinanDAO::SqlPesquisa()
{
    return {QStringLiteral("SELECT Apelido AS \"Código\", Descricao AS \"Descrição\", Tipo, PK_ApropFinan AS \"ID\" "
                           "FROM FinApropFinan"),
            {}};
}

TSqlComando TApropFinanDAO::SqlRateioCentroCusto(qint64 rateio)
{
    // Joins the template header, which carries the appropriation, to its detail rows, which carry
    // the cost centre and percentage, giving one result row per detail row.
    return {QStringLiteral("SELECT cc.fk_apropfinan, ccadj.fk_rateiocc, ccadj.fk_centrocusto, ccadj.percrateio "
                           "FROM fatrateiocc cc "
                           "INNER JOIN fatrateioccadj ccadj ON (cc.pk_rateiocc = ccadj.fk_rateiocc) "
                           "WHERE ccadj.fk_rateiocc = :RATEIO"),
            {{QStringLiteral("RATEIO"), rateio}}};
}

TSqlComando TApropFinanDAO::SqlCentrosCusto(const QString& empresas, bool somenteAtivos)
{
    // Keys are pasted into the IN list, so only numbers get there.
    const QList<qint64> chaves = TCliForDAO::ListaDeChaves(empresas, QStringLiteral("Lista de empresas"));
    // Conditions are collected and joined with AND, so either filter may be absent, and with
    // neither no WHERE is added. Example: keys 1 and 2 with somenteAtivos give WHERE Fk_Empresas
    // IN (1,2) AND Ativo = '1'.
    QStringList condicoes;
    if (!chaves.isEmpty()) {
        QStringList lista;
        for (qint64 chave : chaves)
            lista << QString::number(chave);
        condicoes << QStringLiteral("Fk_Empresas IN (") + lista.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (somenteAtivos)
        condicoes << QStringLiteral("Ativo = '1'");
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT * FROM CONCENTROCUSTO");
    if (!condicoes.isEmpty())
        comando.Sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    // ORDER BY is appended last so that it follows any WHERE.
    comando.Sql += QStringLiteral(" ORDER BY descricao");
    return comando;
}

TSqlComando TApropFinanDAO::SqlPlanos()
{
    return {QStringLiteral("SELECT * FROM finapropplano "), {}};
}

TSqlComando TApropFinanDAO::SqlGruposPlano(qint64 plano)
{
    return {QStringLiteral("SELECT codigo, descricao, pk_apropplanogrupo FROM finapropplanogrupo "
                           "WHERE fk_apropplano = :PLANO"),
            {{QStringLiteral("PLANO"), plano}}};
}

// Both bounds are inclusive and are compared as text against the code column.
TSqlComando TApropFinanDAO::SqlApropriacoesFaixa(const QString& primeiro, const QString& ultimo)
{
    // Typed codes: bound, and cast so that a code longer than the column still compares.
    return {QStringLiteral("SELECT * FROM finapropfinan WHERE apelido >= CAST(:PRIMEIRO AS VARCHAR(8191)) "
                           "AND apelido <= CAST(:ULTIMO AS VARCHAR(8191)) ORDER BY apelido"),
            {{QStringLiteral("PRIMEIRO"), primeiro.trimmed()}, {QStringLiteral("ULTIMO"), ultimo.trimmed()}}};
}
