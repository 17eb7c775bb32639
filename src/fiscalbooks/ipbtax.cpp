#include "ipbtax.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TIpbtax::TIpbtax(QObject* owner)
    : TBusiness(owner)
{
}

TIpbtax::~TIpbtax() = default;

void TIpbtax::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Ipbtax"));
    info->KeyField = QStringLiteral("pk_ipbtax");
    info->GenerateKey = true;
    AddFields({QStringLiteral("Pk_ipbtax"), QStringLiteral("Ncm"), QStringLiteral("Aliqfed"), QStringLiteral("Aliqest"),
               QStringLiteral("Aliqimport"), QStringLiteral("Aliqmun"), QStringLiteral("Uf"),
               QStringLiteral("Descricao")});
}
