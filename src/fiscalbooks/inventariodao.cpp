#include "inventariodao.h"

// Both take only keys, written as numbers: nothing of a user's text reaches the statement.

QString TInventarioDao::SqlInventariosPorStatus(int empresa, int status)
{
    return QStringLiteral("SELECT C.PK_CONTAGEMESTOQUE AS \"ID\", C.DESCRICAO, C.DATAGERACAO AS \"Data Geração\" "
                          "FROM CONTAGEMESTOQUE C JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = C.FK_LOCALESTQ "
                          "WHERE L.FK_EMPRESAS = %1 AND C.STATUS = %2 ORDER BY C.PK_CONTAGEMESTOQUE")
        .arg(empresa)
        .arg(status);
}

QString TInventarioDao::SqlItensInventario(int contagem)
{
    return QStringLiteral("SELECT I.FK_PRODUTO, I.RESPONSAVEL1, I.DATACONTAGEM1, I.CONTAGEM1, I.CONTAGEM2, "
                          "I.CONTAGEM3 FROM CONTAGEMESTOQUEITEM I WHERE I.FK_CONTAGEMESTOQUE = %1 "
                          "ORDER BY I.PK_CONTAGEMESTOQUEITEM")
        .arg(contagem);
}
