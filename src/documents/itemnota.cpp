/*
 * A note item extends the order/note item with six link children and its own ItemNota columns. It
 * keeps the stock-unit converted quantity in qtdconvcalc and qtdconvreal. Quantity, operation and
 * unit changes recompute that conversion. While a copy fills an inserted row, the recompute is
 * held in m_convertidaPendente and applied by GravaPendentes. Each child is fetched through a
 * TFilhoGuardado cache and is found again whenever the cached object is no longer a child under
 * that name.
 */
#include "itemnota.h"

#include "contratoitemnotalink.h"
#include "itemnotalink.h"
#include "itemnotamovestoquelink.h"
#include "itemnotaprodloteregistro.h"
#include "itempedidonotalink.h"
#include "itemprogentreganotalink.h"

#include "itemcentrocusto.h"
#include "pedidonota.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxrounding.h"
#include "produto.h"
#include "produtocentrocusto.h"
#include "unidadefisica.h"

#include <memory>

// Each child is registered under the name its getter later looks up; a getter finds nothing if
// these names drift apart.
TItemNota::TItemNota(QObject* owner)
    : TItemPedidoNota(owner)
{
    AddChild<TItemPedidoNotaLink>(QStringLiteral("ItemPedidoNotaLink"));
    AddChild<TItemNotaMovEstoqueLink>(QStringLiteral("ItemNotaMovEstoqueLink"));
    AddChild<TItemProgEntregaNotaLink>(QStringLiteral("ItemProgEntregaNotaLink"));
    AddChild<TContratoItemNotaLink>(QStringLiteral("ItemContratoNotaLink"));
    AddChild<TItemNotaLink>(QStringLiteral("ItemNotaLink"));
    AddChild<TItemNotaProdLoteRegistro>(QStringLiteral("ItemNotaProdLoteRegistro"));
    // On note items an operation change recomputes instead of clearing the
    // formula; a copy's fill sets the quantity and price last, which
    // recompute the same.
    SetFieldChangeEvent(fk_operNota, [this](TBusinessFieldInfo*) {
        if (!DerivadosPelaCopia())
            QuantidadeChange();
    });
    // A unit change leaves the totals alone and only redoes the conversion.
    SetFieldChangeEvent(fk_unidadeFisica, [this](TBusinessFieldInfo*) { UnidadeChange(); });
    SetFieldChangeEvent(vlrUnitario, [this](TBusinessFieldInfo*) { VlrUnitarioChange(); });
}

TItemNota::~TItemNota() = default;

// Adds a second dataset on top of the base item's dataset. ItemNota shares the PK_ItemPedidoNota
// key, which is also its master field, and aggregates into ItemPedidoNota.
void TItemNota::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TItemPedidoNota::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemNota"));
    info->KeyField = QStringLiteral("PK_ItemPedidoNota");
    info->MasterField = QStringLiteral("PK_ItemPedidoNota");
    info->AggregateTable = QStringLiteral("ItemPedidoNota");
    info->AggregateKeyField = QStringLiteral("PK_ItemPedidoNota");
    // The key comes from the base ItemPedidoNota row, so this table must not generate its own key.
    info->GenerateKey = false;
    AddFields({QStringLiteral("pk_itemPedidoNota"), QStringLiteral("qtdDevolvida"), QStringLiteral("qtdconvcalc"),
               QStringLiteral("qtdconvreal"), QStringLiteral("Fk_LocalEstqOrig"), QStringLiteral("Fk_LocalEstqDest")});
}

// Each getter caches its child and checks it again on every call; it may return null when no child
// has that name.
TItemPedidoNotaLink* TItemNota::GetItemPedidoNotaLink() const
{
    return m_filhoItemPedidoNotaLink.Get(this, QStringLiteral("ItemPedidoNotaLink"));
}

TItemNotaMovEstoqueLink* TItemNota::GetItemNotaMovEstoqueLink() const
{
    return m_filhoItemNotaMovEstoqueLink.Get(this, QStringLiteral("ItemNotaMovEstoqueLink"));
}

TItemProgEntregaNotaLink* TItemNota::GetItemProgEntregaNotaLink() const
{
    return m_filhoItemProgEntregaNotaLink.Get(this, QStringLiteral("ItemProgEntregaNotaLink"));
}

TContratoItemNotaLink* TItemNota::GetItemContratoNotaLink() const
{
    return m_filhoItemContratoNotaLink.Get(this, QStringLiteral("ItemContratoNotaLink"));
}

TItemNotaLink* TItemNota::GetItemNotaLink() const
{
    return m_filhoItemNotaLink.Get(this, QStringLiteral("ItemNotaLink"));
}

TItemNotaProdLoteRegistro* TItemNota::GetItemNotaProdLoteRegistro() const
{
    return m_filhoItemNotaProdLoteRegistro.Get(this, QStringLiteral("ItemNotaProdLoteRegistro"));
}

// Converts the row's current quantity, product and unit.
TKxDecimal TItemNota::QuantidadeConvertida()
{
    return QuantidadeConvertida(GetFieldAsDecimal(quantidade), FieldOf(fk_produto)->Value(),
                                GetFieldAsString(fk_unidadeFisica));
}

