/*
 * Builds the SQL that selects service orders for printing. Condicao turns the three filter words
 * into a WHERE clause. SqlSelecao puts the fixed columns and joins before that clause and the
 * ordering after it. Both only build strings; the caller binds :PK_EMPRESAS, :DATAINICIAL and
 * :DATAFINAL.
 */
#include "manrelosdao.h"

QString TManRelOSDAO::Condicao(const QString& situacao, const QString& grupo, const QString& tipo)
{
    QString condicao = QStringLiteral(" WHERE OS.FK_EMPRESAS = :PK_EMPRESAS AND OS.DATAABERTURA >= :DATAINICIAL AND "
                                      "OS.DATAABERTURA <= :DATAFINAL");
    const QString s = situacao.trimmed().toUpper();
    if (s == QLatin1String("ABERTA"))
        condicao += QStringLiteral(" AND DATAFECHAMENTO IS NULL");
    else if (s == QLatin1String("FECHADA"))
        condicao += QStringLiteral(" AND DATAFECHAMENTO IS NOT NULL ");
    const QString g = grupo.trimmed().toUpper();
    if (g == QLatin1String("EXTERNA"))
        condicao += QStringLiteral(" AND OSINTERNAEXTERNA = 'E'");
    else if (g == QLatin1String("INTERNA"))
        condicao += QStringLiteral(" AND OSINTERNAEXTERNA = 'I'");
    const QString t = tipo.trimmed().toUpper();
    if (t == QLatin1String("PREVENTIVA"))
        condicao += QStringLiteral(" AND TIPOOS = 'P'");
    else if (t == QLatin1String("CORRETIVA"))
        condicao += QStringLiteral(" AND TIPOOS = 'C'");
    return condicao;
}

QString TManRelOSDAO::SqlSelecao(const QString& situacao, const QString& grupo, const QString& tipo)
{
    // The technician is left-joined, so an order without one still appears with a null
    // NOMETECNICO. The client and equipment joins are inner, so an order lacking either row is
    // left out.
    return QStringLiteral(
               "SELECT OS.PK_OS,OS.FK_CONTRATOSERVICO,OS.TIPOOS,OS.OSINTERNAEXTERNA,OS.DATAABERTURA, "
               "CF.PK_CLIFOR,CF.NOME NOMECLIFOR,OS.DATAFECHAMENTO,OS.DESCRICAODEFEITO,FK_TECNICO, T.NOME "
               "NOMETECNICO,E.PK_EQUIPAMENTO,E.DESCRICAO NOMEEQUIPAMENTO FROM MANOS OS  JOIN ALLCLIFOR CF ON "
               "(CF.PK_CLIFOR = OS.FK_CLIFOR) LEFT JOIN MANTECNICO T ON (T.PK_TECNICO = OS.FK_TECNICO) JOIN "
               "MANEQUIPAMENTO E ON (E.PK_EQUIPAMENTO = OS.FK_EQUIPAMENTO)") +
           Condicao(situacao, grupo, tipo) + QStringLiteral(" ORDER BY OS.PK_OS,OS.DATAABERTURA");
}
