/*
 * Maps a commission line's link to the payable title that pays it onto the ComissaoLinkCPag table,
 * as one dataset that hangs from the commission line through fk_Comissao.
 */
#include "comissoeslinkcpag.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TComissoesLinkCPag::TComissoesLinkCPag(QObject* owner)
    : TBusiness(owner)
{
}

TComissoesLinkCPag::~TComissoesLinkCPag() = default;

void TComissoesLinkCPag::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ComissaoLinkCPag"));
    info->KeyField = QStringLiteral("pk_ComissaoLinkCpag");
    info->MasterField = QStringLiteral("fk_Comissao");
    // The fields are listed in the order of TColumn, since callers reach each column by its
    // 1-based position.
    AddFields({QStringLiteral("pk_ComissaoLinkCpag"), QStringLiteral("fk_Comissao"), QStringLiteral("fk_CPag")});
}
