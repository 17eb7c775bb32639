#include "regfci.h"

#include "regfciitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "runtimesession.h"

TRegFci::TRegFci(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TRegFciItem>(QStringLiteral("RegFciItem"));
}

TRegFci::~TRegFci() = default;

TRegFciItem* TRegFci::GetRegFciItem() const
{
    return FindChild<TRegFciItem>(QStringLiteral("RegFciItem"));
}

void TRegFci::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Regfci"));
    info->KeyField = QStringLiteral("pk_regfci");
    info->GenerateKey = true;
    AddFields({QStringLiteral("Pk_regfci"), QStringLiteral("Fk_empresa"), QStringLiteral("Data"),
               QStringLiteral("Tipo"), QStringLiteral("Fk_CliFor")});
}

void TRegFci::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code == beAfterInsert) {
        SetFieldAsInteger(Fk_empresa,
                          RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas));
        SetFieldAsString(Tipo, QStringLiteral("1"));
    }
}
