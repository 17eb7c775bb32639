#include "prefcomercialcomissao.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TPrefComercialComissao::TPrefComercialComissao(QObject* owner)
    : TBusiness(owner)
{
}

TPrefComercialComissao::~TPrefComercialComissao() = default;

void TPrefComercialComissao::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatPreferenciaPriorComissao"));
    info->KeyField = QStringLiteral("PK_PreferenciaPriorComissao");
    info->MasterField = QStringLiteral("FK_Preferencia");
    info->GenerateKey = true;
    SetOrderField(QStringLiteral("ordem"));
    AddFields({
        QStringLiteral("pk_preferenciapriorcomissao"), QStringLiteral("fk_comissaoprior"), QStringLiteral("ordem")
    });
}
