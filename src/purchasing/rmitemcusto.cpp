/*
 * Builds the cost-centre line on the shared line logic of TRmItemLinha, with its own quantity
 * column and refusal text. It requires a cost centre and maps the line to table RmItemCusto, under
 * its item through fk_RmItem.
 */
#include "rmitemcusto.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TRmItemCusto::TRmItemCusto(QObject* owner)
    : TRmItemLinha(owner, Quantidade, QStringLiteral("-Total do centro custo está ultrapassando total do item!"))
{
    SetRequired(fk_CentroCusto);
    // The shared check keeps the cost-centre lines within the item quantity and refuses a line of
    // 0.
    SetFieldValidateEvent(Quantidade, [this](TBusinessFieldInfo*) { return ValidaQuantidade(); });
}

TRmItemCusto::~TRmItemCusto() = default;

void TRmItemCusto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("RmItemCusto"));
    info->KeyField = QStringLiteral("pk_RmItemCusto");
    info->MasterField = QStringLiteral("fk_RmItem");
    AddFields({QStringLiteral("pk_RmItemCusto"), QStringLiteral("fk_RmItem"), QStringLiteral("fk_CentroCusto"),
               QStringLiteral("Quantidade")});
}
