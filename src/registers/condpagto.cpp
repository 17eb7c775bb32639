#include "condpagto.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "condpagtoparcela.h"

TCondPagto::TCondPagto(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TCondPagtoParcela>(QStringLiteral("Items"));
}

TCondPagto::~TCondPagto() = default;

void TCondPagto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatCondPagto"));
    info->KeyField = QStringLiteral("pk_condPagto");
    AddFields({QStringLiteral("pk_condPagto"), QStringLiteral("descricao"), QStringLiteral("diasDiretos"),
               QStringLiteral("prorrogarAntecipar"), QStringLiteral("juros"), QStringLiteral("fk_condpagtoEspec"),
               QStringLiteral("fk_InstrucaoCobranca"), QStringLiteral("fracionada"), QStringLiteral("DiaFixo")});
}

TCondPagtoParcela* TCondPagto::GetParcelas() const
{
    return FindChild<TCondPagtoParcela>(QStringLiteral("Items"));
}

bool TCondPagto::Prorroga()
{
    return GetFieldAsString(prorrogarAntecipar) == QLatin1String("0");
}
