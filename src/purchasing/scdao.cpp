/*
 * Builds the SQL and parameters for purchase-request searches and reports. Each function returns a
 * TSqlComando whose text holds named parameters filled in Params, while lists of keys are written
 * into the text through ListaInteiros. The queries cover: the request search by company and
 * status; cost-centre totals of chosen items; items and delivery lines still in process or
 * pending; the links from requisitions to requests and their quantities; the open requests of a
 * product; the quotations and orders reached from a request; and lookups of stock places and
 * product groups.
 */
#include "scdao.h"

#include "erpinfo.h"
#include "runtimesession.h"

#include <QStringList>

namespace {

// Joins the numbers with commas, so 3, 5 and 8 give "3,5,8". An empty list gives an empty string,
// which every caller here keeps out of an IN clause.
template <class T>
QString ListaInteiros(const QList<T>& valores)
{
    QStringList partes;
    for (T valor : valores)
        partes << QString::number(valor);
    return partes.join(QLatin1Char(','));
}

} // namespace

TSqlComando TScDAO::SQLPesquisa(int empresa, const QList<int>& status)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT SC.PK_SC AS \"Código\", SC.FK_COOPERADOR AS \"Cód. Cooperador\", "
        "COOP.LOGIN AS \"Nome Cooperador\", SC.DATA AS \"Data\", ST.DESCRICAO AS \"Status\" "
        "FROM SC "
        "INNER JOIN SCSTATUS ST ON (ST.PK_SCSTATUS = SC.FK_SCSTATUS) "
        "LEFT JOIN WFCOOPERADOR COOP ON (COOP.PK_COOPERADOR = SC.FK_COOPERADOR) "
        "WHERE SC.FK_EMPRESA = :EMPRESA");
    // An empty status list drops the filter, so every status of the company is listed.
    if (!status.isEmpty())
        comando.Sql += QStringLiteral(" AND SC.FK_SCSTATUS IN (%1)").arg(ListaInteiros(status));
    comando.Sql += QStringLiteral(" ORDER BY SC.PK_SC");
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    return comando;
}

TSqlComando TScDAO::SQLCentrosCustoItens(const QList<qint64>& itens)
{
    TSqlComando comando;
    // An empty list matches nothing.
    const QString lista = itens.isEmpty() ? QStringLiteral("-1") : ListaInteiros(itens);
    // Totals are taken per product, short description and cost centre. Two items with the same
    // product and short description charged to one centre come back as one row holding the sum.
    comando.Sql = QStringLiteral(
                      "SELECT IT.FK_PRODUTO, IT.DESCRICAORED AS DESCRICAO, CUSTO.FK_CENTROCUSTO, "
                      "SUM(CUSTO.QUANTIDADE) AS QUANTIDADE "
                      "FROM SCITEMCUSTO CUSTO "
                      "INNER JOIN SCITEM IT ON (IT.PK_SCITEM = CUSTO.FK_SCITEM) "
                      "WHERE CUSTO.FK_SCITEM IN (%1) "
                      "GROUP BY IT.DESCRICAORED, IT.FK_PRODUTO, CUSTO.FK_CENTROCUSTO")
                      .arg(lista);
    return comando;
}

TSqlComando TScDAO::SQLCentrosCustoItensDescricao(const QList<qint64>& itens)
{
    TSqlComando comando;
    const QString lista = itens.isEmpty() ? QStringLiteral("-1") : ListaInteiros(itens);
    // The same totals as SQLCentrosCustoItens, but grouped by the full description, so items that
    // differ only there stay in separate rows.
    comando.Sql = QStringLiteral(
                      "SELECT IT.FK_PRODUTO, IT.DESCRICAO, CUSTO.FK_CENTROCUSTO, "
                      "SUM(CUSTO.QUANTIDADE) AS QUANTIDADE "
                      "FROM SCITEMCUSTO CUSTO "
                      "INNER JOIN SCITEM IT ON (IT.PK_SCITEM = CUSTO.FK_SCITEM) "
                      "WHERE CUSTO.FK_SCITEM IN (%1) "
                      "GROUP BY IT.DESCRICAO, IT.FK_PRODUTO, CUSTO.FK_CENTROCUSTO")
                      .arg(lista);
    return comando;
}

TSqlComando TScDAO::SQLItensEmTramite(qint64 sc)
{
    TSqlComando comando;
    // DISTINCT returns each item once, however many of its delivery lines still have a quantity in
    // process.
    comando.Sql = QStringLiteral(
        "SELECT DISTINCT I.PK_SCITEM FROM SCITEM I "
        "INNER JOIN SCITEMPROGENTREGA E ON (E.FK_SCITEM = I.PK_SCITEM) "
        "WHERE I.FK_SC = :SC AND E.QUANTIDADETRAMITE > 0");
    comando.Params.insert(QStringLiteral("SC"), sc);
    return comando;
}

