/*
 * Hooks that create processing orders from an incoming note and certificates from outgoing note
 * items. Instala stores both functions in TOsBeneficiamentoServico::Hooks. GeraOS writes one order
 * for each note item that has none yet. GeraCertificado adds a certificate to the order of the
 * incoming item that an outgoing item links to.
 */
#include "osbeneficiamentohandle.h"

#include "osbeneficiamento.h"
#include "oscertificado.h"

#include "itemnotaentrada.h"
#include "itemnotalink.h"
#include "itemnotasaida.h"
#include "notaentrada.h"
#include "notaentradadao.h"
#include "osbeneficiamentoservico.h"

#include "kxmessagesink.h"

#include "kxconnection.h"
#include "kxsql.h"

#include <QDateTime>

namespace osbeneficiamento {

// The product's short description, as the register keeps it.
QString DescricaoReduzida(const QString& produto)
{
    // When the product is not found, the trimmed product code itself is returned.
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                      {{QStringLiteral("P"), produto.trimmed()}});
    return linhas.isEmpty() ? produto.trimmed() : kxsql::Text(linhas[0][0]).trimmed();
}

} // namespace osbeneficiamento

void TOsBeneficiamentoHandle::GeraOS(TNotaEntrada* nota)
{
    // A missing or inactive note, or one without active items, creates nothing.
    if (!nota || !nota->Active())
        return;
    TItemNotaEntrada* itens = nota->GetItems();
    if (!itens || !itens->Active() || itens->IsEmpty())
        return;
    // One business object is reused for every item. Each order is posted and applied on its own,
    // so orders written before a failure stay saved.
    TOsBeneficiamento ordem;
    ordem.LoadNew();
    const qint64 cliente = nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    // The items' position is saved for the caller and restored both after the loop and when an
    // exception leaves it; the exception is then rethrown.
    itens->PushBookmark();
    try {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const qint64 item = itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
            // An item that already has an order is reported by its product's short description and
            // skipped, so running this twice adds no duplicates.
            if (TNotaEntradaDAO::OsBeneficiamentoDoItem(item) > 0) {
                Mensagem(QStringLiteral("O.S. já gerada para o Produto: ")
                         + osbeneficiamento::DescricaoReduzida(itens->GetFieldAsString(TItemPedidoNota::fk_produto)));
                continue;
            }
            ordem.Append();
            ordem.SetFieldAsInteger(TOsBeneficiamento::fk_ItemPedidoNota, item);
            ordem.SetFieldAsInteger(TOsBeneficiamento::Fk_CliFor, cliente);
            ordem.SetFieldAsString(TOsBeneficiamento::Fk_Produto, itens->GetFieldAsString(TItemPedidoNota::fk_produto));
            // The date is the local current date and time, not the server-date default that
            // DoEvent writes after an insert.
            ordem.SetFieldAsDateTime(TOsBeneficiamento::Data, QDateTime::currentDateTime());
            ordem.SetFieldAsInteger(TOsBeneficiamento::Status, TOsBeneficiamento::StatusAberta);
            ordem.SetFieldDecimal(TOsBeneficiamento::Qtde, itens->GetFieldAsDecimal(TItemPedidoNota::quantidade));
            ordem.SetFieldAsString(TOsBeneficiamento::Fk_UnidadeFisica,
                                   itens->GetFieldAsString(TItemPedidoNota::fk_unidadeFisica));
            ordem.Post();
            ordem.ApplyUpdates(0);
        }
    } catch (...) {
        itens->PopBookmark();
        throw;
    }
    itens->PopBookmark();
}

void TOsBeneficiamentoHandle::GeraCertificado(TItemNotaSaida* item, const QString& numeroNota)
{
    if (!item || !item->Active() || item->IsEmpty())
        return;
    TItemNotaLink* link = item->GetItemNotaLink();
    // A link with zero quantity adds no certificate.
    if (!link || !link->Active() || link->IsEmpty() || link->GetFieldAsDecimal(TItemNotaLink::quantidade).IsZero())
        return;
    const qint64 chave = TNotaEntradaDAO::OsBeneficiamentoDoItem(link->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest));
    // Nothing is done when the linked incoming item has no order.
    if (chave <= 0)
        return;
    TOsBeneficiamento ordem;
    ordem.LoadByPk(chave);
    TOsCertificado* certificados = ordem.GetCertificados();
    // Only the certificate child is posted and applied; the order itself is loaded but not
    // changed.
    certificados->Append();
    certificados->SetFieldAsString(TOsCertificado::NotaNumero, numeroNota);
    certificados->SetFieldDecimal(TOsCertificado::Qtde, item->GetFieldAsDecimal(TItemPedidoNota::quantidade));
    certificados->SetFieldAsString(TOsCertificado::UN, item->GetFieldAsString(TItemPedidoNota::fk_unidadeFisica));
    certificados->Post();
    certificados->ApplyUpdates(0);
}

void TOsBeneficiamentoHandle::Instala()
{
    TOsBeneficiamentoServico::Hooks.GeraOS = &TOsBeneficiamentoHandle::GeraOS;
    TOsBeneficiamentoServico::Hooks.GeraCertificado = &TOsBeneficiamentoHandle::GeraCertificado;
}
