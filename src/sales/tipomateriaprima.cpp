/*
 * Business object of the TipoMateriaPrima table: the constructor marks the key and the description
 * as required, and DefineDataSets declares the single table with its generated key and five
 * fields.
 */
#include "tipomateriaprima.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TTipoMateriaPrima::TTipoMateriaPrima(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(pk_TipoMateriaPrima);
    SetRequired(Descricao);
}

TTipoMateriaPrima::~TTipoMateriaPrima() = default;

void TTipoMateriaPrima::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("TipoMateriaPrima"));
    info->KeyField = QStringLiteral("pk_TipoMateriaPrima");
    info->GenerateKey = true;
    // Listed in the same order as TColumn, which numbers them from 1.
    AddFields({QStringLiteral("pk_TipoMateriaPrima"), QStringLiteral("Descricao"), QStringLiteral("Altura"),
               QStringLiteral("Largura"), QStringLiteral("Comprimento")});
}
