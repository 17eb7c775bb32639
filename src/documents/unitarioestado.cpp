#include "unitarioestado.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TUnitarioEstado::TUnitarioEstado(QObject* owner)
    : TBusiness(owner)
{
}

TUnitarioEstado::~TUnitarioEstado() = default;

void TUnitarioEstado::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemUnitarioEstado"));
    info->KeyField = QStringLiteral("PK_UnitarioEstado");
    info->MasterField = QStringLiteral("FK_ItemPedidoNota");
    SetOrderField(QStringLiteral("fk_uf"));
    AddFields({QStringLiteral("pk_unitarioestado"), QStringLiteral("fk_itemPedidoNota"), QStringLiteral("fk_uf"),
               QStringLiteral("vlrunitario")});
}

void TUnitarioEstado::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
}