TSqlComando TScDAO::SQLProgramacoesPendentes(qint64 sc, const QDate& de, const QDate& ate)
{
    TSqlComando comando;
    // Only requests in statuses 2 and 3 (released and partly served), and only lines with
    // something still pending. QUANTPENDENTE is what remains after the quantities in process and
    // delivered: 10 ordered, 3 in process and 2 delivered leaves 5. QUANTATENDER is a zero column
    // of DECIMAL(15,5).
    comando.Sql = QStringLiteral(
        "SELECT SCI.PK_SCITEM, SCI.FK_SC, SCI.FK_PRODUTO, SCI.DESCRICAO, SCI.DESCRICAORED, SCI.FK_UNIDADEFISICA, "
        "ENT.FK_SCITEM, ENT.QUANTIDADE, ENT.QUANTIDADETRAMITE, ENT.QUANTIDADEENTREGUE, "
        "ENT.QUANTIDADE - (ENT.QUANTIDADETRAMITE + ENT.QUANTIDADEENTREGUE) AS QUANTPENDENTE, "
        "CAST(0 AS DECIMAL(15,5)) AS QUANTATENDER, ENT.DATAPREVENTREGA, "
        "ENT.PK_SCITEMPROGENTREGA AS FK_PROGRAMACAO, "
        "SCI.FK_PRODUTO||SCI.DESCRICAORED AS FK_E_DESCRICAO, SCI.NUMEROITEM "
        "FROM SC "
        "INNER JOIN SCITEM SCI ON (SCI.FK_SC = SC.PK_SC) "
        "INNER JOIN SCITEMPROGENTREGA ENT ON (ENT.FK_SCITEM = SCI.PK_SCITEM) "
        "INNER JOIN FATPRODUTO PROD ON (PROD.PK_PRODUTO = SCI.FK_PRODUTO) "
        "WHERE SC.FK_SCSTATUS IN (2, 3) "
        "AND ENT.QUANTIDADE > (ENT.QUANTIDADETRAMITE + ENT.QUANTIDADEENTREGUE)");
    // A request key of 0 or less lists every request; a positive key lists only that one.
    if (sc > 0) {
        comando.Sql += QStringLiteral("   AND SC.PK_SC = :SC");
        comando.Params.insert(QStringLiteral("SC"), sc);
    }
    // The date range always applies, with both ends included.
    comando.Sql += QStringLiteral("   AND ENT.DATAPREVENTREGA BETWEEN :DE   AND :ATE");
    comando.Params.insert(QStringLiteral("DE"), de);
    comando.Params.insert(QStringLiteral("ATE"), ate);
    return comando;
}

TSqlComando TScDAO::SQLSolicitacoesDaRM(qint64 rm)
{
    TSqlComando comando;
    // Lists each request once when at least one of its items is linked to an item of the
    // requisition.
    comando.Sql = QStringLiteral(
        "SELECT DISTINCT SC.PK_SC, SC.DATA, ST.DESCRICAO "
        "FROM SC "
        "INNER JOIN SCSTATUS ST ON (ST.PK_SCSTATUS = SC.FK_SCSTATUS) "
        "INNER JOIN SCITEM SCI ON (SCI.FK_SC = SC.PK_SC) "
        "INNER JOIN RMITEMLINKSCITEM LNK ON (LNK.FK_SCITEM = SCI.PK_SCITEM) "
        "INNER JOIN RMITEM RI ON (RI.PK_RMITEM = LNK.FK_RMITEM) "
        "WHERE RI.FK_RM = :RM");
    comando.Params.insert(QStringLiteral("RM"), rm);
    return comando;
}

