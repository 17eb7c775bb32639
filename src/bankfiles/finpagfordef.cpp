/*
 * Ties the supplier-payment profile to table FinPagForDef and hands out its remittance file
 * number, taken from TSequenciaPerfil keyed by PK_PAGFORDEF.
 */
#include "finpagfordef.h"

#include "kxexception.h"
#include "kxfield.h"
#include "sequenciaperfil.h"

void TFinPagForDef::DefineEntity()
{
    SetTableName(QStringLiteral("FinPagForDef"));
    SetKeyField(QStringLiteral("PK_PagForDef"));
    SetRefreshCache(true);
}

void TFinPagForDef::ValidField(const QString& fieldName, bool allFields)
{
    Q_UNUSED(fieldName);
    Q_UNUSED(allFields);
}

int TFinPagForDef::ProximaSequenciaArquivo()
{
    TKxDataSet* dados = DataSet();
    if (!dados || !dados->Active() || dados->IsEmpty())
        throw EKxError(QStringLiteral("-Deve ser utilizada com a query aberta e no registro correto!"));
    const qint64 numero = TSequenciaPerfil::Autonoma(
        Connection(), QStringLiteral("FINPAGFORDEF"), dados->FieldByName(QStringLiteral("PK_PAGFORDEF"))->AsLargeInt());
    // The number is copied into the loaded row only while it is browsed with no unapplied changes;
    // merging the change log then keeps the copy from counting as an edit.
    if (dados->State() == dsBrowse && dados->ChangeCount() == 0) {
        dados->Edit();
        dados->FieldByName(QStringLiteral("ARQ_SEQUENCIA"))->SetValue(numero);
        dados->Post();
        dados->MergeChangeLog();
    }
    return int(numero);
}
