#include "carteirapedidosanaliticodao.h"

TSqlComando TCarteiraPedidosAnaliticoDAO::SqlCarteira(int empresa, const TFiltroCarteiraPedidos& filtro)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT DISTINCT PRO.PK_PRODUTO, IPN.DESCRICAO AS DESCRICAO_PRODUTO, PNO.NUMERO AS NUMERO_PEDIDO, "
        "FNC.NOME AS FORNECEDOR, IPE.QUANTIDADE AS QTD_PREV_ENTREGA, IPE.QUANTENTREGUE AS QTD_ENTREGUE, "
        "CAST(0 AS NUMERIC(15,5)) AS SALDO, IPE.PK_ITEMPROGRAMACAOENTREGA AS FLAGX, "
        "IPE.DATAPREVENTREGA AS DATA_PREV_ENTREGA "
        "FROM PEDIDOENTRADA PEN "
        "INNER JOIN PEDIDONOTA PNO ON (PNO.PK_PEDIDONOTA = PEN.PK_PEDIDONOTA) "
        "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.FK_PEDIDONOTA = PNO.PK_PEDIDONOTA) "
        "INNER JOIN ALLCLIFOR FNC ON (FNC.PK_CLIFOR = PNO.FK_CLIFOR) "
        "INNER JOIN FATPRODUTO PRO ON (PRO.PK_PRODUTO = IPN.FK_PRODUTO) "
        "INNER JOIN ITEMPROGRAMACAOENTREGA IPE ON (IPE.FK_ITEMPEDIDONOTA = IPN.PK_ITEMPEDIDONOTA) "
        "WHERE PNO.FK_EMPRESA = :EMPRESA AND PEN.FK_PEDIDOENTRADASTATUS <> 7");
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    if (!filtro.TodosFornecedores) {
        comando.Sql += QStringLiteral(" AND FNC.PK_CLIFOR = :FORNECEDOR");
        comando.Params.insert(QStringLiteral("FORNECEDOR"), filtro.Fornecedor);
    }
    comando.Sql += filtro.PedidosFinalizados ? QStringLiteral(" AND PEN.FK_PEDIDOENTRADASTATUS IN (1,2,3,4,5,6)")
                                             : QStringLiteral(" AND PEN.FK_PEDIDOENTRADASTATUS IN (1,2,3,5)");
    if (!filtro.DataInicial.isNull()) {
        comando.Sql += QStringLiteral(" AND IPE.DATAPREVENTREGA BETWEEN :DATAINI AND :DATAFIM");
        comando.Params.insert(QStringLiteral("DATAINI"), filtro.DataInicial);
        comando.Params.insert(QStringLiteral("DATAFIM"), filtro.DataFinal);
    }
    if (!filtro.ItensFinalizados)
        comando.Sql += QStringLiteral(" AND (IPE.FINALIZADO = '0' OR IPE.FINALIZADO IS NULL)");
    if (!filtro.ProdutoInicial.isEmpty()) {
        comando.Sql += QStringLiteral(" AND PRO.PK_PRODUTO BETWEEN :PRODUTOINI AND :PRODUTOFIM");
        comando.Params.insert(QStringLiteral("PRODUTOINI"), filtro.ProdutoInicial);
        comando.Params.insert(QStringLiteral("PRODUTOFIM"), filtro.ProdutoFinal);
    }
    comando.Sql += QStringLiteral(" ORDER BY 1, 3, 9");
    return comando;
}
