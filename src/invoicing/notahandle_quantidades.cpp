// What the documents behind a note follow when it is billed, received or
// cancelled: the billed quantity and delivery schedule of the order items it
// came from, and the returned quantity of the note items it gives back.
#include "notahandle.h"

#include "config.h"
#include "itemnota.h"
#include "itemnotalink.h"
#include "itempedido.h"
#include "itempedidonotalink.h"
#include "itemprogramacaoentrega.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "nota.h"
#include "notadao.h"
#include "notaentrada.h"
#include "notasaida.h"
#include "opernota.h"
#include "pedidoentrada.h"
#include "pedidoentradahandle.h"
#include "pedidosaida.h"
#include "pedidosaidahandle.h"
#include "estoque.h"
#include "kxexception.h"
#include "sqlcomando.h"

#include <QHash>

#include <functional>
#include <QSet>
#include "businessguards.h"

namespace notaquantidades {

// True only when the note is a TNotaSaida. Any other kind of note counts as not outbound, and so
// does a null pointer, because qobject_cast returns null for it.
bool EhSaida(TNota* nota)
{
    return qobject_cast<TNotaSaida*>(nota) != nullptr;
}

// Calls Edit only when the object is not already editing, so the loops below can call this once
// per row or link without checking the state themselves.
void Edita(TBusiness* objeto)
{
    if (!objeto->IsEditing())
        objeto->Edit();
}

// The purchase order's status from its items: 4 all billed, 5 partly, 3 nothing.
void AtualizaStatusPedidoEntrada(TPedidoEntrada& pedido)
{
    TPedidoEntradaHandle::AtualizaStatusFaturamento(pedido);
}

// Calls acao on every ItemNotaLink row of every item, in item order, the
// positions of both restored afterwards.
void ParaCadaLink(TItemNota* itens, const std::function<void(TItemNotaLink*)>& acao)
{
    TBusinessPosicao guarda(itens);
    for (itens->First(); !itens->Eof(); itens->Next()) {
        TItemNotaLink* links = itens->GetItemNotaLink();
        // Items whose link dataset is not active are skipped, so an item without link rows never
        // reaches acao.
        if (!links->Active())
            continue;
        TBusinessPosicao guardaLinks(links);
        for (links->First(); !links->Eof(); links->Next())
            acao(links);
    }
}

// One row per order item that the note was issued from. QtdFat keeps its default-constructed value
// when no note item links to that order item, so the signed update adds nothing for it.
struct TLinhaPedido {
    qint64 Pedido = 0;
    qint64 Item = 0;
    TKxDecimal QtdFat;
};

} // namespace notaquantidades

// The billing path adds each linked note item's quantity to the order item's billed quantity. It
// never reverses the delivery schedule, because estorno is false.
void TNotaHandle::AtualizaPedidos(TNota* nota)
{
    ProcessaPedidos(nota, false, true);
}

// The cancellation path subtracts the quantities and reverses each touched item's delivery
// schedule. With atualizaQtdFaturada false, the items are still posted and the order status is
// still recomputed, but the billed quantity is left unchanged.
void TNotaHandle::EstornaPedidos(TNota* nota, bool atualizaQtdFaturada)
{
    ProcessaPedidos(nota, true, atualizaQtdFaturada);
}

