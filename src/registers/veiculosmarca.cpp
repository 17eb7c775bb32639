/*
 * Maps the vehicle brand register onto table VeiculosMarca, with a generated key and a required
 * description.
 */
#include "veiculosmarca.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TVeiculosMarca::TVeiculosMarca(QObject* owner)
    : TBusiness(owner)
{
    // The description is marked required as soon as the object is built.
    SetRequired(Descricao);
}

TVeiculosMarca::~TVeiculosMarca() = default;

void TVeiculosMarca::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("VeiculosMarca"));
    info->KeyField = QStringLiteral("pk_marca");
    info->GenerateKey = true;
    AddFields({QStringLiteral("PK_Marca"), QStringLiteral("Descricao")});
}
