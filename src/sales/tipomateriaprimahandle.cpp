/*
 * Passes the search-list statement through from the DAO and owns a data set that lives as long as
 * the handle.
 */
#include "tipomateriaprimahandle.h"

#include "tipomateriaprimadao.h"

#include "kxdataset.h"

TTipoMateriaPrimaHandle::TTipoMateriaPrimaHandle()
    : m_dataSet(TKxDataSet::CreateQuery(QString(), nullptr))
{
}

TTipoMateriaPrimaHandle::~TTipoMateriaPrimaHandle() = default;

TSqlComando TTipoMateriaPrimaHandle::SqlTiposMateriaPrima()
{
    return TTipoMateriaPrimaDAO::SqlTiposMateriaPrima();
}
