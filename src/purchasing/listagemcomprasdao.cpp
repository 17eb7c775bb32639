/*
 * Builds parameterised SQL for the purchase listing and for the list of order numbers offered to
 * the user. Both queries share the joins in kJuncoes and the status clause from CondicaoEstado.
 * SqlListagem adds one BETWEEN clause for each filter range that is set, then an ORDER BY chosen
 * by grouping name. The result is a TSqlComando holding text and named parameters; running it is
 * left to the caller.
 */
#include "listagemcomprasdao.h"

namespace {

// Because these are inner joins, an order appears only with a status, a supplier, and at least one
// item with a known product and a delivery line. Only the product group is optional, so the GRP
// columns may be null.
const QString kJuncoes = QStringLiteral(
    "FROM PEDIDOENTRADA PEN "
    "INNER JOIN PEDIDONOTA PNO ON (PNO.PK_PEDIDONOTA = PEN.PK_PEDIDONOTA) "
    "INNER JOIN PEDIDOENTRADASTATUS PES ON (PES.PK_PEDIDOENTRADASTATUS = PEN.FK_PEDIDOENTRADASTATUS) "
    "INNER JOIN PEDIDO PED ON (PED.PK_PEDIDONOTA = PEN.PK_PEDIDONOTA) "
    "INNER JOIN ALLCLIFOR FNC ON (FNC.PK_CLIFOR = PNO.FK_CLIFOR) "
    "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.FK_PEDIDONOTA = PNO.PK_PEDIDONOTA) "
    "INNER JOIN FATPRODUTO PRO ON (PRO.PK_PRODUTO = IPN.FK_PRODUTO) "
    "INNER JOIN ITEMPROGRAMACAOENTREGA IPE ON (IPE.FK_ITEMPEDIDONOTA = IPN.PK_ITEMPEDIDONOTA) "
    "LEFT OUTER JOIN FATGRUPOPROD GRP ON (PRO.FK_GRUPOPROD = GRP.PK_GRUPOPROD) ");

// Order numbers are text; a range of them is compared as whole numbers, and
// a number that is not one is simply outside every range.
const QString kNumeroInteiro = QStringLiteral(
    "(CASE WHEN TRIM(PNO.NUMERO) SIMILAR TO '[0-9]{1,18}' THEN CAST(TRIM(PNO.NUMERO) AS BIGINT) END)");

// An unknown or empty grouping falls back to date order. Every order ends with the expected
// delivery date, so the delivery lines of one item stay in date order.
QString Ordem(const QString& agrupamento)
{
    if (agrupamento == QLatin1String("pedido"))
        return QStringLiteral("PNO.NUMERO, FNC.NOME, PNO.DATAGERACAO, IPN.NUMEROITEM, PRO.PK_PRODUTO, IPE.DATAPREVENTREGA");
    if (agrupamento == QLatin1String("fornecedor"))
        return QStringLiteral("FNC.NOME, PNO.NUMERO, PNO.DATAGERACAO, IPN.NUMEROITEM, PRO.PK_PRODUTO, IPE.DATAPREVENTREGA");
    if (agrupamento == QLatin1String("produto"))
        return QStringLiteral("IPN.NUMEROITEM, PRO.PK_PRODUTO, FNC.NOME, PNO.NUMERO, PNO.DATAGERACAO, IPE.DATAPREVENTREGA");
    if (agrupamento == QLatin1String("grupo"))
        return QStringLiteral(
            "GRP.DESCRICAO, IPN.NUMEROITEM, PRO.PK_PRODUTO, FNC.NOME, PNO.NUMERO, PNO.DATAGERACAO, IPE.DATAPREVENTREGA");
    return QStringLiteral("PNO.DATAGERACAO, PNO.NUMERO, FNC.NOME, IPN.NUMEROITEM, PRO.PK_PRODUTO, IPE.DATAPREVENTREGA");
}

} // namespace

