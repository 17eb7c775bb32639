#include "condpagtoparcela.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TCondPagtoParcela::TCondPagtoParcela(QObject* owner)
    : TBusiness(owner)
{
}

TCondPagtoParcela::~TCondPagtoParcela() = default;

void TCondPagtoParcela::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatParcCondPagto"));
    info->KeyField = QStringLiteral("pk_parcCondPagto");
    info->MasterField = QStringLiteral("fk_condPagto");
    SetOrderField(QStringLiteral("dias"));
    AddFields({QStringLiteral("pk_parcCondPagto"), QStringLiteral("fk_condPagto"), QStringLiteral("dias"),
               QStringLiteral("percentual")});
}