TSqlComando TScDAO::SQLSolicitacoesALiberar(int empresa, const QDate& data)
{
    TSqlComando comando;
    // Both statuses belong to the one company and to the date.
    comando.Sql = QStringLiteral(
        "SELECT SOL.PK_SC, SOL.OBSERVACAO, SOL.DATA FROM SC SOL "
        "WHERE SOL.FK_EMPRESA = :EMPRESA AND SOL.FK_SCSTATUS IN (1, 6) AND SOL.DATA <= :DATA "
        "ORDER BY SOL.PK_SC");
    // Statuses 1 and 6 are open and awaiting release; requests dated after the given day are left
    // out.
    comando.Params = {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DATA"), data}};
    return comando;
}

TSqlComando TScDAO::SQLQuantidadesRM(qint64 sc)
{
    TSqlComando comando;
    // One row per link between a request delivery line and a requisition delivery line. The linked
    // quantity comes back as QTDFAT, with the item keys of both sides.
    comando.Sql = QStringLiteral(
        "SELECT PRGSC.FK_SCITEM, PRGRM.FK_RMITEM, LINKPROG.QUANTIDADE AS \"QTDFAT\" "
        "FROM SCITEMPROGENTREGA PRGSC "
        "INNER JOIN SCITEM SCI ON (SCI.PK_SCITEM = PRGSC.FK_SCITEM) "
        "INNER JOIN RMITEMPROGENTLINK LINKPROG ON (LINKPROG.FK_SCITEMPROGENTREGA = PRGSC.PK_SCITEMPROGENTREGA) "
        "INNER JOIN RMITEMPROGENTREGA PRGRM ON (PRGRM.PK_RMITEMPROGENTREGA = LINKPROG.FK_RMITEMPROGENTREGA) "
        "WHERE SCI.FK_SC = :SC");
    comando.Params.insert(QStringLiteral("SC"), sc);
    return comando;
}

TSqlComando TScDAO::SQLSolicitacoesAbertasProduto(const QString& produto)
{
    TSqlComando comando;
    // Open or released requests (statuses 1 and 2) asking for the product. The company comes from
    // the session, not from a parameter.
    comando.Sql = QStringLiteral(
        "SELECT I.FK_SC, I.QUANTSOLICITADA, I.FK_UNIDADEFISICA "
        "FROM SCITEM I INNER JOIN SC ON (SC.PK_SC = I.FK_SC) "
        "WHERE FK_SCSTATUS in (1,2)   And FK_EMPRESA = :EMPRESA AND I.FK_PRODUTO = :PRODUTO");
    comando.Params = {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa},
                      {QStringLiteral("PRODUTO"), produto}};
    return comando;
}

TSqlComando TScDAO::SQLPedidosCotacoes(qint64 sc)
{
    TSqlComando comando;
    // Both branches are cast to the same column types so UNION can merge them: keys as text,
    // descriptions as VARCHAR(50) and the destination label as VARCHAR(10). UNION also drops
    // duplicate rows, such as one quotation reached through two items. The LEFT JOINs keep a
    // quotation or order that has no status row.
    comando.Sql = QStringLiteral(
        "SELECT CAST(COT.PK_COTACAO AS CHAR(20)) AS PK, COT.CRIACAO AS DATA, "
        "CAST(ST.DESCRICAO AS VARCHAR(50)) AS DESCRICAO, CAST('Cotação' AS VARCHAR(10)) AS \"Destino\", "
        "COT.NUMERO AS NUMERO "
        "FROM SCITEM SCI "
        "INNER JOIN SCITEMLINKCOTACAOITEM LNK ON (LNK.FK_SCITEM = SCI.PK_SCITEM) "
        "INNER JOIN COTACAOITEM CI ON (CI.PK_COTACAOITEM = LNK.FK_COTACAOITEM) "
        "INNER JOIN COTACAO COT ON (COT.PK_COTACAO = CI.FK_COTACAO) "
        "LEFT JOIN COTACAOSTATUS ST ON (ST.PK_COTACAOSTATUS = COT.FK_COTACAOSTATUS) "
        "WHERE SCI.FK_SC = :SC "
        "UNION "
        "SELECT CAST(PN.PK_PEDIDONOTA AS CHAR(20)), PN.DATAGERACAO, CAST(ST.DESCRICAO AS VARCHAR(50)), "
        "CAST('Pedido ' AS VARCHAR(10)), PN.NUMERO "
        "FROM SCITEM SCI "
        "INNER JOIN SCITEMLINKITEMPEDIDO LNK ON (LNK.FK_SCITEM = SCI.PK_SCITEM) "
        "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.PK_ITEMPEDIDONOTA = LNK.FK_ITEMPEDIDONOTA) "
        "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA) "
        "INNER JOIN PEDIDOENTRADA PE ON (PE.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
        "LEFT JOIN PEDIDOENTRADASTATUS ST ON (ST.PK_PEDIDOENTRADASTATUS = PE.FK_PEDIDOENTRADASTATUS) "
        "WHERE SCI.FK_SC = :SC");
    comando.Params.insert(QStringLiteral("SC"), sc);
    return comando;
}

TSqlComando TScDAO::SQLLocaisSaldoFisico(int empresa)
{
    TSqlComando comando;
    // Lists only the stock places of the given company that are marked as making up the physical
    // balance.
    comando.Sql = QStringLiteral(
        "SELECT * FROM FATLOCALESTOQUE WHERE COMPOESALDOFISICO = '1' AND FK_EMPRESAS = :EMPRESA "
        "ORDER BY PK_LOCALESTOQUE");
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    return comando;
}

QString TScDAO::SQLGruposProduto()
{
    // Takes no parameters, so it returns plain text instead of a TSqlComando.
    return QStringLiteral("SELECT PK_GRUPOPROD, DESCRICAO FROM FATGRUPOPROD ORDER BY DESCRICAO");
}