// "pendentes" selects statuses 1, 2, 3 and 5, and "finalizados" selects 4 and 6; any other text,
// empty included, keeps everything but 7. The leading " AND " lets callers append the result
// directly after their WHERE.
QString TListagemComprasDAO::CondicaoEstado(const QString& estado)
{
    if (estado == QLatin1String("pendentes"))
        return QStringLiteral(" AND (PES.PK_PEDIDOENTRADASTATUS IN (1,2,3,5))");
    if (estado == QLatin1String("finalizados"))
        return QStringLiteral(" AND (PES.PK_PEDIDOENTRADASTATUS IN (4,6))");
    return QStringLiteral(" AND (PES.PK_PEDIDOENTRADASTATUS <> 7)");
}

TSqlComando TListagemComprasDAO::SqlListagem(int empresa, const TFiltroListagemCompras& filtro)
{
    // The delivery line's key is selected too, so that two lines alike in
    // every shown column are still two lines.
    TSqlComando comando;
    // VLR_TOTAL_ITEM uses the delivery line's quantity, so each line carries its own share of the
    // item's value. SALDO counts a missing delivered quantity as 0; for example, quantity 10 with
    // nothing delivered gives 10.
    comando.Sql =
        QStringLiteral(
            "SELECT DISTINCT PEN.PK_PEDIDONOTA, PES.DESCRICAO AS STATUS_PEDIDO, PNO.NUMERO, "
            "PNO.DATAGERACAO AS DATA_DOCUMENTO, PNO.TOTALGERAL AS VLR_TOTAL_PEDIDO, "
            "(PNO.NUMERO || FNC.NOME) AS KEY_NUMERO_FORNECEDOR, "
            "(PNO.NUMERO || PNO.DATAGERACAO) AS KEY_NUMERO_DATA_DOCUMENTO, "
            "IPN.NUMEROITEM AS NUMERO_ITEM, PRO.PK_PRODUTO, IPN.DESCRICAO AS DESCRICAO_PRODUTO, "
            "GRP.PK_GRUPOPROD AS PK_GRUPO_PRODUTO, GRP.DESCRICAO AS GRUPO_PRODUTO, "
            "IPN.VLRUNITARIO AS VLR_UNITARIO, "
            "CAST(IPE.QUANTIDADE * IPN.VLRUNITARIO AS NUMERIC(18,4)) AS VLR_TOTAL_ITEM, "
            "FNC.NOME AS FORNECEDOR, CAST('' AS CHAR(1)) AS FLAG_PRINT_PRODUTO, "
            "IPE.QUANTIDADE AS QTD_PEDIDO, IPE.QUANTENTREGUE AS QTD_ENTREGUE, "
            "(IPE.QUANTIDADE - COALESCE(IPE.QUANTENTREGUE, 0)) AS SALDO, "
            "IPE.DATAPREVENTREGA AS DATA_PREV_ENTREGA, IPE.DATAFINALIZADO AS DATA_FINALIZADO, "
            "IPE.FINALIZADO, IPE.EXCEDENTE, "
            "CAST(CASE WHEN IPE.FINALIZADO = '1' THEN 'F' ELSE 'N' END AS CHAR(1)) AS FINALIZADO2, "
            "CAST(CASE WHEN IPE.EXCEDENTE = '1' THEN 'E' ELSE 'N' END AS CHAR(1)) AS EXCEDENTE2, "
            "IPE.PK_ITEMPROGRAMACAOENTREGA ") +
        kJuncoes + QStringLiteral("WHERE PNO.FK_EMPRESA = :EMPRESA") + CondicaoEstado(filtro.Estado);
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    // Applied only when a start product is given; the end is bound as given.
    if (!filtro.ProdutoInicial.isEmpty()) {
        comando.Sql += QStringLiteral(" AND (PRO.PK_PRODUTO BETWEEN :PRODUTOINI AND :PRODUTOFIM)");
        comando.Params.insert(QStringLiteral("PRODUTOINI"), filtro.ProdutoInicial);
        comando.Params.insert(QStringLiteral("PRODUTOFIM"), filtro.ProdutoFinal);
    }
    // A supplier start of 0 means no supplier filter.
    if (filtro.FornecedorInicial != 0) {
        comando.Sql += QStringLiteral(" AND (PNO.FK_CLIFOR BETWEEN :FORNECEDORINI AND :FORNECEDORFIM)");
        comando.Params.insert(QStringLiteral("FORNECEDORINI"), filtro.FornecedorInicial);
        comando.Params.insert(QStringLiteral("FORNECEDORFIM"), filtro.FornecedorFinal);
    }
    // Only the start is required; a missing end defaults to the start. For example, start 150
    // alone matches exactly order 150, and numbers that are not whole numbers match no range.
    if (filtro.PedidoInicial) {
        comando.Sql += QStringLiteral(" AND (") + kNumeroInteiro +
                       QStringLiteral(" BETWEEN CAST(:PEDIDOINI AS BIGINT) AND CAST(:PEDIDOFIM AS BIGINT))");
        comando.Params.insert(QStringLiteral("PEDIDOINI"), *filtro.PedidoInicial);
        comando.Params.insert(QStringLiteral("PEDIDOFIM"), filtro.PedidoFinal.value_or(*filtro.PedidoInicial));
    }
    // A null start date disables the filter; the end date is bound as given. The delivery-date
    // filter below follows the same rule.
    if (!filtro.DataInicial.isNull()) {
        comando.Sql += QStringLiteral(" AND (PNO.DATAGERACAO BETWEEN :DATAINI AND :DATAFIM)");
        comando.Params.insert(QStringLiteral("DATAINI"), filtro.DataInicial);
        comando.Params.insert(QStringLiteral("DATAFIM"), filtro.DataFinal);
    }
    if (!filtro.EntregaInicial.isNull()) {
        comando.Sql += QStringLiteral(" AND (IPE.DATAPREVENTREGA BETWEEN :ENTREGAINI AND :ENTREGAFIM)");
        comando.Params.insert(QStringLiteral("ENTREGAINI"), filtro.EntregaInicial);
        comando.Params.insert(QStringLiteral("ENTREGAFIM"), filtro.EntregaFinal);
    }
    // A group start of 0 means no group filter; products without a group never match a set range.
    if (filtro.GrupoInicial != 0) {
        comando.Sql += QStringLiteral(" AND (GRP.PK_GRUPOPROD BETWEEN :GRUPOINI AND :GRUPOFIM)");
        comando.Params.insert(QStringLiteral("GRUPOINI"), filtro.GrupoInicial);
        comando.Params.insert(QStringLiteral("GRUPOFIM"), filtro.GrupoFinal);
    }
    // The sort is appended last, after every optional condition.
    comando.Sql += QStringLiteral(" ORDER BY ") + Ordem(filtro.Agrupamento);
    return comando;
}

