/*
 * Business object for product-lot registrations: it maps the ProdutoLoteRegistro table as a detail
 * of its lot and owns three child objects holding the note-item, order-item and contract-item
 * links of each registration.
 */
#include "produtoloteregistro.h"

#include "itempedidoprodloteregistro.h"

#include "contratoitemprodloteregistro.h"
#include "itemnotaprodloteregistro.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

// The key, lot, number and status columns are marked required. The names given to AddChild are the
// same keys the accessors below pass to FindChild, so renaming one side breaks the lookup.
TProdutoLoteRegistro::TProdutoLoteRegistro(QObject* owner)
    : TBusiness(owner)
{
    for (int coluna : {pk_produtoLoteRegistro, fk_produtoLote, registro, fk_produtoLoteRegistroStatus})
        SetRequired(coluna);
    AddChild<TItemNotaProdLoteRegistro>(QStringLiteral("ItemNotaProdLoteRegistro"));
    AddChild<TItemPedidoProdLoteRegistro>(QStringLiteral("ItemPedidoProdLoteRegistro"));
    AddChild<TContratoItemProdLoteRegistro>(QStringLiteral("ContratoItemProdLoteRegistro"));
}

TProdutoLoteRegistro::~TProdutoLoteRegistro() = default;

void TProdutoLoteRegistro::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ProdutoLoteRegistro"));
    info->KeyField = QStringLiteral("pk_produtoLoteRegistro");
    info->MasterField = QStringLiteral("fk_produtoLote");
    // The field order fixes the 1-based TColumn positions; a field added or moved here must be
    // matched in the enum.
    AddFields({QStringLiteral("pk_produtoLoteRegistro"), QStringLiteral("fk_produtoLote"), QStringLiteral("registro"),
               QStringLiteral("descricao"), QStringLiteral("fk_produtoLoteRegistroStatus")});
}

TItemNotaProdLoteRegistro* TProdutoLoteRegistro::ItensNota() const
{
    return FindChild<TItemNotaProdLoteRegistro>(QStringLiteral("ItemNotaProdLoteRegistro"));
}

TItemPedidoProdLoteRegistro* TProdutoLoteRegistro::ItensPedido() const
{
    return FindChild<TItemPedidoProdLoteRegistro>(QStringLiteral("ItemPedidoProdLoteRegistro"));
}

TContratoItemProdLoteRegistro* TProdutoLoteRegistro::ItensContrato() const
{
    return FindChild<TContratoItemProdLoteRegistro>(QStringLiteral("ContratoItemProdLoteRegistro"));
}
