#include "rmdao.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QStringList>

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

QString TRMDAO::SQLOrdensServico()
{
    return QStringLiteral(
        "SELECT OS.PK_OS AS \"Código\", OS.FK_CONTRATOSERVICO AS \"Contrato\", OS.FK_CLIFOR AS \"Cliente\", "
        "CASE OS.TIPOOS WHEN 'P' THEN 'PREVENTIVA' WHEN 'C' THEN 'CORRETIVA' ELSE 'NULO' END AS \"Tipo O.S.\", "
        "CS.NUMERO AS \"Número Contrato\", CF.NOME AS \"Nome Cliente\", "
        "CASE COALESCE(ATD.FK_OSATENDSITUACAO, 0) WHEN 1 THEN 'PENDENTE' WHEN 2 THEN 'EM MANUTENÇÃO' "
        "WHEN 3 THEN 'INTERROMPIDO' WHEN 4 THEN 'FINALIZADO' ELSE 'NÃO EXISTE ATENDIMENTO' END AS \"Situação\" "
        "FROM MANOS OS LEFT JOIN MANOSATEND ATD ON (ATD.FK_OS = OS.PK_OS) LEFT JOIN FATCONTRATOSERVICO CS ON "
        "(CS.PK_CONTRATOSERVICO = OS.FK_CONTRATOSERVICO) LEFT JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = OS.FK_CLIFOR) "
        "ORDER BY OS.PK_OS, ATD.PK_OSATEND");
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

namespace {

QString ListaInteiros(const QList<int>& valores)
{
    QStringList partes;
    for (int valor : valores)
        partes << QString::number(valor);
    return partes.join(QLatin1Char(','));
}

} // namespace

TSqlComando TRMDAO::SQLRequisicoes(const QList<int>& status)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT REQ.PK_RM AS \"Código\", REQ.FK_EMPRESA AS \"Empresa\", "
        "CAST(REQ.FK_RMSTATUS AS VARCHAR(10)) AS \"Status\", "
        "CASE WHEN REQ.EMPROCESSOCOMPRA = '1' THEN 'SIM' ELSE 'NÃO' END AS \"EM COMPRAS\", "
        "REQ.DATA, REQ.SOLICITANTE AS \"Solicitante\", REQ.FK_RMFINALIDADE AS \"Cód Finalidade\", "
        "FIN.DESCRICAO AS \"Finalidade\", OP.NUMERO AS \"OP\" "
        "FROM RM REQ "
        "INNER JOIN RMSTATUS ST ON (ST.PK_RMSTATUS = REQ.FK_RMSTATUS) "
        "INNER JOIN RMFINALIDADE FIN ON (FIN.PK_RMFINALIDADE = REQ.FK_RMFINALIDADE) "
        "LEFT JOIN PCPOP OP ON (OP.PK_OP = REQ.FK_OF) "
        "WHERE REQ.FK_EMPRESA = :EMPRESA");
    if (!status.isEmpty())
        comando.Sql += QStringLiteral(" AND REQ.FK_RMSTATUS IN (%1)").arg(ListaInteiros(status));
    comando.Sql += QStringLiteral(" ORDER BY REQ.PK_RM");
    comando.Params.insert(QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa);
    return comando;
}

