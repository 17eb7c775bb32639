#include "contratomanutencaodao.h"

#include "kxconnection.h"

QString TContratoManutencaoDAO::ProximoNumero(int empresa)
{
    const qint64 valor =
        GetDefaultConnection()->GenId(QStringLiteral("NEXTPEDIDOCONTRATO") + QString::number(empresa), 1);
    return QStringLiteral("%1").arg(valor, 6, 10, QLatin1Char('0'));
}

TSqlComando TContratoManutencaoDAO::GetSQLReajustesMes(int empresa, const QDate& primeiroDia, const QDate& ultimoDia)
{
    return {QStringLiteral("SELECT C.PK_CONTRATO, C.NUMEROCONTRATO, C.FK_CLIFOR, CF.NOME, R.PK_CONTRATOITEMREAJUSTE, "
                           "R.DATAREAJUSTE, R.ATIVO, R.FK_CONTRATOITEM "
                           "FROM CONTRATOITEMREAJUSTE R "
                           "JOIN CONTRATOITEM I ON I.PK_CONTRATOITEM = R.FK_CONTRATOITEM "
                           "JOIN CONTRATO C ON C.PK_CONTRATO = I.FK_CONTRATO "
                           "LEFT JOIN ALLCLIFOR CF ON CF.PK_CLIFOR = C.FK_CLIFOR "
                           "WHERE R.ATIVO = '1' AND C.FK_EMPRESA = :EMPRESA "
                           "AND R.DATAREAJUSTE BETWEEN :INICIO AND :FIM "
                           "ORDER BY R.DATAREAJUSTE DESC, R.PK_CONTRATOITEMREAJUSTE DESC"),
            {{QStringLiteral("EMPRESA"), empresa},
             {QStringLiteral("INICIO"), primeiroDia},
             {QStringLiteral("FIM"), ultimoDia}}};
}

TSqlComando TContratoManutencaoDAO::GetSQLTabelaPreco(int tabela, const QString& produto)
{
    return {QStringLiteral("SELECT PV.DESCONTOMAXIMO FROM FATPRECOVENDA PV "
                           "JOIN FATTABPRECO T ON T.PK_TABPRECO = PV.FK_TABPRECO "
                           "WHERE PV.FK_TABPRECO = :TABELA AND PV.FK_PRODUTO = :PRODUTO"),
            {{QStringLiteral("TABELA"), tabela}, {QStringLiteral("PRODUTO"), produto}}};
}