void TNotaHandle::ProcessaPedidos(TNota* nota, bool estorno, bool atualizaQtdFaturada)
{
    using namespace notaquantidades;
    const int chaveNota = nota->PKValue().toInt();
    // The work table: each (order, order item) once, in order.
    QVector<TLinhaPedido> linhas;
    // Maps an order item key to its index in linhas. If the query returned the same item twice,
    // insert would keep the later index, and only that row would receive the quantity and be
    // matched.
    QHash<qint64, int> porItem;
    {
        std::unique_ptr<TKxDataSet> query = TNotaDAO::GetPedidosItensDaNota(chaveNota);
        for (query->First(); !query->Eof(); query->Next()) {
            TLinhaPedido linha;
            linha.Pedido = query->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsLargeInt();
            linha.Item = query->FieldByName(QStringLiteral("PK_ITEMPEDIDONOTA"))->AsLargeInt();
            porItem.insert(linha.Item, linhas.size());
            linhas.append(linha);
        }
    }
    // A note that came from no order loads, edits and saves nothing.
    if (linhas.isEmpty())
        return;
    {
        TItemNota* items = nota->GetItems();
        TBusinessPosicao guarda(items);
        for (items->First(); !items->Eof(); items->Next()) {
            TItemPedidoNotaLink* link = items->GetItemPedidoNotaLink();
            // Note items with an inactive or empty order link are ignored, so their quantity
            // counts toward no order line.
            if (!link->Active() || link->IsEmpty())
                continue;
            const qint64 item = link->GetFieldAsLargeInt(TItemPedidoNotaLink::fk_itemPedido);
            const auto encontrado = porItem.constFind(item);
            if (encontrado != porItem.constEnd())
                linhas[*encontrado].QtdFat = items->GetFieldAsDecimal(TItemPedidoNota::quantidade);
        }
    }
    // The distinct order keys, in first-seen order, so each order is loaded and saved once.
    QVector<qint64> pedidos;
    for (const TLinhaPedido& linha : linhas)
        if (!pedidos.contains(linha.Pedido))
            pedidos.append(linha.Pedido);

    const bool saida = EhSaida(nota);
    // One order object is reused for every key through LoadByPk. Entry orders get a factory so
    // that their items are TItemPedido objects.
    std::unique_ptr<TPedido> pedido;
    if (saida)
        pedido = std::make_unique<TPedidoSaida>();
    else
        pedido = std::make_unique<TPedidoEntrada>(nullptr, [](QObject* dono) { return new TItemPedido(dono); });
    // For example, with a billed quantity of 10 and a QtdFat of 4, billing gives 14 and
    // cancellation gives 6.
    const TKxDecimal sinal = TKxDecimal::FromInt(estorno ? -1 : 1);
    TOperNota* operacao = nota->GetOperNota();
    // This holds only when the setting equals "1" after trimming, an operation exists, and it is
    // flagged for future delivery but not as a purchase.
    const bool centralizado =
        GetConfigGeral()->GetValue(QStringLiteral("PedidoCompraCentralizado")).toString().trimmed() ==
            QLatin1String("1") &&
        operacao && operacao->GetFieldAsBoolean(TOperNota::entregaFutura) &&
        !operacao->GetFieldAsBoolean(TOperNota::compra);

    for (qint64 chavePedido : pedidos) {
        // Orders that fail to load or load empty are skipped without an error.
        if (!pedido->LoadByPk(chavePedido) || pedido->IsEmpty())
            continue;
        TBusinessSemValidacao semValidacaoPedido(pedido.get());
        TItemPedido* itens = pedido->GetItems();
        if (!itens)
            throw EKxError(QStringLiteral("-Os itens do pedido %1 não permitem atualizar a quantidade faturada.")
                               .arg(chavePedido));
        TBusinessSemValidacao semValidacaoItens(itens);
        Edita(pedido.get());
        QVector<qint64> atualizados;
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const qint64 item = itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
            const auto encontrado = porItem.constFind(item);
            // This skips items the note did not come from. The Pedido check also keeps an item key
            // that is mapped to another order from being updated through this one.
            if (encontrado == porItem.constEnd() || linhas[*encontrado].Pedido != chavePedido)
                continue;
            Edita(itens);
            if (atualizaQtdFaturada)
                itens->SetFieldDecimal(TItemPedido::QuantFaturada, itens->GetFieldAsDecimal(TItemPedido::QuantFaturada) +
                                                                       sinal * linhas[*encontrado].QtdFat);
            itens->Post();
            // Runs after the item is posted, once for each matched item of each order.
            if (estorno)
                EstornaProgramacaoEntrega(itens, chaveNota);
            atualizados.append(item);
        }
        // An order with no matched item gets no status recompute and no ApplyUpdates.
        if (atualizados.isEmpty())
            continue;
        // The status is computed from the quantities as just changed, which the centralised branch
        // depends on.
        if (saida)
            TPedidoSaidaHandle::AtualizaStatusFaturamento(static_cast<TPedidoSaida&>(*pedido));
        else
            AtualizaStatusPedidoEntrada(static_cast<TPedidoEntrada&>(*pedido));
        // Centralised purchasing: the status follows the note, the billed
        // quantity does not; every item the note touched is put back.
        if (centralizado && atualizaQtdFaturada) {
            // This undoes exactly the delta applied above. For example, 10 went to 14 for the
            // status computation and goes back to 10, while the status stays as computed from 14.
            for (itens->First(); !itens->Eof(); itens->Next()) {
                const qint64 item = itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
                if (!atualizados.contains(item))
                    continue;
                Edita(itens);
                itens->SetFieldDecimal(TItemPedido::QuantFaturada, itens->GetFieldAsDecimal(TItemPedido::QuantFaturada) -
                                                                       sinal * linhas[porItem.value(item)].QtdFat);
                itens->Post();
            }
        }
        if (pedido->IsEditing())
            pedido->Post();
        // Each order is written once, after both passes over its items.
        pedido->ApplyUpdates(0);
    }
}

