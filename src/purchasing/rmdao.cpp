#include "rmdao.h"

#include "kxconnection.h"
#include "kxsql.h"

QString TRMDAO::SQLPrioridades()
{
    return QStringLiteral(
        "SELECT P.PRIORIDADE AS \"Prioridade\", R.DATA AS \"Data RM\", R.SOLICITANTE AS \"Solicitante\", "
        "PN.NUMERO AS \"Num. Pedido\", PN.FK_CLIFOR AS \"Cod. Cliente\", C.NOME AS \"Cliente\", "
        "PN.PK_PEDIDONOTA, P.FK_RM "
        "FROM RMPRIORIDADE P "
        "INNER JOIN RM R ON (R.PK_RM = P.FK_RM) "
        "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = R.FK_PEDIDONOTA) "
        "LEFT JOIN ALLCLIFOR C ON (C.PK_CLIFOR = PN.FK_CLIFOR) "
        "WHERE R.FK_RMSTATUS = 1 "
        "ORDER BY P.PRIORIDADE, P.FK_RM");
}

QString TRMDAO::SQLStatus()
{
    return QStringLiteral("SELECT PK_RMSTATUS, DESCRICAO FROM rmstatus");
}

void TRMDAO::ExcluiPrioridade(qint64 rm)
{
    kxsql::Exec(GetDefaultConnection(), QStringLiteral("DELETE FROM RMPRIORIDADE WHERE FK_RM = :RM"),
                {{QStringLiteral("RM"), rm}});
}

int TRMDAO::ProximaPrioridade()
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), SQLPrioridades());
    return linhas.isEmpty() ? 1 : int(kxsql::Key(linhas.last()[0])) + 1;
}

void TRMDAO::InserePrioridade(qint64 rm)
{
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("INSERT INTO RMPRIORIDADE (PRIORIDADE, FK_RM) VALUES (:PRIORIDADE, :RM)"),
                {{QStringLiteral("PRIORIDADE"), ProximaPrioridade()}, {QStringLiteral("RM"), rm}});
}
