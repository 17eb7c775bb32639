/*
 * Builds the statement listing one company's service codes for a product under display column
 * names, with company and product bound as parameters rather than pasted into the text.
 */
#include "produtoempnatcodsrvdao.h"

TSqlComando TProdutoEmpNatCodSrvDAO::SqlCodigosServico(int empresa, const QString& produto)
{
    return {QStringLiteral("SELECT PK_PRODUTOEMPNATCODSRV AS \"Código\", FK_EMPRESA AS \"Empresa\", "
                           "FK_PRODUTO AS \"Produto\", FK_CFOP AS \"Cfop\", FK_CODSRV AS \"Código Serviço\" "
                           "FROM FATPRODUTOEMPNATCODSRV WHERE FK_EMPRESA = :EMPRESA AND FK_PRODUTO = :PRODUTO"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("PRODUTO"), produto}}};
}
