#include "precovendasped.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "runtimesession.h"

TPrecoVendaSped::TPrecoVendaSped(QObject* owner)
    : TBusiness(owner)
{
}

TPrecoVendaSped::~TPrecoVendaSped() = default;

void TPrecoVendaSped::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Precovendasped"));
    info->KeyField = QStringLiteral("pk_precovendasped");
    info->GenerateKey = true;
    AddFields({QStringLiteral("Pk_precovendasped"), QStringLiteral("Fk_produto"), QStringLiteral("Data"),
               QStringLiteral("Vlr"), QStringLiteral("Fk_empresa")});
}

void TPrecoVendaSped::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code == beAfterInsert)
        SetFieldAsInteger(Fk_empresa,
                          RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas));
}