TSqlComando TRMDAO::SQLRequisicoesPendentes(int empresa, qint64 rm, int status, const QDate& de, const QDate& ate)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT DISTINCT RRM.*, CC.CODIGO, CC.DESCRICAO AS NOMECUSTO "
        "FROM RM RRM "
        "INNER JOIN RMITEM IT ON (IT.FK_RM = RRM.PK_RM) "
        "INNER JOIN RMITEMPROGENTREGA ENT ON (ENT.FK_RMITEM = IT.PK_RMITEM) "
        "LEFT JOIN CONCENTROCUSTO CC ON (CC.PK_CENTROCUSTO = RRM.FK_CENTROCUSTO) "
        "WHERE ENT.QUANTIDADETRAMITE < ENT.QUANTIDADE "
        "AND ENT.DATAPREVENTREGUE BETWEEN :DE AND :ATE "
        "AND RRM.FK_EMPRESA = :EMPRESA");
    if (status > 0) {
        comando.Sql += QStringLiteral(" AND RRM.FK_RMSTATUS = :STATUS");
        comando.Params.insert(QStringLiteral("STATUS"), status);
    } else {
        comando.Sql += QStringLiteral(" AND RRM.FK_RMSTATUS IN (2,3)");
    }
    if (rm > 0) {
        comando.Sql += QStringLiteral(" AND RRM.PK_RM = :RM");
        comando.Params.insert(QStringLiteral("RM"), rm);
    }
    comando.Params.insert(QStringLiteral("DE"), de);
    comando.Params.insert(QStringLiteral("ATE"), ate);
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    return comando;
}

TSqlComando TRMDAO::SQLItensProgramados(qint64 rm, const QDate& de, const QDate& ate)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT IT.PK_RMITEM, IT.FK_RM, IT.FK_PRODUTO, IT.FK_UNIDADEFISICA, IT.QUANTIDADE AS QTDTOTAL, "
        "IT.FK_RMITEMSTATUS, IT.QUANTATENDIDA, IT.DESCRICAORED, IT.DESCRICAO, IT.FK_ITEMPEDIDONOTA, "
        "P.DESCRICAO AS DESCRICAOPROD, ENT.DATAPREVENTREGUE, ENT.QUANTIDADE, ENT.PK_RMITEMPROGENTREGA, "
        "ENT.QUANTIDADEENTREGUE, ENT.QUANTIDADETRAMITE, "
        "(SELECT COALESCE(SUM(OP.QUANTIDADE), 0) FROM PCPOP OP "
        " WHERE OP.FK_RMITEMPROGENTREGA = ENT.PK_RMITEMPROGENTREGA AND OP.FK_OPSTATUS IN (1,2)) AS QTDEEMPRODUCAO "
        "FROM RMITEM IT "
        "INNER JOIN RMITEMPROGENTREGA ENT ON (ENT.FK_RMITEM = IT.PK_RMITEM) "
        "LEFT JOIN FATPRODUTO P ON (P.PK_PRODUTO = IT.FK_PRODUTO) "
        "WHERE IT.FK_RM = :RM AND IT.FK_RMITEMSTATUS IN (1,2) "
        "AND ENT.QUANTIDADETRAMITE < ENT.QUANTIDADE "
        "AND ENT.DATAPREVENTREGUE BETWEEN :DE AND :ATE "
        "ORDER BY IT.PK_RMITEM, ENT.DATAPREVENTREGUE");
    comando.Params = {{QStringLiteral("RM"), rm}, {QStringLiteral("DE"), de}, {QStringLiteral("ATE"), ate}};
    return comando;
}

TSqlComando TRMDAO::SQLProgramacaoRequisicao(qint64 rm, const QDate& de, const QDate& ate)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT ENT.* FROM RMITEMPROGENTREGA ENT "
        "INNER JOIN RMITEM IT ON (IT.PK_RMITEM = ENT.FK_RMITEM) "
        "WHERE IT.FK_RM = :RM "
        "AND ENT.DATAPREVENTREGUE BETWEEN :DE AND :ATE "
        "AND (ENT.FINALIZADO <> '1' OR ENT.FINALIZADO IS NULL) "
        "AND ENT.QUANTIDADE > ENT.QUANTIDADETRAMITE "
        "ORDER BY ENT.FK_RMITEM");
    comando.Params = {{QStringLiteral("RM"), rm}, {QStringLiteral("DE"), de}, {QStringLiteral("ATE"), ate}};
    return comando;
}

