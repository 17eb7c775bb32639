/*
 * Builds the statements over the average-cost history (FATPRECOMEDIO) that the cost analyses use,
 * and runs one direct read of it. Comma lists of operation and place keys go through
 * ListaDeChaves, which binds each key as its own parameter in the same map the statement carries,
 * so no list text reaches the SQL. SQLMovimentosPrecoMedio and SQLProdutosPorGrupo only return
 * text and parameters for the caller to run, while SaldoAnterior queries the default connection
 * itself. Every history read is pinned to the table named in kTabelaLida.
 */
#include "estoquecustodao.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

#include <QStringList>

namespace {

// "IN (:L0, :L1)" for a comma list of keys, their values bound; empty for an
// empty list.
QString ListaDeChaves(const QString& lista, const QString& prefixo, QVariantMap& params)
{
    QStringList nomes;
    // Empty pieces are dropped, so "3,,7" or a trailing comma is accepted; a blank piece such as "
    // " is kept, fails to convert after trimming and throws.
    const QStringList partes = lista.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& parte : partes) {
        bool ok = false;
        const qint64 chave = parte.trimmed().toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-Lista de códigos inválida: ") + lista);
        // Names are numbered by position under the caller's prefix, e.g. "3, 7" with "OP" binds
        // OP0=3 and OP1=7 and yields "IN (:OP0, :OP1)"; distinct prefixes keep two lists apart in
        // one map.
        const QString nome = prefixo + QString::number(nomes.size());
        params.insert(nome, chave);
        nomes << QLatin1Char(':') + nome;
    }
    // The empty result tells callers to leave the condition out entirely, since "IN ()" is not
    // valid SQL.
    return nomes.isEmpty() ? QString() : QStringLiteral("IN (") + nomes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The readings take the permanent table's rows, as the engine's average cost
// does, whatever valuation table the session's preferences post to.
const QString kTabelaLida = QStringLiteral("PERM");

TKxDecimal Quatro(const QVariant& value)
{
    // A null column becomes zero at four decimals and any other value is rescaled to four, so both
    // outputs of SaldoAnterior share one scale.
    return value.isNull() ? TKxDecimal(0, 4) : value.value<TKxDecimal>().Rescaled(4);
}

} // namespace

TSqlComando TEstoqueCustoDAO::SQLMovimentosPrecoMedio(int empresa, int grupoDe, int grupoAte, const QDate& dataDe,
                                                      const QDate& dataAte, const QString& operacoes,
                                                      const QString& locais)
{
    TSqlComando comando;
    // Both lists are bound before the fixed parameters are added; the OP and LOCAL prefixes keep
    // their names apart from DATADE, EMPRESA and the rest.
    const QString emOperacoes = ListaDeChaves(operacoes, QStringLiteral("OP"), comando.Params);
    const QString emLocais = ListaDeChaves(locais, QStringLiteral("LOCAL"), comando.Params);
    // A history row of type 'CO' is reported as an entry ('E') and any other type as an exit
    // ('S'). The movement and internal-control joins are LEFT, so history rows without a movement
    // still appear when no place list is given.
    comando.Sql = QStringLiteral(
        "SELECT PD.FK_GRUPOPROD, GP.DESCRICAO AS GRUPODESCR, PM.FK_PRODUTO, PD.DESCRICAO AS PRODDESCR, PM.DATA, "
        "PM.QTDE AS QTDMOV, CASE WHEN PM.TIPO = 'CO' THEN 'E' ELSE 'S' END AS TIPOMOV, PM.PRECOUNIT AS VLRUNIT, "
        "PM.CUSTOMEDIOUNIT AS CUSTOMEDIO, PM.QTDETOTAL AS QTDESTOQUE, PM.CUSTOMEDIOTOTAL, PM.PRECOTOTAL AS VLRTOTAL, "
        "PM.PK_PRECOMEDIO, MOV.DESCRICAO "
        "FROM FATPRECOMEDIO PM "
        "INNER JOIN FATPRODUTO PD ON (PD.PK_PRODUTO = PM.FK_PRODUTO) "
        "LEFT JOIN FATGRUPOPROD GP ON (GP.PK_GRUPOPROD = PD.FK_GRUPOPROD) "
        "LEFT JOIN FATMOVESTOQUE MOV ON (MOV.PK_MOVESTOQUE = PM.FK_MOVESTOQUE) "
        "LEFT JOIN FATCONTROLEINTERNOADJ CI ON (CI.PK_CONTROLEINTERNOADJ = MOV.FK_CONTROLEINTERNOADJ)");
    // The operation list is appended to the ON condition of the internal-control LEFT JOIN just
    // above, so it goes straight after that join's text and before any other join.
    if (!emOperacoes.isEmpty())
        comando.Sql += QStringLiteral(" AND CI.FK_OPERFISICA ") + emOperacoes;
    // With places, an INNER JOIN to the place table is added whose condition also requires the
    // movement's place in the list, dropping history rows whose movement is elsewhere or missing.
    if (!emLocais.isEmpty())
        comando.Sql += QStringLiteral(" INNER JOIN FATLOCALESTOQUE EST ON (EST.PK_LOCALESTOQUE = MOV.FK_LOCALESTOQUE) "
                                      "AND MOV.FK_LOCALESTOQUE ") + emLocais;
    // Ordering by product, date and key keeps each product's rows together and, within one day, in
    // key order.
    comando.Sql += QStringLiteral(
        " WHERE PM.DATA BETWEEN :DATADE AND :DATAATE"
        " AND PD.FK_GRUPOPROD BETWEEN :GRUPODE AND :GRUPOATE"
        " AND PM.FK_EMPRESAS = :EMPRESA AND PM.TIPOTABELA = :TIPOTABELA"
        " ORDER BY PM.FK_PRODUTO, PM.DATA, PM.PK_PRECOMEDIO");
    comando.Params.insert(QStringLiteral("DATADE"), dataDe);
    comando.Params.insert(QStringLiteral("DATAATE"), dataAte);
    comando.Params.insert(QStringLiteral("GRUPODE"), grupoDe);
    comando.Params.insert(QStringLiteral("GRUPOATE"), grupoAte);
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    comando.Params.insert(QStringLiteral("TIPOTABELA"), kTabelaLida);
    return comando;
}

