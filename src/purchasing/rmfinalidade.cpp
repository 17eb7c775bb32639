#include "rmfinalidade.h"

#include "rmfinalidadedao.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TRmFinalidade::TRmFinalidade(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(descricao);
}

TRmFinalidade::~TRmFinalidade() = default;

void TRmFinalidade::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("RmFinalidade"));
    info->KeyField = QStringLiteral("pk_RmFinalidade");
    AddFields({QStringLiteral("pk_RmFinalidade"), QStringLiteral("descricao"), QStringLiteral("AtendRMnaDataRM")});
}

QString TRmFinalidadeFacade::SQLFinalidades()
{
    return TRmFinalidadeDAO::SQLFinalidades();
}
