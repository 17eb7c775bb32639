/*
 * Quotation items as a business object: each row links to its quotation through fk_Cotacao and
 * owns child objects for its offers, its delivery schedule and its purchase-request links. Picking
 * a product fills the unit from the product's purchase unit, and the quantity must equal the
 * schedule's total. Before a post, a new row takes the last number and gets a default schedule.
 * After an insert the status becomes 1, and after a delete the remaining rows are renumbered 1, 2,
 * ... in their current order.
 */
#include "cotacaoitem.h"

#include "cotacaohandle.h"
#include "cotacaoitemprogentrega.h"
#include "cotacaotomada.h"
#include "scitemlinkcotacaoitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "produto.h"

TCotacaoItem::TCotacaoItem(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TCotacaoTomada>(QStringLiteral("Tomada"));
    AddChild<TCotacaoItemProgEntrega>(QStringLiteral("Entrega"));
    AddChild<TScItemLinkCotacaoItem>(QStringLiteral("ScItemLinkCotacaoItem"));
    SetRequired(fk_produto);
    SetRequired(Quantidade);
    SetRequired(fk_unidadefisica);
    SetFieldValidateEvent(Quantidade, [this](TBusinessFieldInfo*) { return ValidaQuantidade(); });
    SetFieldChangeEvent(fk_produto, [this](TBusinessFieldInfo*) { ProdutoChange(); });
}

TCotacaoItem::~TCotacaoItem() = default;

void TCotacaoItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("CotacaoItem"));
    info->KeyField = QStringLiteral("pk_CotacaoItem");
    info->MasterField = QStringLiteral("fk_Cotacao");
    AddFields({QStringLiteral("pk_cotacaoItem"), QStringLiteral("fk_cotacao"), QStringLiteral("fk_produto"),
               QStringLiteral("fk_unidadefisica"), QStringLiteral("Quantidade"),
               QStringLiteral("fk_CotacaoItemStatus"), QStringLiteral("descricaoRed"), QStringLiteral("descricao"),
               QStringLiteral("NumeroItem")});
}

TCotacaoTomada* TCotacaoItem::Tomada() const
{
    return FindChild<TCotacaoTomada>(QStringLiteral("Tomada"));
}

TCotacaoItemProgEntrega* TCotacaoItem::Entrega() const
{
    return FindChild<TCotacaoItemProgEntrega>(QStringLiteral("Entrega"));
}

TScItemLinkCotacaoItem* TCotacaoItem::ScItemLinkCotacaoItem() const
{
    return FindChild<TScItemLinkCotacaoItem>(QStringLiteral("ScItemLinkCotacaoItem"));
}

TProduto* TCotacaoItem::GetProduto()
{
    // The product object is created on the first call, then reloaded from the current fk_produto
    // on every call, so it follows the row now in view.
    if (!m_produto)
        m_produto = new TProduto(this);
    m_produto->LoadByPk(GetFieldAsString(fk_produto).trimmed());
    return m_produto.data();
}

void TCotacaoItem::ProdutoChange()
{
    TProduto* produto = GetProduto();
    if (produto && !produto->IsEmpty())
        SetFieldAsString(fk_unidadefisica, produto->GetFieldAsString(TProduto::fk_unidadeCompra));
}

bool TCotacaoItem::ValidaQuantidade()
{
    if (ValidationDisabled())
        return true;
    // A quantity that differs from the schedule's total is refused; for example, an item of 10
    // whose schedule totals 9 fails.
    if (Entrega()->TotalQuantidade() != GetFieldAsDecimal(Quantidade)) {
        AddValidationMessage(Quantidade,
                             QStringLiteral("Quantidade do item diferente do total da Programacao de Entrega!"));
        return false;
    }
    return true;
}

void TCotacaoItem::Renumera()
{
    // m_renumerando blocks re-entry, because each Post in the loop fires beBeforePost, and DoEvent
    // skips numbering while the flag is set.
    if (!Active() || m_renumerando)
        return;
    m_renumerando = true;
    PushBookmark();
    try {
        int numero = 0;
        for (First(); !Eof(); Next()) {
            ++numero;
            // Only rows whose number is off are edited; after item 2 of 3 is deleted, the former 3
            // becomes 2.
            if (GetFieldAsInteger(NumeroItem) != numero) {
                Edit();
                SetFieldAsInteger(NumeroItem, numero);
                Post();
            }
        }
    } catch (...) {
        m_renumerando = false;
        PopBookmark();
        throw;
    }
    m_renumerando = false;
    PopBookmark();
}

void TCotacaoItem::DoEvent(quint8 code)
{
    // The number and the default schedule come before the inherited post
    // checks the schedule against the quantity.
    if (code == beBeforePost && !m_renumerando) {
        // A row being inserted is counted among the rows: it takes the last number.
        if (GetInternalDataSet()->State() == dsInsert)
            SetFieldAsInteger(NumeroItem, RecordCount());
        // GeraEntregaItem adds one schedule row of the whole quantity when none exists, so a new
        // item can pass the quantity check.
        if (!ValidationDisabled())
            TCotacaoHandle::GeraEntregaItem(*this);
    }
    TBusiness::DoEvent(code);
    switch (code) {
    case beAfterInsert:
        // Every new item starts at status 1; AtualizaStatusItem later sets it from what its
        // schedule received.
        SetFieldAsInteger(fk_CotacaoItemStatus, 1);
        break;
    case beAfterDelete:
        Renumera();
        break;
    default:
        break;
    }
}
