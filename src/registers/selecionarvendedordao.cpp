/*
 * Builds the two statements of the seller portfolio transfer as TSqlComando values holding SQL
 * text and its named parameters.
 */
#include "selecionarvendedordao.h"

TSqlComando TSelecionarVendedorDAO::SqlClientesVendedor(qint64 vendedor)
{
    return {QStringLiteral("SELECT * FROM fatvendedorcliente WHERE fk_vendedor = :FK_VENDEDOR"),
            {{QStringLiteral("FK_VENDEDOR"), vendedor}}};
}

TSqlComando TSelecionarVendedorDAO::SqlTransferenciasCarteira()
{
    return {QStringLiteral("SELECT * FROM alltransferenciacarteira"), {}};
}
