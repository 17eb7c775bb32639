#include "pedidosaidahandle.h"

#include "itemprogramacaentregadao.h"
#include "pedidosaidaprogramacao.h"

#include "empresa.h"
#include "itemnota.h"
#include "itempedidosaida.h"
#include "itemprogentreganotalink.h"
#include "itemprogramacaoentrega.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "pedidosaida.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "wfsql.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace pedidosaidaprogramacao {

// The delivery date the order's schedule already holds: its first row's
// planned date, over the rows of every item (the item being posted cannot
// move, so the rows are read without the item's range). Invalid when none.
QDate PrimeiraDataDoPedido(TItemProgramacaoEntrega* programacao, const QVariant& itemAtual)
{
    if (!programacao->Active())
        return {};
    TKxDataSet* dados = programacao->GetInternalDataSet();
    const int coluna = dados->FieldByName(QStringLiteral("DATAPREVENTREGA"))->Index();
    QDate data;
    dados->CancelRange();
    try {
        for (int linha = 0; linha < dados->RecordCount() && !data.isValid(); ++linha) {
            const QVariant valor = dados->ValueAt(linha, coluna);
            if (!valor.isNull())
                data = valor.toDate();
        }
    } catch (...) {
        dados->SetRange({itemAtual}, {itemAtual});
        throw;
    }
    dados->SetRange({itemAtual}, {itemAtual});
    return data;
}

} // namespace pedidosaidaprogramacao

void TPedidoSaidaHandle::AjustaProgramacaoEntrega(TItemPedidoSaida& item)
{
    TItemProgramacaoEntrega* programacao = item.GetProgramacaoEntrega();
    if (!programacao->Active())
        programacao->Open();
    if (!programacao->IsEmpty())
        return;
    QDate data = pedidosaidaprogramacao::PrimeiraDataDoPedido(programacao, item.PKValue());
    if (!data.isValid()) {
        const int dias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsInteger(
            TPrefComercial::DiasEntrega);
        data = GetDefaultConnection()->DATE().addDays(dias);
    }
    programacao->Append();
    programacao->SetFieldDecimal(
        TItemProgramacaoEntrega::quantidade, item.GetFieldAsDecimal(TItemPedidoNota::quantidade));
    programacao->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega, QDateTime(data, QTime()));
    programacao->Post();
}

void TPedidoSaidaHandle::AtualizarProgramacaoDoPedido(TPedidoNota& nota)
{
    TProgramacaoPedidos pedidos;
    pedidos.AtualizaProgramacao(nota);
}

TProgramacaoPedidos::TProgramacaoPedidos() = default;

TProgramacaoPedidos::~TProgramacaoPedidos() = default;

TPedidoSaida& TProgramacaoPedidos::Pedido(qint64 chave)
{
    std::unique_ptr<TPedidoSaida>& pedido = m_pedidos[chave];
    if (!pedido) {
        pedido = std::make_unique<TPedidoSaida>();
        pedido->LoadByPk(chave);
    }
    return *pedido;
}

void TProgramacaoPedidos::Libera(qint64 chave)
{
    m_pedidos.erase(chave);
}

void TProgramacaoPedidos::ItemFaturado(qint64 itemNota, qint64 pedido, qint64 itemPedido)
{
    m_itensFaturados.insert(itemNota, qMakePair(pedido, itemPedido));
}

