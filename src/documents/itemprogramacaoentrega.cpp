/*
 * Manages the delivery schedule of an order or note item: rows that split the item's quantity over
 * expected dates, each tracking what was delivered and whether it is finished. Before a row is
 * edited or inserted, DoEvent stores the other rows' open quantity in QtdProgramadaOutras. The
 * quantity validator uses it to cap the row against the item's quantity, and the insert handler
 * uses it to pre-fill what is left. Deliveries go through AdicionaQuantEntregue, which finishes or
 * reopens a row. Expected dates are checked against today and the order's validity when the
 * commercial preferences ask for it.
 */
#include "itemprogramacaoentrega.h"

#include "cotacaoitemprogitempedido.h"
#include "scitemprogentlinkitempedido.h"

#include "itempedidonota.h"
#include "pedidoentrada.h"
#include "pedidonota.h"
#include "pedidosaida.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "prefcomercial.h"
#include "runtimesession.h"

namespace itemprogramacaoentrega {

// Status and validity of a sales or purchase order; status 0 and an invalid
// date for any other owner.
struct TSituacaoPedido {
    int Status = 0;
    QDate Validade;
};

// Picks the fields by the concrete order class. A null validity leaves Validade invalid, which the
// caller reads as no upper limit.
TSituacaoPedido SituacaoPedido(TPedidoNota* pedido)
{
    TSituacaoPedido situacao;
    if (auto* saida = qobject_cast<TPedidoSaida*>(pedido)) {
        situacao.Status = saida->GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus);
        if (!saida->IsFieldNull(TPedidoSaida::dataValidade))
            situacao.Validade = saida->GetFieldAsDateTime(TPedidoSaida::dataValidade).date();
    } else if (auto* entrada = qobject_cast<TPedidoEntrada*>(pedido)) {
        situacao.Status = entrada->GetFieldAsInteger(TPedidoEntrada::fk_PedidoEntradaStatus);
        if (!entrada->IsFieldNull(TPedidoEntrada::dataValidade))
            situacao.Validade = entrada->GetFieldAsDateTime(TPedidoEntrada::dataValidade).date();
    }
    return situacao;
}

} // namespace itemprogramacaoentrega

TItemProgramacaoEntrega::TItemProgramacaoEntrega(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TScItemProgEntLinkItemPedido>(QStringLiteral("ScItemProgEntLinkItemPedido"));
    AddChild<TCotacaoItemProgItemPedido>(QStringLiteral("CotacaoItemProgItemPedido"));
    // Each validator refuses the value by adding a message and returning false.
    SetFieldValidateEvent(quantidade, [this](TBusinessFieldInfo*) { return ValidaQuantidade(); });
    SetFieldValidateEvent(dataPrevEntrega, [this](TBusinessFieldInfo*) { return ValidaDataPrevEntrega(); });
}

TItemProgramacaoEntrega::~TItemProgramacaoEntrega() = default;

TScItemProgEntLinkItemPedido* TItemProgramacaoEntrega::GetScItemProgEntLinkItemPedido() const
{
    return FindChild<TScItemProgEntLinkItemPedido>(QStringLiteral("ScItemProgEntLinkItemPedido"));
}

TCotacaoItemProgItemPedido* TItemProgramacaoEntrega::GetCotacaoItemProgItemPedido() const
{
    return FindChild<TCotacaoItemProgItemPedido>(QStringLiteral("CotacaoItemProgItemPedido"));
}

void TItemProgramacaoEntrega::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemProgramacaoEntrega"));
    info->KeyField = QStringLiteral("pk_itemProgramacaoEntrega");
    info->MasterField = QStringLiteral("fk_itemPedidoNota");
    // Rows are ordered by expected delivery date.
    SetOrderField(QStringLiteral("dataPrevEntrega"));
    AddFields({QStringLiteral("pk_itemProgramacaoEntrega"), QStringLiteral("quantidade"),
               QStringLiteral("quantEntregue"), QStringLiteral("dataPrevEntrega"), QStringLiteral("dataFinalizado"),
               QStringLiteral("finalizado"), QStringLiteral("excedente"), QStringLiteral("fk_itemPedidoNota")});
}

