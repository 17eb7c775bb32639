/*
 * Builds the delivery line on TRmItemLinha, so it shares the remainder proposal and the quantity
 * check against the item. It requires a due date and maps the line to table RmItemProgEntrega
 * under its item.
 */
#include "rmitemprogentrega.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TRmItemProgEntrega::TRmItemProgEntrega(QObject* owner)
    : TRmItemLinha(owner, Quantidade, QStringLiteral("-Total da programação está ultrapassando total do item!"))
{
    SetRequired(DataPrevEntregue);
    SetFieldValidateEvent(Quantidade, [this](TBusinessFieldInfo*) { return ValidaQuantidade(); });
}

TRmItemProgEntrega::~TRmItemProgEntrega() = default;

void TRmItemProgEntrega::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("RmItemProgEntrega"));
    info->KeyField = QStringLiteral("pk_RmItemProgEntrega");
    info->MasterField = QStringLiteral("fk_RmItem");
    // Only Quantidade enters the line check. The delivered and in-process columns are not compared
    // with it here.
    AddFields({QStringLiteral("pk_RmItemProgEntrega"), QStringLiteral("fk_RmItem"), QStringLiteral("Quantidade"),
               QStringLiteral("QuantidadeEntregue"), QStringLiteral("DataPrevEntregue"),
               QStringLiteral("DataFinalizado"), QStringLiteral("Finalizado"), QStringLiteral("QuantidadeTramite")});
}
