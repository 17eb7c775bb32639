#include "itemprogramacaoentrega.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemProgramacaoEntrega::TItemProgramacaoEntrega(QObject* owner)
    : TBusiness(owner)
{
}

TItemProgramacaoEntrega::~TItemProgramacaoEntrega() = default;

void TItemProgramacaoEntrega::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemProgramacaoEntrega"));
    info->KeyField = QStringLiteral("pk_itemProgramacaoEntrega");
    info->MasterField = QStringLiteral("fk_itemPedidoNota");
    SetOrderField(QStringLiteral("dataPrevEntrega"));
    AddFields({QStringLiteral("pk_itemProgramacaoEntrega"), QStringLiteral("quantidade"),
               QStringLiteral("quantEntregue"), QStringLiteral("dataPrevEntrega"), QStringLiteral("dataFinalizado"),
               QStringLiteral("finalizado"), QStringLiteral("excedente"), QStringLiteral("fk_itemPedidoNota")});
}