// Subtracts what this note delivered from the current order item's schedule lines. The query
// covers the whole note, so lines belonging to other items simply find no match.
void TNotaHandle::EstornaProgramacaoEntrega(TItemPedido* itens, int nota)
{
    using namespace notaquantidades;
    QHash<qint64, TKxDecimal> entregues;
    {
        std::unique_ptr<TKxDataSet> query = TNotaDAO::SqlProgramacaoEntregaDaNota(nota).CriaQuery();
        query->Open();
        for (query->First(); !query->Eof(); query->Next())
            entregues[query->FieldByName(QStringLiteral("FK_ITEMPROGRAMACAOENTREGA"))->AsLargeInt()] +=
                query->FieldByName(QStringLiteral("QUANTENTREGUE"))->AsBCD();
    }
    // A note with no delivery rows leaves the schedule untouched.
    if (entregues.isEmpty())
        return;
    TItemProgramacaoEntrega* programacao = itens->GetProgramacaoEntrega();
    if (!programacao || !programacao->Active())
        return;
    for (programacao->First(); !programacao->Eof(); programacao->Next()) {
        const qint64 linha = programacao->GetFieldAsLargeInt(TItemProgramacaoEntrega::pk_itemProgramacaoEntrega);
        const auto entregue = entregues.constFind(linha);
        if (entregue != entregues.constEnd())
            programacao->AdicionaQuantEntregue(-*entregue);
    }
    // Only the first row flagged excedente is examined. The break also stops the loop right after
    // a Delete, so iteration never continues past a removed row.
    for (programacao->First(); !programacao->Eof(); programacao->Next()) {
        if (!programacao->GetFieldAsBoolean(TItemProgramacaoEntrega::excedente))
            continue;
        const qint64 linha = programacao->GetFieldAsLargeInt(TItemProgramacaoEntrega::pk_itemProgramacaoEntrega);
        // That row is deleted only when this note delivered to it and its delivered quantity is
        // now zero.
        if (entregues.contains(linha) &&
            programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantEntregue).IsZero())
            programacao->Delete();
        break;
    }
    // Leaves the schedule cursor on its first row.
    programacao->First();
}

void TNotaHandle::GetNotasReferenciadas(TNota* nota, const TClasseNota& classeNota, TNotasReferenciadas& lista)
{
    notaquantidades::ParaCadaLink(nota->GetItems(), [&](TItemNotaLink* links) {
        // A link without a destination item points to no note and is skipped.
        const qint64 destino = links->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest);
        if (destino == 0)
            return;
        // Finds the note that owns the destination item, through the item's FK_PEDIDONOTA column.
        const QVariant chaveNota =
            TSqlComando{QStringLiteral("SELECT FK_PEDIDONOTA FROM ITEMPEDIDONOTA WHERE PK_ITEMPEDIDONOTA = :ITEM"),
                        {{QStringLiteral("ITEM"), destino}}}
                .PrimeiroValor();
        // The value is invalid when no row matches and null when the column is null. In both cases
        // there is no note to load.
        if (!chaveNota.isValid() || chaveNota.isNull())
            return;
        // Notes already in the list are not loaded again, so each referenced note appears once
        // however many links point to it.
        for (const std::unique_ptr<TNota>& existente : lista)
            if (TBusiness::SameKey(existente->PKValue(), chaveNota))
                return;
        // classeNota creates the kind of note to load, so the list can hold entry or outbound
        // notes.
        std::unique_ptr<TNota> referenciada = classeNota();
        referenciada->LoadByPk(chaveNota);
        lista.push_back(std::move(referenciada));
    });
}

