#include "relatoriorecebimentofiscaldao.h"

#include <QStringList>

namespace {

// The states are the program's own codes, never typed text.
QString ListaStatus(const QList<int>& status)
{
    QStringList partes;
    for (int valor : status)
        partes << QString::number(valor);
    return partes.isEmpty() ? QStringLiteral("-1") : partes.join(QLatin1Char(','));
}

// The conditions every kind shares: supplier, number and entry date.
void FiltrosComuns(TSqlComando& comando, const TFiltroRecebimentoFiscal& filtro)
{
    if (filtro.FornecedorInicial != 0) {
        comando.Sql += QStringLiteral(" AND PNN.FK_CLIFOR BETWEEN :FORNECEDORINI AND :FORNECEDORFIM");
        comando.Params.insert(QStringLiteral("FORNECEDORINI"), filtro.FornecedorInicial);
        comando.Params.insert(QStringLiteral("FORNECEDORFIM"), filtro.FornecedorFinal);
    }
    if (!filtro.NotaInicial.isEmpty()) {
        comando.Sql += QStringLiteral(" AND PNN.NUMERO BETWEEN :NOTAINI AND :NOTAFIM");
        comando.Params.insert(QStringLiteral("NOTAINI"), filtro.NotaInicial);
        comando.Params.insert(QStringLiteral("NOTAFIM"), filtro.NotaFinal);
    }
    if (!filtro.DataInicial.isNull()) {
        comando.Sql += QStringLiteral(" AND NE.DATAENTRADA BETWEEN :DATAINI AND :DATAFIM");
        comando.Params.insert(QStringLiteral("DATAINI"), filtro.DataInicial);
        comando.Params.insert(QStringLiteral("DATAFIM"), filtro.DataFinal);
    }
}

const QString kNumeroValido = QStringLiteral(" AND PNN.NUMERO NOT LIKE '%##%' AND PNN.NUMERO > '000000'");

} // namespace

TSqlComando TRelatorioRecebimentoFiscalDAO::SQLNumerosNotas(int empresa, const QList<int>& status)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT DISTINCT PNN.NUMERO FROM PEDIDONOTA PNN "
                                 "INNER JOIN NOTAENTRADA NE ON (NE.PK_PEDIDONOTA = PNN.PK_PEDIDONOTA) "
                                 "WHERE PNN.FK_EMPRESA = :EMPRESA AND NE.FK_NOTAENTRADASTATUS IN (%1)")
                      .arg(ListaStatus(status)) +
                  kNumeroValido + QStringLiteral(" ORDER BY PNN.NUMERO");
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    return comando;
}

TSqlComando TRelatorioRecebimentoFiscalDAO::SQLAnalitico(int empresa, const TFiltroRecebimentoFiscal& filtro)
{
    TSqlComando comando;
    comando.Sql =
        QStringLiteral(
            "SELECT PNN.NUMERO AS NUMERO_NOTA, NE.DATAENTRADA AS DATA_ENTRADA, PNN.PK_PEDIDONOTA, "
            "PNN.DATAGERACAO AS DATA_DOCTO, PNN.TOTALGERAL AS TOTAL_NOTA, PNO.NUMERO AS NUMERO_PEDIDO, "
            "N.DATAEMISSAO AS DATA_DOCUMENTO, IMP.VLRICMS AS ICMSTOTAL, IMP.VLRIPI AS IPITOTAL, "
            "PNN.VLRFRETE AS FRETE, PRO.PK_PRODUTO, IPN2.DESCRICAO AS DESCRICAO_PRODUTO, FNC.NOME AS FORNECEDOR, "
            "IPN2.VLRUNITARIO AS VALOR_UNITARIO, IPN2.VALORCONTABIL AS VALOR_UNIT_CONTABIL, "
            "CAST(0 AS NUMERIC(18,5)) AS VALOR_TOTAL_ITEM, IPN2.ALIQICMS AS ALIQICIMS, "
            "CAST(0 AS NUMERIC(18,5)) AS VALOR_ICMS, IPN2.ALIQIPI, CAST(0 AS NUMERIC(18,5)) AS VALOR_IPI, "
            "IPN2.QUANTIDADE, IPN2.PK_ITEMPEDIDONOTA "
            "FROM PEDIDONOTA PNN "
            "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = PNN.PK_PEDIDONOTA) "
            "INNER JOIN NOTAENTRADA NE ON (NE.PK_PEDIDONOTA = PNN.PK_PEDIDONOTA) "
            "INNER JOIN ITEMPEDIDONOTA IPN2 ON (IPN2.FK_PEDIDONOTA = PNN.PK_PEDIDONOTA) "
            "LEFT JOIN ITEMPEDIDONOTALINK LNK ON (LNK.FK_ITEMNOTA = IPN2.PK_ITEMPEDIDONOTA) "
            "LEFT JOIN ITEMPEDIDONOTA IPN ON (IPN.PK_ITEMPEDIDONOTA = LNK.FK_ITEMPEDIDO) "
            "LEFT JOIN PEDIDONOTA PNO ON (PNO.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA) "
            "INNER JOIN ALLCLIFOR FNC ON (FNC.PK_CLIFOR = PNN.FK_CLIFOR) "
            "INNER JOIN FATPRODUTO PRO ON (PRO.PK_PRODUTO = IPN2.FK_PRODUTO) "
            "LEFT JOIN PEDIDONOTAIMPOSTO IMP ON (IMP.PK_PEDIDONOTAIMPOSTO = IPN2.FK_PEDIDONOTAIMPOSTO) "
            "WHERE PNN.FK_EMPRESA = :EMPRESA AND NE.FK_NOTAENTRADASTATUS IN (%1)")
            .arg(ListaStatus(filtro.Status)) +
        kNumeroValido;
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    if (!filtro.ProdutoInicial.isEmpty()) {
        comando.Sql += QStringLiteral(" AND PRO.PK_PRODUTO BETWEEN :PRODUTOINI AND :PRODUTOFIM");
        comando.Params.insert(QStringLiteral("PRODUTOINI"), filtro.ProdutoInicial);
        comando.Params.insert(QStringLiteral("PRODUTOFIM"), filtro.ProdutoFinal);
    }
    FiltrosComuns(comando, filtro);
    if (filtro.Ordem == QLatin1String("nota"))
        comando.Sql += QStringLiteral(" ORDER BY PNN.NUMERO, FNC.NOME, N.DATAEMISSAO, PRO.PK_PRODUTO");
    else if (filtro.Ordem == QLatin1String("fornecedor"))
        comando.Sql += QStringLiteral(" ORDER BY FNC.NOME, PNN.NUMERO, N.DATAEMISSAO, PRO.PK_PRODUTO");
    else if (filtro.Ordem == QLatin1String("produto"))
        comando.Sql += QStringLiteral(" ORDER BY PRO.PK_PRODUTO, FNC.NOME, PNN.NUMERO, N.DATAEMISSAO");
    else
        comando.Sql += QStringLiteral(" ORDER BY N.DATAEMISSAO, PNN.NUMERO, FNC.NOME, PRO.PK_PRODUTO");
    return comando;
}

