/*
 * Defines one seller's line of a bonus rule as a business object on table Regrabonusitem, keyed by
 * Pk_regrabonusitem and tied to its rule through the master field. Each item owns its generation
 * history as a child named "RegraItemHistorico", and GetRegraItemHistorico finds it by that name.
 */
#include "regrabonusitem.h"

#include "regrabonusitemhist.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TRegrabonusitem::TRegrabonusitem(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TRegrabonusitemhist>(QStringLiteral("RegraItemHistorico"));
}

TRegrabonusitem::~TRegrabonusitem() = default;

void TRegrabonusitem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Regrabonusitem"));
    info->KeyField = QStringLiteral("Pk_regrabonusitem");
    info->MasterField = QStringLiteral("Fk_RegraBonus");
    // The order follows TColumn, so Meta is position 6 and Percbonus is position 8.
    AddFields({QStringLiteral("Pk_regrabonusitem"), QStringLiteral("Fk_regrabonus"), QStringLiteral("Fk_produto"),
               QStringLiteral("Fk_grupoprod"), QStringLiteral("Fk_vendedor"), QStringLiteral("Meta"),
               QStringLiteral("ValorFixo"), QStringLiteral("Percbonus")});
}

TRegrabonusitemhist* TRegrabonusitem::GetRegraItemHistorico() const
{
    return FindChild<TRegrabonusitemhist>(QStringLiteral("RegraItemHistorico"));
}