// Multiplies by the item unit's factor and divides by the stock unit's factor at 10 decimals, then
// rounds to 4. Example: 2 in a unit of factor 12 against a stock factor of 1 gives 24.0000. With
// no product, or an empty one, the stock unit is an empty string.
TKxDecimal TItemNota::QuantidadeConvertida(const TKxDecimal& qtd, const QVariant& chaveProduto,
                                           const QString& unidade)
{
    TProduto* produto = GetProdutoDaChave(chaveProduto);
    const QString unidadeEstoque =
        produto && !produto->IsEmpty() ? produto->GetFieldAsString(TProduto::fk_unidadeEstoque) : QString();
    const TKxDecimal fatorItem = FatorUnidade(unidade);
    const TKxDecimal fatorEstoque = FatorUnidade(unidadeEstoque);
    return RoundDecimals((qtd * fatorItem).Dividido(fatorEstoque, 10), 4);
}

// Zero and negative quantities leave the converted fields as they are.
void TItemNota::AtualizaQuantidadeConvertida()
{
    const TKxDecimal qtd = GetFieldAsDecimal(quantidade);
    if (!(qtd > TKxDecimal()))
        return;
    // While filling a new row whose converted fields were not set apart, the inputs are kept and
    // converted once in GravaPendentes instead of at every field change.
    if (EmPreenchimento() && m_convertidaAdiavel && GetInternalDataSet()->State() == dsInsert) {
        m_convertidaPendente = TEntradasConvertida{qtd, FieldOf(fk_produto)->Value(), GetFieldAsString(fk_unidadeFisica)};
        return;
    }
    GravaConvertida(QuantidadeConvertida(qtd, FieldOf(fk_produto)->Value(), GetFieldAsString(fk_unidadeFisica)));
}

// Writes only when the computed value differs or is null, so a qtdconvreal edited by hand survives
// recomputes that do not change qtdconvcalc.
void TItemNota::GravaConvertida(const TKxDecimal& convertida)
{
    if (GetFieldAsDecimal(qtdconvcalc) != convertida || IsFieldNull(qtdconvcalc)) {
        SetFieldDecimal(qtdconvcalc, convertida);
        SetFieldDecimal(qtdconvreal, convertida);
    }
}

// Deferral is allowed only when qtdconvcalc and qtdconvreal are both null or equal, that is, when
// the real quantity has not been set apart from the computed one.
void TItemNota::IniciaPreenchimento()
{
    TItemPedidoNota::IniciaPreenchimento();
    m_convertidaPendente.reset();
    const bool nulos = IsFieldNull(qtdconvcalc);
    m_convertidaAdiavel = nulos ? IsFieldNull(qtdconvreal)
                                : !IsFieldNull(qtdconvreal) &&
                                      GetFieldAsDecimal(qtdconvcalc) == GetFieldAsDecimal(qtdconvreal);
}

// Swapping first empties the pending entry, so it is used at most once even if the conversion
// throws. It is ignored once the row is no longer being inserted.
void TItemNota::GravaPendentes()
{
    TItemPedidoNota::GravaPendentes();
    std::optional<TEntradasConvertida> entradas;
    entradas.swap(m_convertidaPendente);
    if (!entradas || GetInternalDataSet()->State() != dsInsert)
        return;
    GravaConvertida(QuantidadeConvertida(entradas->qtd, entradas->produto, entradas->unidade));
}

void TItemNota::QuantidadeChange()
{
    // Totals come first, then the conversion of the new quantity.
    CalculaTotaisItem();
    AtualizaQuantidadeConvertida();
}

void TItemNota::UnidadeChange()
{
    AtualizaQuantidadeConvertida();
}

void TItemNota::VlrUnitarioChange()
{
}

// The base rules run first. When there are return links, their total must equal the item quantity,
// unless it is zero or QuantidadeTotal reports a transformation.
bool TItemNota::ValidaQuantidade()
{
    bool valido = TItemPedidoNota::ValidaQuantidade();
    TItemNotaLink* links = GetItemNotaLink();
    if (!links || !links->Active() || links->IsEmpty())
        return valido;
    bool transformado = false;
    const TKxDecimal devolvido = links->QuantidadeTotal(transformado);
    if (!transformado && !devolvido.IsZero() && devolvido != GetFieldAsDecimal(quantidade)) {
        AddValidationMessage(quantidade, QStringLiteral("-Quantidade do item diferente do total de produtos devolvidos!"));
        valido = false;
    }
    return valido;
}

// Fills the split only when it is open and still empty, and only when the product has a positive
// default cost centre for the note's company. Existing splits are never changed.
void TItemNota::AtualizaCentroCustoProduto()
{
    TItemCentroCusto* centros = GetCentroCustos();
    if (!centros || !centros->Active() || !centros->IsEmpty())
        return;
    TProduto* produto = GetProduto();
    if (!produto || produto->IsEmpty())
        return;
    TPedidoNota* nota = GetPedidoNota();
    TProdutoCentroCusto* padrao = produto->GetCentroCusto(nota->GetFieldAsInteger(TPedidoNota::fk_empresa));
    if (!padrao || !padrao->Active() || padrao->IsEmpty() || padrao->GetFieldAsInteger(TProdutoCentroCusto::fk_centroCusto) <= 0)
        return;
    // Append fires the split's insert events; with no other rows they propose the whole item
    // quantity, and the next lines set the same amount explicitly.
    centros->Append();
    centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto,
                               padrao->GetFieldAsInteger(TProdutoCentroCusto::fk_centroCusto));
    centros->SetFieldDecimal(TItemCentroCusto::quantidade, GetFieldAsDecimal(quantidade));
    centros->Post();
}