// Both group bounds are inclusive, and only products whose group exists appear because the group
// join is INNER.
TSqlComando TEstoqueCustoDAO::SQLProdutosPorGrupo(int grupoDe, int grupoAte)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT DISTINCT PD.PK_PRODUTO, PD.FK_GRUPOPROD, GP.DESCRICAO, PD.DESCRICAO AS DESCRICAOPROD "
        "FROM FATPRODUTO PD INNER JOIN FATGRUPOPROD GP ON (GP.PK_GRUPOPROD = PD.FK_GRUPOPROD) "
        "WHERE PD.FK_GRUPOPROD BETWEEN :GRUPODE AND :GRUPOATE ORDER BY PD.PK_PRODUTO");
    comando.Params.insert(QStringLiteral("GRUPODE"), grupoDe);
    comando.Params.insert(QStringLiteral("GRUPOATE"), grupoAte);
    return comando;
}

bool TEstoqueCustoDAO::SaldoAnterior(int empresa, const QString& produto, const QDate& data, const QString& locais,
                                     TKxDecimal& quantidade, TKxDecimal& valor)
{
    QVariantMap params{{QStringLiteral("EMPRESA"), empresa},
                       {QStringLiteral("PRODUTO"), produto},
                       {QStringLiteral("DATA"), data},
                       {QStringLiteral("TIPOTABELA"), kTabelaLida}};
    const QString emLocais = ListaDeChaves(locais, QStringLiteral("LOCAL"), params);
    // FIRST 1 with the descending order below picks the latest row on or before the date; among
    // rows of that day the highest key wins.
    QString sql = QStringLiteral("SELECT FIRST 1 PM.QTDETOTAL, PM.CUSTOMEDIOTOTAL FROM FATPRECOMEDIO PM ");
    if (!emLocais.isEmpty())
        sql += QStringLiteral("INNER JOIN FATMOVESTOQUE MOV ON (MOV.PK_MOVESTOQUE = PM.FK_MOVESTOQUE) "
                              "INNER JOIN FATLOCALESTOQUE EST ON (EST.PK_LOCALESTOQUE = MOV.FK_LOCALESTOQUE) "
                              "AND MOV.FK_LOCALESTOQUE ") + emLocais + QLatin1Char(' ');
    sql += QStringLiteral("WHERE PM.FK_EMPRESAS = :EMPRESA AND PM.FK_PRODUTO = :PRODUTO AND PM.DATA <= :DATA "
                          "AND PM.TIPOTABELA = :TIPOTABELA ORDER BY PM.DATA DESC, PM.PK_PRECOMEDIO DESC");
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), sql, params);
    // Both outputs are zeroed before the check, so a false return leaves them at 0 with four
    // decimals.
    quantidade = TKxDecimal(0, 4);
    valor = TKxDecimal(0, 4);
    if (linhas.isEmpty())
        return false;
    quantidade = Quatro(linhas[0][0]);
    valor = Quatro(linhas[0][1]);
    return true;
}
