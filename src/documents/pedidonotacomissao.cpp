/*
 * Maps one salesman's commission row of the PedidoNotaComissao table, keyed by
 * pk_pedidonotacomissao and tied to its document through fk_pedidonota, and registers an "Items"
 * child when constructed. GetVendedor does not use fk_vendedor as the key directly: it maps it
 * through TComissaoDAO first and then loads the related TVendedor into a guarded pointer. A newly
 * inserted row starts with percBase 100 and refactory set.
 */
#include "pedidonotacomissao.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "comissaodao.h"
#include "kxdataset.h"
#include "pedidonotacomissaoitem.h"
#include "vendedor.h"

TPedidoNotaComissao::TPedidoNotaComissao(QObject* owner)
    : TBusiness(owner)
{
    // This name must match the one GetItems asks for, or the lookup finds nothing.
    AddChild<TPedidoNotaComissaoItem>(QStringLiteral("Items"));
}

TPedidoNotaComissao::~TPedidoNotaComissao() = default;

void TPedidoNotaComissao::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoNotaComissao"));
    info->KeyField = QStringLiteral("pk_pedidonotacomissao");
    info->MasterField = QStringLiteral("fk_pedidonota");
    // The names follow the order of TColumn in the header, since fields are addressed by 1-based
    // position; reordering them shifts every column.
    AddFields({QStringLiteral("pk_pedidonotacomissao"), QStringLiteral("fk_pedidonota"), QStringLiteral("fk_vendedor"),
               QStringLiteral("percBase"), QStringLiteral("percComissao"), QStringLiteral("vlrBase"),
               QStringLiteral("vlrProdutos"), QStringLiteral("vlrComissao"), QStringLiteral("refactory")});
}

TPedidoNotaComissaoItem* TPedidoNotaComissao::GetItems() const
{
    return m_filhoItems.Get(this, QStringLiteral("Items"));
}

TVendedor* TPedidoNotaComissao::GetVendedor()
{
    // A mapped key of 0 or below returns nullptr and leaves m_vendedor as it was.
    const qint64 chave = TComissaoDAO::GetPkCliForVend(GetFieldAsLargeInt(fk_vendedor));
    if (chave <= 0)
        return nullptr;
    m_vendedor = GetRelatedObject<TVendedor>(this, m_vendedor.data(), QVariant(chave));
    return m_vendedor.data();
}

void TPedidoNotaComissao::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code == beAfterInsert) {
        // The base handling has already run when these defaults are written.
        SetFieldDecimal(percBase, TKxDecimal::FromInt(100));
        SetFieldAsBoolean(refactory, true);
    }
}