TSqlComando TListagemComprasDAO::SqlNumerosPedido(int empresa, const QString& estado)
{
    TSqlComando comando;
    // Uses the same joins and status clause as the listing, but drops rows where any listed column
    // is null. Unlike SALDO in the listing, a null delivered quantity excludes the row here.
    comando.Sql = QStringLiteral("SELECT DISTINCT PNO.NUMERO AS \"Número\" ") + kJuncoes +
                  QStringLiteral(
                      "WHERE PNO.FK_EMPRESA = :EMPRESA AND PES.DESCRICAO IS NOT NULL AND PNO.NUMERO IS NOT NULL "
                      "AND PNO.DATAGERACAO IS NOT NULL AND PNO.TOTALGERAL IS NOT NULL AND PRO.PK_PRODUTO IS NOT NULL "
                      "AND PRO.DESCRICAO IS NOT NULL AND FNC.NOME IS NOT NULL AND IPE.QUANTIDADE IS NOT NULL "
                      "AND IPE.QUANTENTREGUE IS NOT NULL AND IPE.DATAPREVENTREGA IS NOT NULL "
                      "AND IPE.EXCEDENTE IS NOT NULL AND IPN.VLRUNITARIO IS NOT NULL") +
                  CondicaoEstado(estado);
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    return comando;
}
