/*
 * Thin wrappers that the field-service screens use to read a field's text and to test whether a
 * data set is in edit.
 */
#include "campotelas.h"

#include "finregistro.h"
#include "kxdataset.h"

QString TCampoTelas::Texto(TKxDataSet* dataSet, const char* campo)
{
    // An insert on an empty set still has a row to read, so only that case passes through to
    // TFinRegistro.
    if (!dataSet->Active() || (dataSet->IsEmpty() && dataSet->State() != dsInsert))
        return QString();
    return TFinRegistro::Texto(dataSet, campo);
}

bool TCampoTelas::Editando(TKxDataSet* dataSet)
{
    return TFinRegistro::Editando(dataSet);
}
