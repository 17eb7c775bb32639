/*
 * Maps ItemNotaGrupoLoteRegistro, each row linking one note item to a lot-group registration.
 * fk_GrupoLoteRegistro, as master field, places the rows under their registration, and no column
 * is marked required.
 */
#include "itemnotagrupoloteregistro.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemNotaGrupoLoteRegistro::TItemNotaGrupoLoteRegistro(QObject* owner)
    : TBusiness(owner)
{
}

TItemNotaGrupoLoteRegistro::~TItemNotaGrupoLoteRegistro() = default;

void TItemNotaGrupoLoteRegistro::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemNotaGrupoLoteRegistro"));
    info->KeyField = QStringLiteral("pk_ItemNotaGrupoLoteRegistro");
    info->MasterField = QStringLiteral("fk_GrupoLoteRegistro");
    AddFields({QStringLiteral("pk_ItemNotaGrupoLoteRegistro"), QStringLiteral("fk_ItemNota"), QStringLiteral("fk_GrupoLoteRegistro")});
}