TItemPedidoNota* TItemProgramacaoEntrega::GetItemPedido() const
{
    auto* item = qobject_cast<TItemPedidoNota*>(GetParentBusiness());
    if (!item)
        throw EKxError(QStringLiteral("-Objeto Parent Item Pedido não encontrado."));
    return item;
}

TPedidoNota* TItemProgramacaoEntrega::GetPedido(TItemPedidoNota* item)
{
    // A null item also ends in the thrown error.
    auto* pedido = item ? qobject_cast<TPedidoNota*>(item->GetParentBusiness()) : nullptr;
    if (!pedido)
        throw EKxError(QStringLiteral("-Objeto Parent Pedido não encontrado."));
    return pedido;
}

TKxDecimal TItemProgramacaoEntrega::TotalProgramado()
{
    // Sums the quantity of every row not finished, with controls disabled and the current row
    // restored by bookmark, also when an error is thrown. Rows of 10 (open), 5 (finished) and 3
    // (open) give 13. An inactive dataset gives zero.
    TKxDecimal total;
    if (!Active())
        return total;
    TKxDataSet* dados = GetInternalDataSet();
    dados->DisableControls();
    PushBookmark();
    try {
        for (First(); !Eof(); Next()) {
            if (GetFieldAsString(finalizado) != QLatin1String("1"))
                total += GetFieldAsDecimal(quantidade);
        }
    } catch (...) {
        PopBookmark();
        dados->EnableControls();
        throw;
    }
    PopBookmark();
    dados->EnableControls();
    return total;
}

bool TItemProgramacaoEntrega::PossuiExcedente()
{
    if (!Active())
        return false;
    bool possui = false;
    PushBookmark();
    try {
        // Stops at the first row flagged "1" as excess.
        for (First(); !Eof() && !possui; Next())
            possui = GetFieldAsString(excedente) == QLatin1String("1");
    } catch (...) {
        PopBookmark();
        throw;
    }
    PopBookmark();
    return possui;
}

TKxDecimal TItemProgramacaoEntrega::QuantidadeRestante()
{
    // Needs QtdProgramadaOutras set by DoEvent first. An item of 20 with 13 scheduled elsewhere
    // leaves 7; with 25 scheduled it leaves 0.
    const TKxDecimal restante =
        GetItemPedido()->GetFieldAsDecimal(TItemPedidoNota::quantidade) - QtdProgramadaOutras;
    return restante > TKxDecimal() ? restante : TKxDecimal();
}

TKxDecimal TItemProgramacaoEntrega::SaldoAEntregar()
{
    // Negative when more was delivered than scheduled.
    return GetFieldAsDecimal(quantidade) - GetFieldAsDecimal(quantEntregue);
}

void TItemProgramacaoEntrega::AdicionaQuantEntregue(const TKxDecimal& quantidadeEntregue)
{
    // With validation off, the field validators and DoEvent's bookkeeping are skipped. It is
    // turned back on whether or not Post throws.
    DisableValidation();
    try {
        // Rounded and floored at zero, so a negative amount takes back deliveries.
        TKxDecimal entregue = RoundQuantity(GetFieldAsDecimal(quantEntregue) + quantidadeEntregue);
        if (entregue < TKxDecimal())
            entregue = TKxDecimal();
        SetFieldDecimal(quantEntregue, entregue);
        // The row stays open while the scheduled quantity exceeds the delivered one. Reaching it
        // finishes the row at midnight of the connection's date: 10 scheduled with 6 then 4
        // delivered finishes it.
        if (GetFieldAsDecimal(quantidade) > entregue) {
            SetFieldNull(dataFinalizado);
            SetFieldAsString(finalizado, QStringLiteral("0"));
        } else {
            SetFieldAsDateTime(dataFinalizado, QDateTime(GetDefaultConnection()->DATE(), QTime(0, 0)));
            SetFieldAsString(finalizado, QStringLiteral("1"));
        }
        Post();
    } catch (...) {
        EnableValidation();
        throw;
    }
    EnableValidation();
}

