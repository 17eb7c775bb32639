/*
 * Runs the base Executa first, then deletes in one statement every FATPEDIDOITEM row whose
 * FK_PEDIDO matches no FATPEDIDO key.
 */
#include "patchapagaritenspedidosexcluidos.h"

#include "kxconnection.h"
#include "kxsql.h"

TPatchApagarItensPedidosExcluidos::TPatchApagarItensPedidosExcluidos()
    : TCustomPatch(21, QStringLiteral("Corrigir itens de pedidos excluídos"))
{
}

void TPatchApagarItensPedidosExcluidos::Executa()
{
    TCustomPatch::Executa();
    EnviaMensagem(QStringLiteral("Executando..."));
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("DELETE FROM FATPEDIDOITEM I WHERE NOT EXISTS "
                               "(SELECT 1 FROM FATPEDIDO P WHERE P.PK_PEDIDO = I.FK_PEDIDO)"));
}
