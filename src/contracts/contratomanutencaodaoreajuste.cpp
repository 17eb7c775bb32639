// The queries of the index adjustment run.
#include "contratomanutencaodao.h"

namespace {

// Builds the FROM and WHERE tail shared by both contract lists; statusFora is pasted into NOT IN
// as raw text, so callers pass a comma-separated list of status codes, while :EMPRESA and :DATA
// stay named parameters that the caller binds. A contract or item with no final validity date
// counts as still valid, and an item whose SITUACAO is null counts as 'A', so only items marked
// 'F' drop out.
QString CondicoesReajuste(const QString& statusFora, int periodoCobranca)
{
    QString sql = QStringLiteral(
                      "FROM CONTRATO ctr "
                      "JOIN CONTRATOITEM item ON item.FK_CONTRATO = ctr.PK_CONTRATO "
                      "JOIN ALLCLIFOR cli ON cli.PK_CLIFOR = ctr.FK_CLIFOR "
                      "WHERE ctr.FK_EMPRESA = :EMPRESA "
                      "AND (ctr.DATAFINALVALIDADE IS NULL OR ctr.DATAFINALVALIDADE >= :DATA) "
                      "AND ctr.FK_CONTRATOSTATUS NOT IN (%1) "
                      "AND COALESCE(item.SITUACAO, 'A') <> 'F' "
                      "AND (item.DATAFINALVALIDADE IS NULL OR item.DATAFINALVALIDADE >= :DATA) ")
                      .arg(statusFora);
    // Zero or a negative value means any billing period; for example 3 appends "AND
    // item.FK_PERIODOCOBRANCA = 3 ", with the number written into the text rather than bound.
    if (periodoCobranca > 0)
        sql += QStringLiteral("AND item.FK_PERIODOCOBRANCA = %1 ").arg(periodoCobranca);
    return sql;
}

} // namespace

TSqlComando TContratoManutencaoDAO::GetSQLContratosReajuste(int empresa, const QDate& data, int periodoCobranca)
{
    // DISTINCT is needed because the item join yields one row per item, and only one row per
    // contract is wanted; statuses 4, 6 and 5 are left out here.
    return {QStringLiteral("SELECT DISTINCT cli.PK_CLIFOR, cli.NOME, ctr.PK_CONTRATO, ctr.NUMEROCONTRATO ") +
                CondicoesReajuste(QStringLiteral("4, 6, 5"), periodoCobranca) +
                QStringLiteral("ORDER BY cli.NOME, ctr.NUMEROCONTRATO"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DATA"), data}}};
}

TSqlComando TContratoManutencaoDAO::GetSQLContratosProcessar(int empresa, const QDate& data, int periodoCobranca,
                                                             bool todos, const QStringList& chaves)
{
    QString sql = QStringLiteral("SELECT DISTINCT cli.PK_CLIFOR, cli.NOME, ctr.PK_CONTRATO, ctr.NUMEROCONTRATO ") +
                  CondicoesReajuste(QStringLiteral("4, 5"), todos ? periodoCobranca : 0);
    if (!todos) {
        // No contract chosen: the list is "0" and nothing qualifies.
        QStringList lista;
        // Keys that don't parse as integers are dropped and the rest are rewritten from the parsed
        // number, so only digits reach the IN list; for example {"12", "x", "7"} gives "IN
        // (12,7)".
        for (const QString& chave : chaves) {
            bool ok = false;
            const qint64 valor = chave.toLongLong(&ok);
            if (ok)
                lista << QString::number(valor);
        }
        sql += QStringLiteral("AND ctr.PK_CONTRATO IN (%1) ")
                   .arg(lista.isEmpty() ? QStringLiteral("0") : lista.join(QLatin1Char(',')));
    }
    sql += QStringLiteral("ORDER BY cli.NOME, ctr.NUMEROCONTRATO");
    return {sql, {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DATA"), data}}};
}

TSqlComando TContratoManutencaoDAO::GetSQLContratosReajustados(int empresa, const QDate& primeiroDia,
                                                               const QDate& ultimoDia)
{
    // Lists each contract with at least one active adjustment dated from primeiroDia to ultimoDia,
    // both ends included by BETWEEN; the LEFT JOIN keeps contracts whose client row is missing,
    // with a null name in the sort.
    return {QStringLiteral("SELECT DISTINCT C.FK_CLIFOR, CF.NOME, C.PK_CONTRATO, C.NUMEROCONTRATO "
                           "FROM CONTRATO C "
                           "JOIN CONTRATOITEM I ON I.FK_CONTRATO = C.PK_CONTRATO "
                           "JOIN CONTRATOITEMREAJUSTE R ON R.FK_CONTRATOITEM = I.PK_CONTRATOITEM "
                           "LEFT JOIN ALLCLIFOR CF ON CF.PK_CLIFOR = C.FK_CLIFOR "
                           "WHERE C.FK_EMPRESA = :EMPRESA AND R.ATIVO = '1' "
                           "AND R.DATAREAJUSTE BETWEEN :INICIO AND :FIM "
                           "ORDER BY CF.NOME"),
            {{QStringLiteral("EMPRESA"), empresa},
             {QStringLiteral("INICIO"), primeiroDia},
             {QStringLiteral("FIM"), ultimoDia}}};
}
