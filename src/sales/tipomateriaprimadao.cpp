/*
 * The single statement listing every raw-material type, with the key renamed Codigo and no
 * parameters.
 */
#include "tipomateriaprimadao.h"

TSqlComando TTipoMateriaPrimaDAO::SqlTiposMateriaPrima()
{
    return {QStringLiteral("SELECT PK_TIPOMATERIAPRIMA AS Codigo, Descricao FROM TIPOMATERIAPRIMA"), {}};
}
