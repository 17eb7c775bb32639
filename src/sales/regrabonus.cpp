/*
 * Defines the bonus rule as a business object on table Regrabonus, keyed by Pk_regrabonus. Its
 * seller items are a child named "RegraItens", and GetRegraItens finds that child by the same
 * name.
 */
#include "regrabonus.h"

#include "regrabonusitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TRegrabonus::TRegrabonus(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TRegrabonusitem>(QStringLiteral("RegraItens"));
}

TRegrabonus::~TRegrabonus() = default;

void TRegrabonus::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Regrabonus"));
    info->KeyField = QStringLiteral("Pk_regrabonus");
    // The field order follows TColumn, so position 1 is Pk_regrabonus and position 5 is
    // Datavalidade.
    AddFields({QStringLiteral("Pk_regrabonus"), QStringLiteral("Descricao"), QStringLiteral("Fk_tiporegra"),
               QStringLiteral("Datageracao"), QStringLiteral("Datavalidade")});
}

TRegrabonusitem* TRegrabonus::GetRegraItens() const
{
    return FindChild<TRegrabonusitem>(QStringLiteral("RegraItens"));
}
