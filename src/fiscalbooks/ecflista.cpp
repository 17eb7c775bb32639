#include "ecflista.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TECFLista::TECFLista(QObject* owner)
    : TBusiness(owner)
{
}

TECFLista::~TECFLista() = default;

void TECFLista::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ECFLista"));
    info->KeyField = QStringLiteral("pk_ecflista");
    info->MasterField = QStringLiteral("fk_configimport");
    AddFields({QStringLiteral("pk_ecflista"), QStringLiteral("codmfd"), QStringLiteral("fk_configimport"), QStringLiteral("codfiscalmfd"), QStringLiteral("numeroprimeiromapa"), QStringLiteral("numeroMaquina")});
}
