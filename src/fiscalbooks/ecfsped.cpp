#include "ecfsped.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "runtimesession.h"
#include "session.h"

TECF_Sped::TECF_Sped(QObject* owner)
    : TBusiness(owner)
{
}

TECF_Sped::~TECF_Sped() = default;

void TECF_Sped::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ECF_SPED"));
    info->KeyField = QStringLiteral("pk_Ecf");
    AddFields({QStringLiteral("pk_Ecf"), QStringLiteral("Modelo"), QStringLiteral("Num_Serie"), QStringLiteral("Num_Caixa"), QStringLiteral("Fk_Empresa"), QStringLiteral("Cod_MFD")});
}

void TECF_Sped::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code != beAfterInsert || !RunTimeSession() || !RunTimeSession()->GetSession())
        return;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (empresa && empresa->Active() && !empresa->IsEmpty())
        SetFieldAsInteger(Fk_Empresa, empresa->GetFieldAsInteger(TEmpresa::PK_Empresas));
}
