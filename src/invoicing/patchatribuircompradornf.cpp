/*
 * After the base Executa, a single statement fills in the buyer of entry orders of kind N that
 * have none. It takes the buyer from the lowest-keyed order that has one and is linked through
 * FATPEDIDONOTA to a note of that order; with no such order the buyer stays null.
 */
#include "patchatribuircompradornf.h"

#include "kxconnection.h"
#include "kxsql.h"

TPatchAtribuirCompradorNF::TPatchAtribuirCompradorNF()
    : TCustomPatch(16, QStringLiteral("Corrigir o comprador da nota fiscal"))
{
}

void TPatchAtribuirCompradorNF::Executa()
{
    TCustomPatch::Executa();
    EnviaMensagem(QStringLiteral("Executando..."));
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE FATPEDIDO P SET P.FK_COMPRADOR = (SELECT FIRST 1 O.FK_COMPRADOR "
                               "FROM FATNOTAFISCAL N JOIN FATPEDIDONOTA L ON L.FK_NOTAFISCAL = N.PK_NOTAFISCAL "
                               "JOIN FATPEDIDO O ON O.PK_PEDIDO = L.FK_PEDIDO "
                               "WHERE N.FK_PEDIDO = P.PK_PEDIDO AND O.FK_COMPRADOR IS NOT NULL ORDER BY O.PK_PEDIDO) "
                               "WHERE P.TIPOPEDIDO = 'E' AND P.PEDIDONOTA = 'N' AND P.FK_COMPRADOR IS NULL"));
}
