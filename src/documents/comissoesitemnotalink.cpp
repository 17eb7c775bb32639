#include "comissoesitemnotalink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TComissoesItemNotaLink::TComissoesItemNotaLink(QObject* owner)
    : TBusiness(owner)
{
}

TComissoesItemNotaLink::~TComissoesItemNotaLink() = default;

void TComissoesItemNotaLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ComissaoItemNotaLink"));
    info->KeyField = QStringLiteral("pk_ComissaoItemNotaLink");
    info->MasterField = QStringLiteral("fk_Comissao");
    AddFields({QStringLiteral("pk_ComissaoItemNotaLink"), QStringLiteral("fk_Comissao"), QStringLiteral("fk_itemPedidoNota")});
}
