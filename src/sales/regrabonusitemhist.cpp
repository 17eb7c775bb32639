/*
 * Defines a rule item's generation history as a business object on table Regrabonusitemhist, keyed
 * by Pk_regrabonusitemhist and tied to the item through Fk_regrabonusitem. It has no children.
 */
#include "regrabonusitemhist.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TRegrabonusitemhist::TRegrabonusitemhist(QObject* owner)
    : TBusiness(owner)
{
}

TRegrabonusitemhist::~TRegrabonusitemhist() = default;

void TRegrabonusitemhist::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Regrabonusitemhist"));
    info->KeyField = QStringLiteral("Pk_regrabonusitemhist");
    info->MasterField = QStringLiteral("Fk_regrabonusitem");
    // The order follows TColumn, with Fk_comissao last at position 5.
    AddFields({QStringLiteral("Pk_regrabonusitemhist"), QStringLiteral("Fk_regrabonusitem"),
               QStringLiteral("Datainicio"), QStringLiteral("Datafim"), QStringLiteral("Fk_comissao")});
}