void TItemProgramacaoEntrega::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code == beAfterInsert) {
        // Also on rows a process writes with validation off.
        SetFieldDecimal(quantEntregue, TKxDecimal());
        SetFieldAsString(finalizado, QStringLiteral("0"));
        SetFieldAsString(excedente, QStringLiteral("0"));
    }
    // The bookkeeping below is skipped with validation off, so QtdProgramadaOutras keeps its last
    // value.
    if (ValidationDisabled())
        return;
    switch (code) {
    case beBeforeEdit:
        // A finished row is not in the open total, so there is nothing of it to take out.
        QtdProgramadaOutras = TotalProgramado();
        // An open total of 13 with this open row at 10 leaves 3 for the others.
        if (GetFieldAsString(finalizado) != QLatin1String("1"))
            QtdProgramadaOutras -= GetFieldAsDecimal(quantidade);
        break;
    case beBeforeInsert:
        // The new row is not yet counted, so the whole open total belongs to the other rows.
        QtdProgramadaOutras = TotalProgramado();
        break;
    case beAfterInsert:
        // Pre-fills the new row with what is left of the item quantity.
        SetFieldDecimal(quantidade, QuantidadeRestante());
        break;
    default:
        break;
    }
}

bool TItemProgramacaoEntrega::ValidaQuantidade()
{
    if (ValidationDisabled())
        return true;
    const TKxDecimal programada = GetFieldAsDecimal(quantidade);
    const TKxDecimal item = GetItemPedido()->GetFieldAsDecimal(TItemPedidoNota::quantidade);
    // Both sides are rounded. With an item of 20 and 13 scheduled elsewhere, 7 passes, while 8 and
    // 0 fail.
    if (programada > TKxDecimal() && RoundQuantity(programada + QtdProgramadaOutras) <= RoundQuantity(item))
        return true;
    AddValidationMessage(quantidade, QStringLiteral("-Total da programação está ultrapassando total do item!"));
    return false;
}

bool TItemProgramacaoEntrega::ValidaDataPrevEntrega()
{
    TPrefComercial* preferencias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    const auto ligado = [preferencias](int coluna) {
        return preferencias->GetFieldAsString(coluna).trimmed() == QLatin1String("1");
    };
    // Date checks run only when either item delivery-term preference is on.
    if (!ligado(TPrefComercial::prazoEntregaItem) && !ligado(TPrefComercial::prazoEntregaItemEnt))
        return true;
    if (ValidationDisabled() || ligado(TPrefComercial::ProgEntregaPermiteDataInferior))
        return true;
    // An empty date always passes.
    if (IsFieldNull(dataPrevEntrega))
        return true;
    const QDate prevista = GetFieldAsDateTime(dataPrevEntrega).date();
    const itemprogramacaoentrega::TSituacaoPedido pedido =
        itemprogramacaoentrega::SituacaoPedido(GetPedido(GetItemPedido()));
    // Orders whose status is above 1 skip the date checks.
    if (pedido.Status > 1)
        return true;
    // A date before the connection's today fails; today itself passes.
    if (GetDefaultConnection()->DATE() > prevista) {
        AddValidationMessage(dataPrevEntrega,
                             QStringLiteral("-A data de previsão de entrega não pode ser anterior a de hoje."));
        return false;
    }
    // An order without a validity date gets only the check against today.
    if (pedido.Validade.isValid() && prevista > pedido.Validade) {
        AddValidationMessage(dataPrevEntrega,
                             QStringLiteral("-A data de previsão de entrega não pode ser posterior a validade do Pedido."));
        return false;
    }
    return true;
}