TSqlComando TRMDAO::SQLQuantidadeNegativa(const QString& produto)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT QUANTIDADENEGAT FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO");
    comando.Params.insert(QStringLiteral("PRODUTO"), produto);
    return comando;
}

TSqlComando TRMDAO::SQLRequisicoesALiberar(int empresa, const QDate& data)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT PK_RM, DATA, SOLICITANTE, CAST('' AS VARCHAR(15)) AS SLOT, CAST(0 AS NUMERIC(15,2)) AS VALOR "
        "FROM RM WHERE FK_EMPRESA = :EMPRESA AND FK_RMSTATUS = 1 AND DATA <= :DATA "
        "ORDER BY PK_RM");
    comando.Params = {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DATA"), data}};
    return comando;
}

std::unique_ptr<TKxDataSet> TRMDAO::StatusDataSet()
{
    TSqlComando comando;
    comando.Sql = SQLStatus();
    std::unique_ptr<TKxDataSet> dataSet = comando.CriaQuery();
    dataSet->Open();
    return dataSet;
}

bool TRMDAO::AtendeNaDataRM(int finalidade)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT COALESCE(ATENDRMNADATARM, '0') FROM RMFINALIDADE WHERE PK_RMFINALIDADE = :F"),
        {{QStringLiteral("F"), finalidade}});
    return !linhas.isEmpty() && linhas[0][0].toString().trimmed() == QLatin1String("1");
}

TSqlComando TRMDAO::SQLControleInterno(qint64 chave)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT * FROM FATCONTROLEINTERNOEST WHERE PK_CONTROLEINTERNOEST = :CHAVE");
    comando.Params.insert(QStringLiteral("CHAVE"), chave);
    return comando;
}

TSqlComando TRMDAO::SQLControleInternoItens(qint64 chave)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT ADJ.PK_CONTROLEINTERNOADJ, ADJ.FK_CONTROLEINTERNOEST, ADJ.FK_PRODUTO, ADJ.FK_UNIDADEFISICA, "
        "ADJ.QTDESOLICITADA, ADJ.QTDECONTADA, ADJ.QTDEENTREGUE, ADJ.FK_OPERFISICA, ADJ.DOCUMENTO, ADJ.UNITARIO, "
        "ADJ.FK_CENTROCUSTO, ADJ.TOTAL, ADJ.FK_OPERFISICASAIDA "
        "FROM FATCONTROLEINTERNOADJ ADJ WHERE ADJ.FK_CONTROLEINTERNOEST = :CHAVE "
        "ORDER BY ADJ.PK_CONTROLEINTERNOADJ");
    comando.Params.insert(QStringLiteral("CHAVE"), chave);
    return comando;
}

QString TRMDAO::SQLLinkControleItem()
{
    return QStringLiteral(
        "SELECT PK_RMITEMLINKCTLITEM, FK_CTLITEM, FK_RMITEM FROM RMITEMLINKCTLITEM WHERE PK_RMITEMLINKCTLITEM = -1");
}

TSqlComando TRMDAO::SQLControlesDaRequisicao(qint64 rm)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT CI.PK_CONTROLEINTERNOEST, CI.DATA, CI.SOLICITANTE, CI.OBS "
        "FROM FATCONTROLEINTERNOEST CI "
        "WHERE EXISTS (SELECT 1 FROM FATCONTROLEINTERNOADJ ADJ "
        "INNER JOIN RMITEMLINKCTLITEM LNK ON (LNK.FK_CTLITEM = ADJ.PK_CONTROLEINTERNOADJ) "
        "INNER JOIN RMITEM IT ON (IT.PK_RMITEM = LNK.FK_RMITEM) "
        "WHERE ADJ.FK_CONTROLEINTERNOEST = CI.PK_CONTROLEINTERNOEST AND IT.FK_RM = :RM) "
        "ORDER BY CI.PK_CONTROLEINTERNOEST");
    comando.Params.insert(QStringLiteral("RM"), rm);
    return comando;
}
