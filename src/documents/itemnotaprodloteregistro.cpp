/*
 * Links note items to product lot registrations in one table. The master field is picked from the
 * owning object, so the same class works as a child of a note item and as a child of a
 * registration.
 */
#include "itemnotaprodloteregistro.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemNotaProdLoteRegistro::TItemNotaProdLoteRegistro(QObject* owner)
    : TBusiness(owner)
{
}

TItemNotaProdLoteRegistro::~TItemNotaProdLoteRegistro() = default;

void TItemNotaProdLoteRegistro::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemNotaProdLoteRegistro"));
    info->KeyField = QStringLiteral("PK_ItemNotaProdLoteRegistro");
    // A note item's child follows the item; a registration's child follows
    // the registration.
    const QObject* pai = parent();
    // The check goes by class name, so subclasses of TProdutoLoteRegistro count as well; any other
    // parent, or none, falls back to FK_ItemNota.
    info->MasterField = pai && pai->inherits("TProdutoLoteRegistro") ? QStringLiteral("FK_ProdutoLoteRegistro")
                                                                     : QStringLiteral("FK_ItemNota");
    AddFields({QStringLiteral("pk_itemNotaProdLoteRegistro"), QStringLiteral("fk_ItemNota"), QStringLiteral("fk_produtoLoteRegistro")});
}
