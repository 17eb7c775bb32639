/*
 * Maps a commission line's link to a receivable title onto the ComissaoLinkCRec table, as one
 * dataset that hangs from the commission line through fk_Comissao.
 */
#include "comissoeslinkcrec.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TComissoesLinkCRec::TComissoesLinkCRec(QObject* owner)
    : TBusiness(owner)
{
}

TComissoesLinkCRec::~TComissoesLinkCRec() = default;

void TComissoesLinkCRec::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ComissaoLinkCRec"));
    info->KeyField = QStringLiteral("pk_ComissaoLinkCRec");
    info->MasterField = QStringLiteral("fk_Comissao");
    // The fields are listed in the order of TColumn, since callers reach each column by its
    // 1-based position.
    AddFields({QStringLiteral("pk_ComissaoLinkCRec"), QStringLiteral("fk_Comissao"), QStringLiteral("fk_CRec")});
}
