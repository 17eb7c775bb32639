/*
 * Maps the item rows of a commission table by price table onto the ComissoesTabPrecoItem table,
 * each tied to its master row through FK_ComissoesTabPreco; validation is the base class's unless
 * it has been switched off.
 */
#include "comissoestabprecoitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TComissoesTabPrecoItem::TComissoesTabPrecoItem(QObject* owner)
    : TBusiness(owner)
{
}

TComissoesTabPrecoItem::~TComissoesTabPrecoItem() = default;

void TComissoesTabPrecoItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ComissoesTabPrecoItem"));
    info->KeyField = QStringLiteral("PK_ComissoesTabPrecoItem");
    info->MasterField = QStringLiteral("FK_ComissoesTabPreco");
    // The key is generated, never typed.
    info->GenerateKey = true;
    // The fields are listed in the order of the header's TColumn numbering,
    // PK_ComissoesTabPrecoItem first at 1.
    AddFields({QStringLiteral("PK_ComissoesTabPrecoItem"), QStringLiteral("FK_ComissoesTabPreco"),
               QStringLiteral("Fk_AtividadeEmpresa"), QStringLiteral("Fk_GrupoProd"), QStringLiteral("PercComissao")});
}

bool TComissoesTabPrecoItem::Validate()
{
    // With validation disabled every row passes, the base checks included.
    if (ValidationDisabled())
        return true;
    return TBusiness::Validate();
}
