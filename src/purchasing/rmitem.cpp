/*
 * Implements the requisition item. The constructor registers the delivery and cost-centre
 * children, the required keys and the quantity check, and a change of product fills the unit from
 * that product. Before each post, AntesGravar completes the child lines: a default cost-centre
 * line when cost centres are kept per item and none is given, and a delivery line dated today when
 * the schedule is empty. The quantity check then compares the item quantity with the totals of
 * those lines, and a new item starts at status 1.
 */
#include "rmitem.h"

#include "rmitemcusto.h"
#include "rmitemprogentrega.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "config.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "produto.h"
#include "produtocentrocusto.h"
#include "runtimesession.h"

TRmItem::TRmItem(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TRmItemProgEntrega>(QStringLiteral("Entrega"));
    AddChild<TRmItemCusto>(QStringLiteral("Custo"));
    SetRequired(fk_rm);
    SetRequired(fk_produto);
    SetRequired(fk_unidadefisica);
    SetFieldValidateEvent(quantidade, [this](TBusinessFieldInfo*) { return ValidaQuantidade(); });
    SetFieldChangeEvent(fk_produto, [this](TBusinessFieldInfo*) { ProdutoChange(); });
}

TRmItem::~TRmItem() = default;

void TRmItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("RmItem"));
    info->KeyField = QStringLiteral("pk_rmitem");
    info->MasterField = QStringLiteral("fk_rm");
    AddFields({QStringLiteral("pk_rmitem"), QStringLiteral("fk_rm"), QStringLiteral("fk_produto"),
               QStringLiteral("fk_unidadefisica"), QStringLiteral("quantidade"), QStringLiteral("fk_RmItemStatus"),
               QStringLiteral("quantAtendida"), QStringLiteral("descricaoRed"), QStringLiteral("descricao"),
               QStringLiteral("Fk_ItemPedidoNota")});
}

TRmItemProgEntrega* TRmItem::Entrega() const
{
    return FindChild<TRmItemProgEntrega>(QStringLiteral("Entrega"));
}

TRmItemCusto* TRmItem::Custo() const
{
    return FindChild<TRmItemCusto>(QStringLiteral("Custo"));
}

TProduto* TRmItem::GetProduto()
{
    // The TProduto is created once as a child of the item and reused. The QPointer clears itself
    // if that object is destroyed, so a later call creates it again.
    if (!m_produto)
        m_produto = new TProduto(this);
    m_produto->LoadByPk(GetFieldAsString(fk_produto).trimmed());
    return m_produto.data();
}

bool TRmItem::CentroCustoPorItem()
{
    // Any value other than "1" after trimming, an empty value included, means cost centres are not
    // kept per item.
    return GetConfigGeral()->GetValue(QStringLiteral("CentroDeCustoPorItemRM")).toString().trimmed()
        == QLatin1String("1");
}

void TRmItem::ProdutoChange()
{
    TProduto* produto = GetProduto();
    // An unknown or empty product code leaves the unit as it was.
    if (produto && !produto->IsEmpty())
        SetFieldAsString(fk_unidadefisica, produto->GetFieldAsString(TProduto::fk_unidadeEstoque));
}

bool TRmItem::ValidaQuantidade()
{
    if (ValidationDisabled())
        return true;
    const TKxDecimal total = GetFieldAsDecimal(quantidade);
    TRmItemProgEntrega* entrega = Entrega();
    const TKxDecimal programado = entrega->GetQuantidadeTotal();
    // The delivery lines must add up exactly to the item quantity. For example, an item of 10 with
    // lines of 6 and 3 is refused.
    if (programado != total) {
        AddValidationMessage(quantidade,
                             QStringLiteral("Quantidade do item diferente do total da Programacao de Entrega!"));
        return false;
    }
    // Only a shortfall is refused here: an item of 10 whose cost-centre lines total 8 fails. An
    // excess is stopped by each cost-centre line's own check.
    if (CentroCustoPorItem() && Custo()->GetQuantidadeTotal() < total) {
        AddValidationMessage(quantidade, QStringLiteral("Quantidade do item diferente do total do Centro de Custos!"));
        return false;
    }
    return true;
}

void TRmItem::AntesGravar()
{
    if (CentroCustoPorItem()) {
        TRmItemCusto* custo = Custo();
        // Only an item without any cost-centre line gets the product's default for the session's
        // company. When the product has no default, nothing is added, and the check above then
        // refuses an item with a positive quantity.
        if (custo->IsEmpty()) {
            TProduto* produto = GetProduto();
            const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
            TProdutoCentroCusto* centros = produto && !produto->IsEmpty() ? produto->GetCentroCusto(empresa) : nullptr;
            if (centros && !centros->IsEmpty()) {
                // The line's own default takes the whole quantity.
                custo->Append();
                custo->SetFieldAsInteger(TRmItemCusto::fk_CentroCusto,
                                         centros->GetFieldAsInteger(TProdutoCentroCusto::fk_centroCusto));
                custo->Post();
            }
        }
    }
    TRmItemProgEntrega* entrega = Entrega();
    // A delivery line still being edited is posted first, so the emptiness test and the later
    // total both see it.
    if (entrega->IsEditing())
        entrega->Post();
    // The new line takes the whole item quantity through the line's after-insert proposal (nothing
    // else is taken yet), so an item entered without a schedule passes the equality check.
    if (entrega->IsEmpty()) {
        entrega->Append();
        entrega->SetFieldAsDateTime(TRmItemProgEntrega::DataPrevEntregue,
                                    QDateTime(GetDefaultConnection()->DATE(), QTime(0, 0)));
        entrega->Post();
    }
}

void TRmItem::DoEvent(quint8 code)
{
    // The lines are completed before the inherited post checks the quantities.
    if (code == beBeforePost)
        AntesGravar();
    TBusiness::DoEvent(code);
    // Every new item starts at status 1.
    if (code == beAfterInsert)
        SetFieldAsInteger(fk_RmItemStatus, 1);
}
