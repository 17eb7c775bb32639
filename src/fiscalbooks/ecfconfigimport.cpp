#include "ecfconfigimport.h"

#include "ecflista.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TECFConfigImport::TECFConfigImport(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TECFLista>(QStringLiteral("Lista"));
}

TECFConfigImport::~TECFConfigImport() = default;

void TECFConfigImport::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ECFConfigImport"));
    info->KeyField = QStringLiteral("pk_ConfigImport");
    AddFields({QStringLiteral("pk_configimport"), QStringLiteral("fk_empresas"), QStringLiteral("FK_CFOP"), QStringLiteral("FK_CFOPSUBST")});
}

TECFLista* TECFConfigImport::GetLista() const
{
    return FindChild<TECFLista>(QStringLiteral("Lista"));
}