// Adds the quantity of each of this note's links to the returned quantity of the referenced item
// it points to.
void TNotaHandle::AtualizaQtdDevolvida(TNota* nota, TNotasReferenciadas& lista, bool estorno)
{
    using namespace notaquantidades;
    const bool saida = EhSaida(nota);
    const int status = nota->GetFieldAsInteger(saida ? int(TNotaSaida::fk_notaSaidaStatus)
                                                     : int(TNotaEntrada::fk_NotaEntradaStatus));
    TItemNota* proprios = nota->GetItems();
    for (const std::unique_ptr<TNota>& referenciada : lista) {
        TBusinessSemValidacao semValidacao(referenciada.get());
        TItemNota* itensRef = referenciada->GetItems();
        TBusinessSemValidacao semValidacaoItens(itensRef);
        TBusinessPosicao guardaRef(itensRef);
        for (itensRef->First(); !itensRef->Eof(); itensRef->Next()) {
            const qint64 chaveRef = itensRef->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
            // This rescans every link of the note for each referenced item. ParaCadaLink restores
            // the cursors of this note's items and links each time.
            ParaCadaLink(proprios, [&](TItemNotaLink* links) {
                if (links->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest) != chaveRef)
                    return;
                TKxDecimal q = links->GetFieldAsDecimal(TItemNotaLink::quantidade);
                // Links with zero quantity are skipped entirely, including the zeroing below. This
                // is why a second reversal of the same note changes nothing.
                if (q.IsZero())
                    return;
                if (estorno)
                    q = status == 1 ? TKxDecimal() : -q;
                Edita(itensRef);
                itensRef->SetFieldDecimal(TItemNota::qtdDevolvida,
                                          itensRef->GetFieldAsDecimal(TItemNota::qtdDevolvida) + q);
                itensRef->Post();
                // Applies only to entry notes, only when applying, and only for links flagged
                // materialTransformado.
                if (!saida && !estorno && links->GetFieldAsBoolean(TItemNotaLink::materialTransformado))
                    EstornaEstoqueTerceiros(itensRef, proprios, nota, links);
                if (estorno) {
                    Edita(links);
                    links->SetFieldDecimal(TItemNotaLink::quantidade, TKxDecimal());
                    links->Post();
                }
            });
        }
    }
}

void TNotaHandle::LiberaNotasReferenciadas(TNotasReferenciadas& lista)
{
    // The list holds unique_ptr values, so clearing it destroys every loaded note.
    lista.clear();
}

// Sums the link quantities of all the note's items that point at the given item.
TKxDecimal TNotaHandle::QuantidadeReferenciada(int item, TNota* nota)
{
    TKxDecimal total;
    notaquantidades::ParaCadaLink(nota->GetItems(), [&](TItemNotaLink* links) {
        if (links->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest) == item)
            total += links->GetFieldAsDecimal(TItemNotaLink::quantidade);
    });
    return total;
}

// The items are renumbered first. The whole quantity then goes to the first matching link, and
// later matches get zero. For example, 9 over three links becomes 9, 0 and 0.
void TNotaHandle::DistribuiQuantidadeReferenciada(TItemNota* itens, int item, const TKxDecimal& quantidade)
{
    RenumeraItens(itens);
    bool primeiro = true;
    notaquantidades::ParaCadaLink(itens, [&](TItemNotaLink* links) {
        if (links->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest) != item)
            return;
        notaquantidades::Edita(links);
        links->SetFieldDecimal(TItemNotaLink::quantidade, primeiro ? quantidade : TKxDecimal());
        links->Post();
        primeiro = false;
    });
}

void TNotaHandle::RenumeraItens(TItemNota* itens)
{
    // Posts a pending edit before the loop moves the cursor, so the change is not left behind
    // mid-edit.
    if (itens->IsEditing())
        itens->Post();
    int numero = 1;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        notaquantidades::Edita(itens);
        // Numbers run 1 to n in dataset order, and the cursor is left at the end.
        itens->SetFieldAsInteger(TItemPedidoNota::numeroItem, numero++);
        itens->Post();
    }
}

TKxDecimal TNotaHandle::ConverteQuantidadeItem(TItemNota* item, const TKxDecimal& quantidade)
{
    // Product and physical unit codes are trimmed before conversion.
    return ConverteQuantidadeUnidade(item->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(),
                                     item->GetFieldAsString(TItemPedidoNota::fk_unidadeFisica).trimmed(), false,
                                     quantidade);
}

void TNotaHandle::ExcluiImpostosRetidos(TNota* nota)
{
    TNotaDAO::ExcluiImpostosRetidos(nota);
}
