#include "ecf.h"

#include "ecffiscal.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "runtimesession.h"
#include "session.h"

TECF::TECF(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TECFFiscal>(QStringLiteral("Fiscal"));
}

TECF::~TECF() = default;

void TECF::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ECF"));
    info->KeyField = QStringLiteral("pk_ECF");
    AddFields({QStringLiteral("pk_ecf"), QStringLiteral("Mfd"), QStringLiteral("ContadorCF"), QStringLiteral("Vlr_Cancelamento"), QStringLiteral("Vlr_Descontos"), QStringLiteral("Vlr_ISS"), QStringLiteral("COO"), QStringLiteral("CF_Inicial"), QStringLiteral("CF_Final"), QStringLiteral("CRO"), QStringLiteral("Fk_empresa"), QStringLiteral("NumeroMapa"), QStringLiteral("fk_natoperpadrao"), QStringLiteral("fk_natopersubst"), QStringLiteral("Ecf")});
}

TECFFiscal* TECF::GetFiscal() const
{
    return FindChild<TECFFiscal>(QStringLiteral("Fiscal"));
}

void TECF::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code != beAfterInsert || !RunTimeSession() || !RunTimeSession()->GetSession())
        return;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (empresa && empresa->Active() && !empresa->IsEmpty())
        SetFieldAsInteger(Fk_empresa, empresa->GetFieldAsInteger(TEmpresa::PK_Empresas));
}