TSqlComando TRelatorioRecebimentoFiscalDAO::SQLSintetico(int empresa, const TFiltroRecebimentoFiscal& filtro)
{
    // The taxes and the freight are summed in their own subqueries, so that a
    // note with several items or orders is counted once in each.
    TSqlComando comando;
    comando.Sql =
        QStringLiteral(
            "SELECT PNN.NUMERO AS NUMERO_NOTA, "
            "(SELECT MAX(PNO.NUMERO) FROM ITEMPEDIDONOTA I "
            " INNER JOIN ITEMPEDIDONOTALINK LNK ON (LNK.FK_ITEMNOTA = I.PK_ITEMPEDIDONOTA) "
            " INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.PK_ITEMPEDIDONOTA = LNK.FK_ITEMPEDIDO) "
            " INNER JOIN PEDIDONOTA PNO ON (PNO.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA) "
            " WHERE I.FK_PEDIDONOTA = PNN.PK_PEDIDONOTA) AS NUMERO_PEDIDO, "
            "NE.DATAENTRADA AS DATA_ENTRADA, PNN.PK_PEDIDONOTA, N.DATAEMISSAO AS DATA_DOCUMENTO, "
            "PNN.DATAGERACAO AS DATA_DOCTO, PNN.TOTALGERAL AS TOTAL_NOTA, FNC.NOME AS FORNECEDOR, "
            "(SELECT COALESCE(SUM(IMP.VLRICMS), 0) FROM ITEMPEDIDONOTA I "
            " INNER JOIN PEDIDONOTAIMPOSTO IMP ON (IMP.PK_PEDIDONOTAIMPOSTO = I.FK_PEDIDONOTAIMPOSTO) "
            " WHERE I.FK_PEDIDONOTA = PNN.PK_PEDIDONOTA) AS ICMSTOTAL, "
            "(SELECT COALESCE(SUM(IMP.VLRIPI), 0) FROM ITEMPEDIDONOTA I "
            " INNER JOIN PEDIDONOTAIMPOSTO IMP ON (IMP.PK_PEDIDONOTAIMPOSTO = I.FK_PEDIDONOTAIMPOSTO) "
            " WHERE I.FK_PEDIDONOTA = PNN.PK_PEDIDONOTA) AS IPITOTAL, "
            "(SELECT COALESCE(SUM(PNO.VLRFRETE), 0) FROM PEDIDONOTA PNO WHERE PNO.PK_PEDIDONOTA IN "
            " (SELECT IPN.FK_PEDIDONOTA FROM ITEMPEDIDONOTA I "
            "  INNER JOIN ITEMPEDIDONOTALINK LNK ON (LNK.FK_ITEMNOTA = I.PK_ITEMPEDIDONOTA) "
            "  INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.PK_ITEMPEDIDONOTA = LNK.FK_ITEMPEDIDO) "
            "  WHERE I.FK_PEDIDONOTA = PNN.PK_PEDIDONOTA)) AS FRETE "
            "FROM PEDIDONOTA PNN "
            "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = PNN.PK_PEDIDONOTA) "
            "INNER JOIN NOTAENTRADA NE ON (NE.PK_PEDIDONOTA = PNN.PK_PEDIDONOTA) "
            "INNER JOIN ALLCLIFOR FNC ON (FNC.PK_CLIFOR = PNN.FK_CLIFOR) "
            "WHERE PNN.FK_EMPRESA = :EMPRESA AND NE.FK_NOTAENTRADASTATUS IN (%1)")
            .arg(ListaStatus(filtro.Status));
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    FiltrosComuns(comando, filtro);
    if (filtro.Ordem == QLatin1String("nota"))
        comando.Sql += QStringLiteral(" ORDER BY PNN.NUMERO, NE.DATAENTRADA, FNC.NOME");
    else if (filtro.Ordem == QLatin1String("fornecedor"))
        comando.Sql += QStringLiteral(" ORDER BY FNC.NOME, PNN.NUMERO, NE.DATAENTRADA");
    else
        comando.Sql += QStringLiteral(" ORDER BY NE.DATAENTRADA, PNN.NUMERO, FNC.NOME");
    return comando;
}
