/*
 * Routes the quotation screens' requests to the DAO and the handle: the search SQL, the status
 * legend, the winner choices and the cancellation. Cancellation first walks the items from a saved
 * bookmark and stops at the first item with a schedule row in process. Only when no item is in
 * process does it have the handle return the requests' quantities and cancel, then post, apply and
 * commit the quotation inside one TKxTransacao.
 */
#include "cotacaofacade.h"

#include "cotacao.h"
#include "cotacaodao.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"

#include "kxconnection.h"
#include "kxmessagesink.h"

const QString TCotacaoFacade::MsgItensEmTramite =
    QString::fromUtf8("Cotação não pode ser cancelada pois existem itens em trâmite.");

TSqlComando TCotacaoFacade::SQLPesquisa(int empresa, const QList<int>& status)
{
    return TCotacaoDAO::SQLConsultaCotacoes(empresa, status);
}

QString TCotacaoFacade::LegendaStatus()
{
    return TCotacaoHandle::ListaStatus();
}

TSqlComando TCotacaoFacade::SQLPedidosCotacao(qint64 cotacao)
{
    return TCotacaoDAO::SQLPedidosCotacao(cotacao);
}

void TCotacaoFacade::DefineVencedor(TCotacaoTomada& tomada)
{
    TCotacaoHandle::MarcaVencedor(tomada);
}

void TCotacaoFacade::EscolheMenorPrecoItem(TCotacao& cotacao)
{
    TCotacaoHandle::ApuraVencedorItem(cotacao);
}

void TCotacaoFacade::EscolheMenorPreco(TCotacao& cotacao)
{
    TCotacaoHandle::ApuraVencedores(cotacao);
}

bool TCotacaoFacade::CancelarCotacao(TCotacao& cotacao)
{
    TCotacaoItem* itens = cotacao.Itens();
    if (itens && itens->Active()) {
        bool emTramite = false;
        // The bookmark is restored on both the normal and the thrown path, so the screen keeps its
        // current item.
        itens->PushBookmark();
        try {
            // The loop stops at the first item in process; the remaining items are not queried.
            for (itens->First(); !itens->Eof() && !emTramite; itens->Next())
                emTramite = !TCotacaoHandle::ItemSemTramite(itens->PKValue().toLongLong());
        } catch (...) {
            itens->PopBookmark();
            throw;
        }
        itens->PopBookmark();
        if (emTramite) {
            Mensagem(MsgItensEmTramite);
            return false;
        }
    }
    // Everything from here to Commit belongs to one transaction: the request quantities, the
    // status change and the saved quotation.
    TKxTransacao transacao;
    TCotacaoHandle::CancelaCotacao(cotacao);
    // A pending edit is posted first so that ApplyUpdates includes it.
    if (cotacao.IsEditing())
        cotacao.Post();
    cotacao.ApplyUpdates(0);
    transacao.Commit();
    return true;
}
