#include "manifestonfe.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TManifestoNfe::TManifestoNfe(QObject* owner)
    : TBusiness(owner)
{
}

TManifestoNfe::~TManifestoNfe() = default;

void TManifestoNfe::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("MANIFESTONFE"));
    info->KeyField = QStringLiteral("Pk_manifesto");
    info->GenerateKey = true;
    AddFields({QStringLiteral("Pk_manifesto"), QStringLiteral("Fk_empresa"), QStringLiteral("Datahora"),
               QStringLiteral("Xml"), QStringLiteral("Situacao"), QStringLiteral("Justificativa"),
               QStringLiteral("ChaveNFe"), QStringLiteral("NSU"), QStringLiteral("CnpjEmit"), QStringLiteral("NomeEmit"),
               QStringLiteral("IeEmit"), QStringLiteral("DtEmiss"), QStringLiteral("Valor"), QStringLiteral("NumNFe"),
               QStringLiteral("Serie")});
}
