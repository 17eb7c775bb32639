/*
 * Writes the two records that accompany a sales-order save: a workflow task and the automatic
 * salesman commissions. Both read the order only through its field getters. The task step fills
 * the public fields of the session's task manager one by one and then calls GravaTarefa, so every
 * field has to be set before that call. The commission step only runs when a company setting, read
 * through Ligado, is on.
 */
#include "pedidosaidagravacao.h"

#include "comissaoporitemnotafiscalhandle.h"
#include "comissaopornotafiscalhandle.h"
#include "pedidosaidafacade.h"

#include "cliforgeneric.h"
#include "clifordao.h"
#include "config.h"
#include "cooperador.h"
#include "itempedidonotavendedor.h"
#include "itempedidosaida.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "opernota.h"
#include "pedidosaida.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"
#include "tarefamanager.h"
#include "workflow.h"

namespace pedidosaidagravacao {

// Reads a general setting as a flag. After trimming and upper-casing, only 1, S or T count as on,
// so " s " gives true while "N" or an empty value gives false. A lookup that throws EKxError also
// gives false.
bool Ligado(const QString& nome)
{
    try {
        const QString valor = GetConfigGeral()->GetValue(nome).toString().trimmed().toUpper();
        return valor == QLatin1String("1") || valor == QLatin1String("S") || valor == QLatin1String("T");
    } catch (const EKxError&) {
        return false;
    }
}

} // namespace pedidosaidagravacao

void GeraTarefaWorkflowPedido(TPedidoSaida& pedido)
{
    TTarefaManager* tarefas = RunTimeSession()->GetWorkFlow()->GetTarefaManager();
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    // Any task already tied to this order and document type is deleted first, so saving the order
    // again replaces its task instead of adding a second one.
    const qint64 anterior = tarefas->TarefaDoDocumento(chave, TPedidoSaidaFacade::TipoDocPedido);
    if (anterior > 0)
        tarefas->ExcluiTarefa(anterior);
    QString cliente;
    QString contato;
    // The client and contact blocks stay empty when the order has no client or the client has no
    // contact rows; only the current contact row after Open is used.
    if (TCliForGeneric* c = pedido.GetCliFor(); c && !c->IsEmpty())
        cliente = QStringLiteral("\r\n    Código..: %1\r\n    Nome....: %2")
                      .arg(c->PKValue().toLongLong())
                      .arg(c->GetFieldAsString(TCliForGeneric::nomeresumido).trimmed());
    if (std::unique_ptr<TKxDataSet> contatos =
            TCliForDAO::SqlContatos(pedido.GetFieldAsLargeInt(TPedidoNota::fk_clifor), false, 0).CriaQuery()) {
        contatos->Open();
        if (!contatos->IsEmpty())
            contato = QStringLiteral("\r\n    Nome....: %1\r\n    Fone....: %2\r\n    Fax.....: %3")
                          .arg(contatos->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(),
                               contatos->FieldByName(QStringLiteral("FONE"))->AsString().trimmed(),
                               contatos->FieldByName(QStringLiteral("FAX"))->AsString().trimmed());
    }
    tarefas->IdCooperadorPost = -2;
    tarefas->Prioridade = 1;
    tarefas->IdAtividade = -1;
    tarefas->DtPrevista = pedido.GetFieldAsDateTime(TPedidoSaida::dataValidade);
    tarefas->Limite = 0;
    tarefas->Comentarios = QStringLiteral("Pedido:  ") + pedido.GetFieldAsString(TPedidoNota::numero).trimmed() +
                           QStringLiteral("\r\n\r\nCliente: ") + cliente + QStringLiteral("\r\n\r\n\r\nContato: ") + contato;
    tarefas->Destinatario = TTarefaManager::DestinatarioCooperador;
    tarefas->IdDestinatario = RunTimeSession()->GetSession()->GetCooperador()->Id();
    tarefas->IdDoc = chave;
    tarefas->TipoDoc = TPedidoSaidaFacade::TipoDocPedido;
    // ID_DOC and NUM_DOC both carry the order's key, so key 512 gives Value="512" in each.
    tarefas->Parametros = QStringLiteral("<ROOT><ID_DOC ValueType=\"Integer\" Value=\"%1\"/>"
                                         "<NUM_DOC ValueType=\"String\" Value=\"%1\"/></ROOT>")
                              .arg(chave);
    tarefas->GravaTarefa();
}

void GeraComissaoAutomaticaPedido(TPedidoSaida& pedido, bool comissaoPorNota)
{
    using namespace pedidosaidagravacao;
    if (!Ligado(QStringLiteral("ComissaoautomatizadaPedidoNota")))
        return;
    TOperNota* operacao = pedido.GetOperNota();
    // Commissions are only generated when the order has an operation marked as a sale or a
    // service.
    if (!operacao || operacao->IsEmpty() ||
        (!operacao->GetFieldAsBoolean(TOperNota::venda) && !operacao->GetFieldAsBoolean(TOperNota::servico)))
        return;
    TItemPedidoSaida* itens = pedido.GetItems();
    TItemPedidoNotaVendedor* cotas = itens && itens->Active() ? itens->GetComissaoVendedor() : nullptr;
    // If the current items already have salesman rows, the function returns and keeps those rows
    // as they are.
    if (cotas && cotas->Active() && !cotas->IsEmpty())
        return;
    const qint64 cliente = pedido.GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    const QDate data = pedido.GetFieldAsDateTime(TPedidoNota::dataGeracao).date();
    // The flag picks the handle, per note or per item. Each handle gets the client, the order key
    // and the generation date with its time dropped.
    if (comissaoPorNota)
        TComissaoPorNotaFiscalHandle().GeraAutomatico(cliente, chave, data);
    else
        TComissaoPorItemNotaFiscalHandle().GeraAutomatico(cliente, chave, data);
}
