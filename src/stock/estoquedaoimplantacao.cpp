/*
 * Lists the lines of internal-control documents of type '1' dated in the period, both ends
 * included, with each product's description, ordered by date, document and line so each document's
 * lines stay together.
 */
#include "estoquedao.h"

TSqlComando TEstoqueDAO::SQLImplantacaoSaldo(const QDate& dataDe, const QDate& dataAte)
{
    return {QStringLiteral("SELECT E.DATA, I.FK_PRODUTO, P.DESCRICAO, I.FK_UNIDADEFISICA, I.QTDEENTREGUE, I.UNITARIO "
                           "FROM FATCONTROLEINTERNOEST E "
                           "INNER JOIN FATCONTROLEINTERNOADJ I ON I.FK_CONTROLEINTERNOEST = E.PK_CONTROLEINTERNOEST "
                           "INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = I.FK_PRODUTO "
                           "WHERE E.TIPO = '1' AND E.DATA BETWEEN :DATADE AND :DATAATE "
                           "ORDER BY E.DATA, E.PK_CONTROLEINTERNOEST, I.PK_CONTROLEINTERNOADJ"),
            {{QStringLiteral("DATADE"), dataDe}, {QStringLiteral("DATAATE"), dataAte}}};
}