void TProgramacaoPedidos::AtualizaProgramacao(TPedidoNota& nota)
{
    auto* itens = qobject_cast<TItemNota*>(nota.GetItems());
    if (!itens || !itens->Active() || itens->IsEmpty())
        return;
    const QString classe = QStringLiteral("TPedidoSaidaHandle");
    const QString metodo = QStringLiteral("AtualizarProgramacaoDoPedido");
    // Each order is written once, however many of the note's items bill it.
    std::vector<qint64> escritos;
    itens->PushBookmark();
    try {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            TItemProgEntregaNotaLink* links = itens->GetItemProgEntregaNotaLink();
            if (!links->Active() || links->IsEmpty())
                continue;
            const auto faturado =
                m_itensFaturados.constFind(itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
            for (links->First(); !links->Eof(); links->Next()) {
                const qint64 linha = links->GetFieldAsLargeInt(TItemProgEntregaNotaLink::fk_itemProgramacaoEntrega);
                qint64 chavePedido = 0;
                qint64 chaveItem = 0;
                TItemPedidoSaida* itensPedido = nullptr;
                // The row the link was made from is among the rows of the
                // order item the note item bills; any other is asked for.
                if (faturado != m_itensFaturados.constEnd()) {
                    chavePedido = faturado->first;
                    chaveItem = faturado->second;
                    itensPedido = qobject_cast<TItemPedidoSaida*>(Pedido(chavePedido).GetItems());
                    if (!itensPedido || !itensPedido->LocatePK(chaveItem)
                        || !itensPedido->GetProgramacaoEntrega()->LocatePK(linha))
                        itensPedido = nullptr;
                }
                if (!itensPedido) {
                    TItemProgramacaEntregaDAO::GetItemPedidoDaProgramacao(linha, chavePedido, chaveItem);
                    itensPedido = qobject_cast<TItemPedidoSaida*>(Pedido(chavePedido).GetItems());
                    if (!itensPedido || !itensPedido->LocatePK(chaveItem))
                        throw EKxError(QStringLiteral("-Item %1 do Pedido %2 não encontrado %3.%4")
                                           .arg(chaveItem)
                                           .arg(chavePedido)
                                           .arg(classe, metodo));
                }
                TPedidoSaida& pedido = Pedido(chavePedido);
                if (std::find(escritos.begin(), escritos.end(), chavePedido) == escritos.end())
                    escritos.push_back(chavePedido);
                TItemProgramacaoEntrega* programacao = itensPedido->GetProgramacaoEntrega();
                if (!programacao->LocatePK(linha))
                    throw EKxError(QStringLiteral("-Programação %1 do Item %2 do Pedido "
                                                  "%3 não encontrado %4.%5")
                                       .arg(linha)
                                       .arg(chaveItem)
                                       .arg(chavePedido)
                                       .arg(classe, metodo));
                pedido.DisableValidation();
                try {
                    programacao->AdicionaQuantEntregue(
                        links->GetFieldAsDecimal(TItemProgEntregaNotaLink::quantEntregue));
                    if (itensPedido->IsEditing())
                        itensPedido->Post();
                    if (pedido.IsEditing())
                        pedido.Post();
                } catch (...) {
                    pedido.EnableValidation();
                    throw;
                }
                pedido.EnableValidation();
            }
        }
        for (const qint64 chave : escritos) {
            TPedidoSaida& pedido = Pedido(chave);
            pedido.DisableValidation();
            try {
                pedido.ApplyUpdates(0);
            } catch (...) {
                pedido.EnableValidation();
                throw;
            }
            pedido.EnableValidation();
        }
    } catch (...) {
        itens->PopBookmark();
        throw;
    }
    itens->PopBookmark();
}

void TPedidoSaidaHandle::FinalizaProgramacao(TItemPedidoSaida& item)
{
    qint64 chavePedido = item.GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNota);
    if (chavePedido <= 0)
        TItemProgramacaEntregaDAO::GetPedidoDoItem(
            item.GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota), chavePedido);
    const QVector<wfsql::TRow> status = wfsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT FK_PEDIDOSAIDASTATUS FROM "
                       "PEDIDOSAIDA WHERE PK_PEDIDONOTA = :PEDIDO"),
        {{QStringLiteral("PEDIDO"), chavePedido}});
    const qint64 codigo = status.isEmpty() ? 0 : wfsql::Key(status[0][0]);
    if (codigo != StatusFaturadoParcial && codigo != StatusLiberado) {
        Mensagem(QStringLiteral("O Status do Pedido não perminte esta operação."));
        return;
    }
    TItemProgramacaoEntrega* programacao = item.GetProgramacaoEntrega();
    if (!programacao->Active() || programacao->IsEmpty())
        return;
    // The order is no longer open: only this process may touch its schedule.
    programacao->DisableValidation();
    try {
        programacao->Edit();
        programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantEntregue,
            programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade));
        programacao->SetFieldAsDateTime(TItemProgramacaoEntrega::dataFinalizado, GetDefaultConnection()->DATETIME());
        programacao->SetFieldAsBoolean(TItemProgramacaoEntrega::finalizado, true);
        programacao->Post();
        programacao->ApplyUpdates(0);
    } catch (...) {
        programacao->EnableValidation();
        throw;
    }
    programacao->EnableValidation();
    FinalizaPedidoSeProgramacaoConcluida(chavePedido);
}

void TPedidoSaidaHandle::FinalizaPedidoSeProgramacaoConcluida(qint64 pedido)
{
    const QVector<wfsql::TRow> contagem = wfsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN IPE.FINALIZADO = '1' THEN "
                       "1 ELSE 0 END) "
                       "FROM ITEMPROGRAMACAOENTREGA IPE "
                       "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.PK_ITEMPEDIDONOTA "
                       "= IPE.FK_ITEMPEDIDONOTA) "
                       "WHERE IPN.FK_PEDIDONOTA = :PEDIDO"),
        {{QStringLiteral("PEDIDO"), pedido}});
    const qint64 linhas = contagem.isEmpty() ? 0 : wfsql::Key(contagem[0][0]);
    const qint64 finalizadas = contagem.isEmpty() ? 0 : wfsql::Key(contagem[0][1]);
    // An order without schedule rows has nothing that finished.
    if (linhas <= 0 || finalizadas < linhas)
        return;
    TPedidoSaida objeto;
    if (!objeto.LoadByPk(pedido))
        return;
    objeto.DisableValidation();
    try {
        FinalizarPedido(objeto);
        if (objeto.IsEditing())
            objeto.Post();
        objeto.ApplyUpdates(0);
    } catch (...) {
        objeto.EnableValidation();
        throw;
    }
    objeto.EnableValidation();
}
