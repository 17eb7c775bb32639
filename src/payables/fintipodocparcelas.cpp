#include "fintipodocparcelas.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TFinTipoDocParcelas::TFinTipoDocParcelas(QObject* owner)
    : TBusiness(owner)
{
    for (int coluna : {valor, parcelas, fk_tipodoc})
        SetRequired(coluna);
}

TFinTipoDocParcelas::~TFinTipoDocParcelas() = default;

void TFinTipoDocParcelas::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FINTIPODOCPARCELAS"));
    info->KeyField = QStringLiteral("pk_tipodocparcelas");
    info->MasterField = QStringLiteral("fk_tipodoc");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_tipodocparcelas"), QStringLiteral("valor"), QStringLiteral("parcelas"),
               QStringLiteral("fk_tipodoc")});
}
