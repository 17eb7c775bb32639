#include "pedidonotacomissaoitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TPedidoNotaComissaoItem::TPedidoNotaComissaoItem(QObject* owner)
    : TBusiness(owner)
{
}

TPedidoNotaComissaoItem::~TPedidoNotaComissaoItem() = default;

void TPedidoNotaComissaoItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoNotaComissaoItem"));
    info->KeyField = QStringLiteral("pk_pedidonotacomissaoItem");
    info->MasterField = QStringLiteral("fk_pedidonotacomissao");
    info->GenerateKey = true;
    AddFields({
        QStringLiteral("pk_pedidonotacomissaoitem"), QStringLiteral("fk_pedidonotacomissao"),
        QStringLiteral("fk_comissaoprior"), QStringLiteral("fk_pedidoItem"), QStringLiteral("percBase"),
        QStringLiteral("percComissao"), QStringLiteral("vlrproduto"), QStringLiteral("vlrbase"),
        QStringLiteral("vlrcomissao")
    });
}
