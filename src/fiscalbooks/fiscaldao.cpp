#include "fiscaldao.h"

TSqlComando TFiscalDAO::GetSqlCentroCusto(int centroCusto)
{
    return {QStringLiteral("SELECT CODIGO FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = :CENTROCUSTO"),
            {{QStringLiteral("CENTROCUSTO"), centroCusto}}};
}

TSqlComando TFiscalDAO::GetSqlClassificacoes()
{
    return {QStringLiteral("SELECT PK_CLASFISCAL, DESMEMBRAMENTO FROM FATCLASFISCAL"), {}};
}

TSqlComando TFiscalDAO::GetSqlCodigosServico(int empresa)
{
    return {QStringLiteral("SELECT FK_EMPRESA, FK_CODSRV, FK_CFOP, FK_PRODUTO FROM FATPRODUTOEMPNATCODSRV "
                           "WHERE FK_EMPRESA = :EMPRESA ORDER BY PK_PRODUTOEMPNATCODSRV"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}

TSqlComando TFiscalDAO::GetSqlSeries()
{
    return {QStringLiteral("SELECT PK_SERIENOTA, DESCRICAO, MOVERSERIEPARALIBERACAOFISCAL FROM FATSERIENOTA"), {}};
}

TSqlComando TFiscalDAO::GetSqlLayout(int layout)
{
    return {QStringLiteral("SELECT * FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :LAYOUT"),
            {{QStringLiteral("LAYOUT"), layout}}};
}
