/*
 * Drives the lifecycle of material requisitions: release, waiting for release, reversal,
 * cancellation and liquidation, plus the delivery, reservation and priority bookkeeping around
 * them. Each status change runs inside a TRmSemValidacao guard so the record is written with
 * validation off, and Libera, ReservaItens and EstornaLiberacao read the general configuration to
 * decide whether stock reservations follow the status. Delivery progress flows from
 * AtualizaEntrega into the item status, then into the requisition's in-process flags through
 * AtualizaEmProcesso, while AtualizaStatus rolls item statuses up into the requisition status.
 * Priorities live in RMPRIORIDADE and are renumbered on release or swapped two at a time.
 */
#include "rmhandle.h"

#include "ordemproducaoservico.h"
#include "rm.h"
#include "rmdao.h"
#include "rmitem.h"
#include "rmitemprogentlink.h"
#include "rmitemprogentrega.h"
#include "scitem.h"
#include "scitemprogentrega.h"

#include "config.h"
#include "erpinfo.h"
#include "estoque.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "sqlcomando.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "ocorrenciamanager.h"
#include "reservaprodutodao.h"
#include "runtimesession.h"
#include "tarefamanager.h"
#include "wfprocessohandle.h"
#include "workflow.h"

#include <QStringList>

namespace {

const QString kOrigemRM = QStringLiteral("RM");

// Reads a general setting as trimmed text, so callers compare against exact strings such as "1" or
// "0" and an unset value matches neither.
QString Config(const char* nome)
{
    return GetConfigGeral()->GetValue(QString::fromLatin1(nome)).toString().trimmed();
}

// Validation off for the process's changes, back on however it ends.
class TRmSemValidacao final {
public:
    // Validation is disabled for as long as the guard lives; the destructor re-enables it even
    // when an exception leaves the scope.
    explicit TRmSemValidacao(TBusiness& objeto)
        : m_objeto(objeto)
    {
        m_objeto.DisableValidation();
    }
    ~TRmSemValidacao() { m_objeto.EnableValidation(); }
    TRmSemValidacao(const TRmSemValidacao&) = delete;
    TRmSemValidacao& operator=(const TRmSemValidacao&) = delete;

private:
    TBusiness& m_objeto;
};

// Enters edit mode only when the record is not already being edited, so pending field changes made
// earlier in the same edit are kept.
void MudaStatus(TRm& rm, int status)
{
    if (!rm.IsEditing())
        rm.Edit();
    rm.SetFieldAsInteger(TRm::fk_RmStatus, status);
}

// The stock place an item of the requisition is served from.
int LocalDoItem(TRm& rm, TRmItem& item)
{
    // The requisition's own origin stock place wins when positive; otherwise the product's default
    // place for the session's company is used, and having neither throws, which aborts the
    // caller's loop part way.
    const int origem = rm.FieldByName(QStringLiteral("FK_LOCALESTOQUEORIGEM"))->AsString().toInt();
    if (origem > 0)
        return origem;
    const QString produto = item.GetFieldAsString(TRmItem::fk_produto);
    const int local = TEstoque::LocalEstoquePadrao(produto, RunTimeSession()->GetERPInfo()->IdEmpresa);
    if (local <= 0)
        throw EKxError(QStringLiteral("Item ") + produto
                       + QStringLiteral(" não possui Local de Estoque ativo para a empresa selecionada"));
    return local;
}

// Releasing stamps the approval date from the database server's clock, reserves every item unless
// reservations are kept isolated, and raises an occurrence task only when its map loads.
void Libera(TRm& rm)
{
    MudaStatus(rm, TRm::StatusLiberada);
    rm.SetFieldAsDateTime(TRm::dataaprovacao, GetDefaultConnection()->DATETIME());
    // With RMReservaIsolada set to "1" the reservation is left to a separate step, so release
    // reserves nothing here.
    if (Config("RMReservaIsolada") != QLatin1String("1"))
        TRMHandle::ReservaItens(rm, 1);
    TOcorrenciaManager ocorrencia;
    if (ocorrencia.CarregaMapa(25)) {
        const qint64 chave = rm.PKValue().toLongLong();
        ocorrencia.Texto = QStringLiteral("A RM %1 foi liberada. ").arg(chave);
        ocorrencia.Referencia = TWfProcessoHandle::MontaReferencia(chave, QString::number(chave), QString(),
                                                                   QStringLiteral("ACTRM"), 0, 0);
        ocorrencia.IdDoc = chave;
        ocorrencia.TipoDoc = TRMHandle::TipoDocRm;
        ocorrencia.GeraTarefa();
    }
}

// A null value yields a default-constructed decimal; otherwise the text form is parsed, for
// example a SUM over no rows comes back null and reads as the default.
TKxDecimal DecimalRm(const QVariant& valor)
{
    TKxDecimal resultado;
    if (!valor.isNull())
        TKxDecimal::TryParse(kxsql::Text(valor), &resultado);
    return resultado;
}

} // namespace

void TRMHandle::LiberaRM(TRm& rm)
{
    // Rejects any status numerically between StatusLiberada and StatusLiquidada inclusive; stock
    // is checked before validation is switched off, so a shortage throws with the record
    // untouched.
    const int status = rm.GetFieldAsInteger(TRm::fk_RmStatus);
    if (status >= TRm::StatusLiberada && status <= TRm::StatusLiquidada)
        throw EKxError(QStringLiteral("-Status inválido para liberação de Requisição !"));
    VerificaSaldo(rm);
    TRmSemValidacao semValidacao(rm);
    // Without priority control the requisition is released at once; with it, the requisition must
    // appear in the priority list before it may be released.
    if (Config("UtilizaPrioridadeRm") != QLatin1String("1")) {
        Libera(rm);
        return;
    }
    const QVector<kxsql::TRow> prioridades = kxsql::Select(GetDefaultConnection(), TRMDAO::SQLPrioridades());
    if (prioridades.isEmpty())
        return;
    const qint64 chave = rm.PKValue().toLongLong();
    bool naLista = false;
    // Column 7 of the priority query holds the requisition key; the loop only asks whether this
    // requisition is anywhere in the list.
    for (const kxsql::TRow& linha : prioridades)
        naLista = naLista || kxsql::Key(linha[7]) == chave;
    if (!naLista) {
        Mensagem(QStringLiteral("Liberação cancelada, Esta RM tem prioridade Inferior a outra(s). "));
        return;
    }
    // The others keep their order, numbered from 1 without the one released.
    RenumeraPrioridades(chave);
    Libera(rm);
}

void TRMHandle::AguardaLiberacao(TRm& rm)
{
    // Only a status up to StatusAberta may move to waiting for release.
    if (rm.GetFieldAsInteger(TRm::fk_RmStatus) > TRm::StatusAberta)
        throw EKxError(QStringLiteral("-Status inválido para liberação de Requisição !"));
    TRmSemValidacao semValidacao(rm);
    MudaStatus(rm, TRm::StatusAguardandoLiberacao);
}

void TRMHandle::EstornaLiberacao(TRm& rm)
{
    // Only a released requisition can be reversed; it goes back to StatusAberta.
    if (rm.GetFieldAsInteger(TRm::fk_RmStatus) != TRm::StatusLiberada)
        throw EKxError(QStringLiteral("-Status inválido para Estorno de Liberação !"));
    TRmSemValidacao semValidacao(rm);
    MudaStatus(rm, TRm::StatusAberta);
    // Reservations are removed only when ReservaAoLiberarRM is exactly "1" and reservations are
    // not isolated, which is stricter than ReservaItens, which itself only returns early on "0".
    if (Config("ReservaAoLiberarRM") == QLatin1String("1") && Config("RMReservaIsolada") != QLatin1String("1"))
        ReservaItens(rm, -1);
}

void TRMHandle::CancelaRM(TRm& rm)
{
    // A requisition already at StatusLiberada or beyond cannot be cancelled.
    if (rm.GetFieldAsInteger(TRm::fk_RmStatus) >= TRm::StatusLiberada)
        throw EKxError(QStringLiteral("-Status inválido para cancelamento de Requisição !"));
    const qint64 pedido = rm.GetFieldAsLargeInt(TRm::fk_PedidoNota);
    // A requisition tied to a sales order is also blocked while that order has production orders
    // in process.
    if (pedido > 0 && OrdemProducaoServico()->OrdemEmProcessoDoPedido(pedido) > 0)
        throw EKxError(QStringLiteral("-Processamento inválido, já existem Ordens de Produção em processo!"));
    TRmSemValidacao semValidacao(rm);
    MudaStatus(rm, TRm::StatusCancelada);
}

void TRMHandle::FinalizaRM(TRm& rm)
{
    // The key is taken first so that, on failure, the requisition can be reloaded from the
    // database and its unsaved changes dropped.
    const QVariant chave = rm.PKValue();
    try {
        TKxTransacao transacao;
        {
            TRmSemValidacao semValidacao(rm);
            TRmItem* itens = rm.Itens();
            for (itens->First(); !itens->Eof(); itens->Next()) {
                const int status = itens->GetFieldAsInteger(TRmItem::fk_RmItemStatus);
                // Item statuses 1 and 2 are the open and partly served ones as counted in
                // AtualizaStatus; only their reservations are finalized.
                if (status == 1 || status == 2)
                    TReservaProdutoDAO::FinalizaReservaItem(itens->GetFieldAsLargeInt(TRmItem::pk_rmitem));
            }
            MudaStatus(rm, TRm::StatusLiquidada);
            rm.Post();
            rm.ApplyUpdates(0);
        }
        transacao.Commit();
    } catch (const EKxError& erro) {
        // A failed reload is swallowed so the caller always receives the original error, prefixed.
        try {
            rm.LoadByPk(chave);
        } catch (...) {
        }
        throw EKxError(QStringLiteral("Falha ao tentar Finalizar RM. - ") + erro.Message());
    }
}

// Records served or in-progress quantity on one delivery line of a requisition item: atendimento
// adds to the delivered quantity and the item's served total, otherwise the in-progress quantity
// moves; estorno reverses in-progress quantity.
void TRMHandle::AtualizaEntrega(TRmItem& item, TScItem* scItem, const TKxDecimal& quantidade, bool atendimento,
                                bool estorno, qint64 progEntrega)
{
    TRmSemValidacao semValidacao(item);
    TRmItemProgEntrega* linhas = item.Entrega();
    // The delivery line must belong to this item; it stays the current line for the rest of the
    // method.
    if (!linhas->LocatePK(progEntrega))
        throw EKxError(QStringLiteral("-Programação de entrega %1 não pertence ao item da requisição.").arg(progEntrega));
    TRmSemValidacao semValidacaoLinha(*linhas);

    if (atendimento) {
        if (!item.IsEditing())
            item.Edit();
        item.SetFieldDecimal(TRmItem::quantAtendida, item.GetFieldAsDecimal(TRmItem::quantAtendida) + quantidade);
    }

    const TKxDecimal total = linhas->GetFieldAsDecimal(TRmItemProgEntrega::Quantidade);
    const TKxDecimal entregue = linhas->GetFieldAsDecimal(TRmItemProgEntrega::QuantidadeEntregue);
    const TKxDecimal tramite = linhas->GetFieldAsDecimal(TRmItemProgEntrega::QuantidadeTramite);
    // What the line can still take, for example total 10, delivered 4 and in progress 3 leaves 3.
    const TKxDecimal restante = total - (entregue + tramite);
    const bool finalizada = linhas->GetFieldAsString(TRmItemProgEntrega::Finalizado).trimmed() == QLatin1String("1");
    const TKxDecimal zero;
    // A zero or negative quantity skips all quantity changes; the line can still be finalized
    // below.
    if (zero < quantidade) {
        // Forward moves need an unfinished line with room left; a reversal goes ahead even on a
        // finished or full line.
        if ((!finalizada && zero < restante) || estorno) {
            TKxDecimal aplicar = quantidade;
            // A reversal takes back at most what is in progress: with 3 in progress and 5 asked,
            // -3 is applied; a forward move is capped at the remainder, so 5 asked against 3
            // remaining applies 3.
            if (estorno)
                aplicar = -(tramite < aplicar ? tramite : aplicar);
            else if (restante < aplicar)
                aplicar = restante;
            linhas->Edit();
            if (atendimento)
                linhas->SetFieldDecimal(TRmItemProgEntrega::QuantidadeEntregue, entregue + aplicar);
            else
                linhas->SetFieldDecimal(TRmItemProgEntrega::QuantidadeTramite, tramite + aplicar);

            // A request line is created only when the request item has no delivery lines yet;
            // later moves do not add more.
            if (!estorno && scItem) {
                TScItemProgEntrega* entregaSc = scItem->Entrega();
                if (entregaSc->IsEmpty()) {
                    // The request line in the request's unit, linked to this line.
                    const TKxDecimal convertida = ConverteQuantidadeUnidade(
                        scItem->GetFieldAsString(TScItem::fk_produto),
                        scItem->GetFieldAsString(TScItem::fk_unidadefisica), false, aplicar);
                    entregaSc->Append();
                    entregaSc->SetFieldDecimal(TScItemProgEntrega::quantidade, convertida);
                    entregaSc->SetFieldAsDateTime(
                        TScItemProgEntrega::dataPrevEntrega,
                        linhas->GetFieldAsDateTime(TRmItemProgEntrega::DataPrevEntregue));
                    TRmItemProgEntLink* link = entregaSc->RmItemProgEntLink();
                    link->Append();
                    link->SetFieldAsInteger(TRmItemProgEntLink::fk_rmItemProgEntrega, progEntrega);
                    link->SetFieldDecimal(TRmItemProgEntLink::Quantidade, convertida);
                    entregaSc->Post();
                    entregaSc->ApplyUpdates(0);
                }
            }
        }
        // A reversal deletes every link on every delivery line of the request item, not only those
        // pointing at this delivery line.
        if (estorno && scItem) {
            TScItemProgEntrega* entregaSc = scItem->Entrega();
            for (entregaSc->First(); !entregaSc->Eof(); entregaSc->Next()) {
                TRmItemProgEntLink* link = entregaSc->RmItemProgEntLink();
                while (!link->IsEmpty())
                    link->Delete();
            }
            entregaSc->ApplyUpdates(0);
        }
    }
    // Full delivery finalizes the line; the finish date is set at midnight of the server's date
    // and only when still empty, so a later call keeps the first date.
    if (linhas->GetFieldAsDecimal(TRmItemProgEntrega::Quantidade)
        <= linhas->GetFieldAsDecimal(TRmItemProgEntrega::QuantidadeEntregue)) {
        if (!linhas->IsEditing())
            linhas->Edit();
        linhas->SetFieldAsString(TRmItemProgEntrega::Finalizado, QStringLiteral("1"));
        if (linhas->IsFieldNull(TRmItemProgEntrega::DataFinalizado))
            linhas->SetFieldAsDateTime(TRmItemProgEntrega::DataFinalizado,
                                       QDateTime(GetDefaultConnection()->DATE(), QTime(0, 0)));
    }
    if (linhas->IsEditing())
        linhas->Post();

    if (atendimento) {
        // From every line of the item: one line served leaves the item
        // partly served while another is still open.
        TKxDecimal pedido;
        TKxDecimal servido;
        // The bookmark brings the cursor back to the line edited above after the totals loop.
        linhas->PushBookmark();
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            pedido += linhas->GetFieldAsDecimal(TRmItemProgEntrega::Quantidade);
            servido += linhas->GetFieldAsDecimal(TRmItemProgEntrega::QuantidadeEntregue);
        }
        linhas->PopBookmark();
        // Status 2 when partly served, 1 when nothing served yet, 3 when fully served; with lines
        // of 10 and 5 and 10 served the result is 2, and when nothing is ordered or served the
        // status is left as it was.
        int status = 0;
        if (zero < servido && servido < pedido)
            status = 2;
        else if (servido.IsZero() && zero < pedido)
            status = 1;
        else if (pedido <= servido)
            status = 3;
        if (status > 0) {
            if (!item.IsEditing())
                item.Edit();
            item.SetFieldAsInteger(TRmItem::fk_RmItemStatus, status);
        }
    }
    item.Post();
    item.ApplyUpdates(0);
    // After the item is written, so the flags read its lines as they now are.
    AtualizaEmProcesso(item);
}

// Rolls item statuses up into the requisition status and stores the reason; an unknown key does
// nothing.
void TRMHandle::AtualizaStatus(qint64 chave, const QString& motivo)
{
    TRm rm;
    if (!rm.LoadByPk(chave))
        return;
    TRmSemValidacao semValidacao(rm);
    // Items in any status other than 1, 2 or 3 are counted in n but in no bucket.
    int n = 0;
    int abertos = 0;
    int parciais = 0;
    int servidos = 0;
    TRmItem* itens = rm.Itens();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        ++n;
        switch (itens->GetFieldAsInteger(TRmItem::fk_RmItemStatus)) {
        case 1:
            ++abertos;
            break;
        case 2:
            ++parciais;
            break;
        case 3:
            ++servidos;
            break;
        default:
            break;
        }
    }
    rm.Edit();
    // With several items, all served gives total; any partly served item or any not fully served
    // item overrides it to partial.
    if (n > 1) {
        if (servidos == n)
            rm.SetFieldAsInteger(TRm::fk_RmStatus, TRm::StatusAtendidaTotal);
        if (parciais > 0 || servidos < n)
            rm.SetFieldAsInteger(TRm::fk_RmStatus, TRm::StatusAtendidaParcial);
    } else {
        // With a single item, a served item gives total and a partly served one gives partial.
        if (servidos == n)
            rm.SetFieldAsInteger(TRm::fk_RmStatus, TRm::StatusAtendidaTotal);
        if (abertos < parciais)
            rm.SetFieldAsInteger(TRm::fk_RmStatus, TRm::StatusAtendidaParcial);
    }
    rm.SetFieldAsString(TRm::Motivo, motivo);
    rm.Post();
    rm.ApplyUpdates(0);
}

// Sets both in-process flags from the database: purchasing when any delivery line of the
// requisition has quantity in progress, production when any production order on its items is in
// status 1 or 2 with a positive quantity.
void TRMHandle::AtualizaEmProcesso(TRmItem& item)
{
    TRm rm;
    if (!rm.LoadByPk(item.GetFieldAsLargeInt(TRmItem::fk_rm)))
        return;
    const QVariantMap params = {{QStringLiteral("RM"), rm.PKValue()}};
    const bool compra = !kxsql::Select(GetDefaultConnection(),
                                       QStringLiteral("SELECT FIRST 1 1 FROM RMITEMPROGENTREGA E "
                                                      "INNER JOIN RMITEM I ON (I.PK_RMITEM = E.FK_RMITEM) "
                                                      "WHERE I.FK_RM = :RM AND E.QUANTIDADETRAMITE > 0"),
                                       params)
                            .isEmpty();
    const bool producao = !kxsql::Select(GetDefaultConnection(),
                                         QStringLiteral("SELECT FIRST 1 1 FROM PCPOP OP "
                                                        "INNER JOIN RMITEM I ON (I.PK_RMITEM = OP.FK_RMITEM) "
                                                        "WHERE I.FK_RM = :RM AND OP.FK_OPSTATUS IN (1,2) "
                                                        "AND OP.QUANTIDADE > 0"),
                                         params)
                              .isEmpty();
    TRmSemValidacao semValidacao(rm);
    rm.Edit();
    rm.SetFieldAsString(TRm::emProcessoCompra, compra ? QStringLiteral("1") : QStringLiteral("0"));
    rm.SetFieldAsString(TRm::emProcessoProducao, producao ? QStringLiteral("1") : QStringLiteral("0"));
    rm.Post();
    rm.ApplyUpdates(0);
}

// Unlike AtualizaEmProcesso, only this one item's production orders decide the production flag; a
// missing item or requisition does nothing.
void TRMHandle::AtualizaEmProducao(qint64 item)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT FK_RM FROM RMITEM WHERE PK_RMITEM = :ITEM"),
                      {{QStringLiteral("ITEM"), item}});
    if (linhas.isEmpty())
        return;
    TRm rm;
    if (!rm.LoadByPk(kxsql::Key(linhas[0][0])))
        return;
    TRmSemValidacao semValidacao(rm);
    rm.Edit();
    rm.SetFieldAsString(TRm::emProcessoProducao,
                        TKxDecimal() < QtdeEmProducao(item) ? QStringLiteral("1") : QStringLiteral("0"));
    rm.Post();
    rm.ApplyUpdates(0);
}

// Sums the quantity of the item's production orders in status 1 or 2; no rows give a null sum,
// which DecimalRm turns into the default.
TKxDecimal TRMHandle::QtdeEmProducao(qint64 item)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT SUM(OP.QUANTIDADE) AS QTDEEMPRODUCAO FROM PCPOP OP "
                       "WHERE OP.FK_OPSTATUS IN (1,2) AND OP.FK_RMITEM = :ITEM"),
        {{QStringLiteral("ITEM"), item}});
    return linhas.isEmpty() ? TKxDecimal() : DecimalRm(linhas[0][0]);
}

// sinal 1 reserves each item's full quantity; any other value removes the item's reservations,
// both tagged with the RM origin.
void TRMHandle::ReservaItens(TRm& rm, int sinal)
{
    // Only an explicit "0" turns reservations off; an empty setting does not.
    if (Config("ReservaAoLiberarRM") == QLatin1String("0"))
        return;
    const bool isolada = Config("RMReservaIsolada") == QLatin1String("1");
    // A requisition with no production order, no sales order and no origin stock place is skipped
    // unless reservations are isolated.
    const bool semOrigem = rm.GetFieldAsLargeInt(TRm::fk_of) <= 0 && rm.GetFieldAsLargeInt(TRm::fk_PedidoNota) <= 0
        && rm.FieldByName(QStringLiteral("FK_LOCALESTOQUEORIGEM"))->AsString().toInt() <= 0;
    if (semOrigem && !isolada)
        return;
    TRmSemValidacao semValidacao(rm);
    TRmItem* itens = rm.Itens();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const qint64 chave = itens->GetFieldAsLargeInt(TRmItem::pk_rmitem);
        const QString produto = itens->GetFieldAsString(TRmItem::fk_produto);
        const int local = LocalDoItem(rm, *itens);
        if (sinal == 1)
            TReservaProdutoDAO::InsereReservaItem(chave, local, produto, itens->GetFieldAsDecimal(TRmItem::quantidade),
                                                  kOrigemRM);
        else
            TReservaProdutoDAO::ExcluiReservaItem(chave, local, produto, kOrigemRM);
    }
}

// Removes every item's reservation regardless of the reservation settings, though LocalDoItem can
// still throw for an item without a stock place.
void TRMHandle::EstornaReservas(TRm& rm)
{
    TRmSemValidacao semValidacao(rm);
    TRmItem* itens = rm.Itens();
    for (itens->First(); !itens->Eof(); itens->Next())
        TReservaProdutoDAO::ExcluiReservaItem(itens->GetFieldAsLargeInt(TRmItem::pk_rmitem), LocalDoItem(rm, *itens),
                                              itens->GetFieldAsString(TRmItem::fk_produto), kOrigemRM);
}

// Checks stock only on SQL Server connections; every short item is collected before throwing, so
// one error lists them all.
void TRMHandle::VerificaSaldo(TRm& rm)
{
    if (GetDefaultConnection()->ServerType() != KxConSQLServer)
        return;
    // Zero when the requisition has no origin stock place; that value is passed to the balance
    // lookup as is.
    const int local = rm.FieldByName(QStringLiteral("FK_LOCALESTOQUEORIGEM"))->AsString().toInt();
    QString faltas;
    TRmItem* itens = rm.Itens();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const QString produto = itens->GetFieldAsString(TRmItem::fk_produto);
        if (TEstoque::SaldoDisponivel(produto, local, QDate::currentDate())
            >= itens->GetFieldAsDecimal(TRmItem::quantidade))
            continue;
        // A product for which this query's first value is "1" passes even without enough balance.
        const QVariant negativo = TRMDAO::SQLQuantidadeNegativa(produto).PrimeiroValor();
        if (negativo.toString().trimmed() == QLatin1String("1"))
            continue;
        faltas += QStringLiteral(" Produto: ") + produto + QStringLiteral(", não tem saldo suficiente.\r\n");
    }
    if (!faltas.trimmed().isEmpty())
        throw EKxError(faltas);
}

// Renumbers the rest of the list from 1 in query order, skipping the one leaving: with
// requisitions 10, 20 and 30 and 20 released, 10 gets 1 and 30 gets 2; a key of zero or less
// removes the first row.
void TRMHandle::RenumeraPrioridades(qint64 liberada)
{
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> linhas = kxsql::Select(conexao, TRMDAO::SQLPrioridades());
    if (linhas.isEmpty())
        return;
    // The one leaving the list: the one released, else the first.
    const qint64 sai = liberada > 0 ? liberada : kxsql::Key(linhas[0][7]);
    int posicao = 0;
    for (const kxsql::TRow& linha : linhas) {
        const qint64 rm = kxsql::Key(linha[7]);
        if (rm == sai)
            continue;
        kxsql::Exec(conexao, QStringLiteral("UPDATE RMPRIORIDADE SET PRIORIDADE = :P WHERE FK_RM = :RM"),
                    {{QStringLiteral("P"), ++posicao}, {QStringLiteral("RM"), rm}});
    }
}

// Swaps two priorities: requisition A takes B's value and B takes A's, for example 1 and 2 become
// 2 and 1.
void TRMHandle::TrocaPrioridade(int prioridadeA, qint64 rmA, int prioridadeB, qint64 rmB)
{
    TKxConnection* conexao = GetDefaultConnection();
    const auto troca = [&] {
        const QString sql = QStringLiteral("UPDATE RMPRIORIDADE SET PRIORIDADE = :P WHERE FK_RM = :RM");
        kxsql::Exec(conexao, sql, {{QStringLiteral("P"), prioridadeB}, {QStringLiteral("RM"), rmA}});
        kxsql::Exec(conexao, sql, {{QStringLiteral("P"), prioridadeA}, {QStringLiteral("RM"), rmB}});
    };
    // Joins a transaction already open on the connection, leaving its commit to the caller;
    // otherwise both updates run in a transaction of their own.
    if (conexao->ActiveTransaction()) {
        troca();
        return;
    }
    TKxTransacao transacao(conexao);
    troca();
    transacao.Commit();
}

// Returns the keys and descriptions as two comma lists joined by a semicolon, such as
// "1,2;Open,Released"; no rows yield ";".
QString TRMHandle::TextoStatus()
{
    QStringList chaves;
    QStringList descricoes;
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), TRMDAO::SQLStatus())) {
        chaves << kxsql::Text(linha[0]).trimmed();
        descricoes << kxsql::Text(linha[1]).trimmed();
    }
    return chaves.join(QLatin1Char(',')) + QLatin1Char(';') + descricoes.join(QLatin1Char(','));
}

// No task is raised when the occurrence map fails to load or the workflow already has a task for
// this requisition.
void TRMHandle::AvisaNovaRM(qint64 rm)
{
    TOcorrenciaManager ocorrencia;
    if (!ocorrencia.CarregaMapa(95))
        return;
    if (RunTimeSession()->GetWorkFlow()->GetTarefaManager()->TarefaDoDocumento(rm, TipoDocRm) > 0)
        return;
    ocorrencia.Texto = QStringLiteral("Nova Requisição de Material gerada: ") + QString::number(rm);
    ocorrencia.Referencia
        = TWfProcessoHandle::MontaReferencia(rm, QString::number(rm), QString(), QStringLiteral("ACTRM"), 0, 0);
    ocorrencia.IdDoc = rm;
    ocorrencia.TipoDoc = TipoDocRm;
    ocorrencia.GeraTarefa();
}

void TRMHandle::AvisaRecebimento(qint64 pedido)
{
    // Per order item, the requisition items behind it: through its request
    // item, or through its quotation item's request items.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT IT.FK_RM, LRM.FK_RMITEM, IPN.QUANTIDADE FROM ITEMPEDIDONOTA IPN "
                       "INNER JOIN SCITEMLINKITEMPEDIDO LSC ON (LSC.FK_ITEMPEDIDONOTA = IPN.PK_ITEMPEDIDONOTA) "
                       "INNER JOIN RMITEMLINKSCITEM LRM ON (LRM.FK_SCITEM = LSC.FK_SCITEM) "
                       "INNER JOIN RMITEM IT ON (IT.PK_RMITEM = LRM.FK_RMITEM) "
                       "WHERE IPN.FK_PEDIDONOTA = :PEDIDO "
                       "UNION ALL "
                       "SELECT IT.FK_RM, LRM.FK_RMITEM, IPN.QUANTIDADE FROM ITEMPEDIDONOTA IPN "
                       "INNER JOIN COTACAOITEMLINKITEMPEDIDO LCO ON (LCO.FK_ITEMPEDIDONOTA = IPN.PK_ITEMPEDIDONOTA) "
                       "INNER JOIN SCITEMLINKCOTACAOITEM LSC ON (LSC.FK_COTACAOITEM = LCO.FK_COTACAOITEM) "
                       "INNER JOIN RMITEMLINKSCITEM LRM ON (LRM.FK_SCITEM = LSC.FK_SCITEM) "
                       "INNER JOIN RMITEM IT ON (IT.PK_RMITEM = LRM.FK_RMITEM) "
                       "WHERE IPN.FK_PEDIDONOTA = :PEDIDO"),
        {{QStringLiteral("PEDIDO"), pedido}});
    // Requisitions touched, each listed once, for the single notice raised at the end.
    QList<qint64> requisicoes;
    for (const kxsql::TRow& linha : linhas) {
        const qint64 chaveRm = kxsql::Key(linha[0]);
        TRm rm;
        // Rows whose requisition or item cannot be found, or whose item has no delivery lines, are
        // skipped.
        if (!rm.LoadByPk(chaveRm) || !rm.Itens()->LocatePK(kxsql::Key(linha[1])))
            continue;
        TRmItem* item = rm.Itens();
        TRmItemProgEntrega* entrega = item->Entrega();
        if (entrega->IsEmpty())
            continue;
        TRmSemValidacao semValidacao(rm);
        entrega->First();
        // The received quantity comes off the first delivery line's in-progress quantity and is
        // clamped at zero: 5 in progress and 8 received leaves 0.
        TKxDecimal tramite = entrega->GetFieldAsDecimal(TRmItemProgEntrega::QuantidadeTramite) - DecimalRm(linha[2]);
        if (tramite < TKxDecimal())
            tramite = TKxDecimal();
        entrega->Edit();
        entrega->SetFieldDecimal(TRmItemProgEntrega::QuantidadeTramite, tramite);
        entrega->Post();
        item->Post();
        item->ApplyUpdates(0);
        if (!requisicoes.contains(chaveRm))
            requisicoes << chaveRm;
    }
    if (requisicoes.isEmpty())
        return;
    TOcorrenciaManager ocorrencia;
    if (!ocorrencia.CarregaMapa(40))
        return;
    QStringList chaves;
    for (qint64 chave : requisicoes)
        chaves << QString::number(chave);
    ocorrencia.Texto = QStringLiteral("Recebidos os Produtos requisitados na(s) Requisição(ões): %1, favor "
                                      "atendê-las novamente.")
                           .arg(chaves.join(QStringLiteral(", ")));
    ocorrencia.GeraTarefa();
}

// Opens a per-item query of the requisition with the quantity still reserved under the RM origin,
// reserved minus written off, and hands it to the data source; a null data source does nothing.
void TRMHandle::AbreReservas(qint64 rm, TKxDataSource* dataSource)
{
    if (!dataSource)
        return;
    // Only the requisition's own reservations count: a sales-order item may
    // carry the same number.
    const TSqlComando comando{
        QStringLiteral("SELECT I.FK_RM, I.FK_PRODUTO, I.PK_RMITEM, I.QUANTIDADE, I.QUANTATENDIDA, "
                       "CAST(COALESCE((SELECT SUM(COALESCE(R.QTDRESERVA, 0) - COALESCE(R.QTDBAIXADO, 0)) "
                       "FROM PRODUTORESERVAITEM R WHERE R.FK_ITEMPEDIDONOTA = I.PK_RMITEM AND R.ORIGEM = 'RM'), 0) "
                       "AS NUMERIC(18,6)) AS QTDRESERVA "
                       "FROM RMITEM I INNER JOIN RM ON (RM.PK_RM = I.FK_RM) "
                       "WHERE I.FK_RM = :RM ORDER BY I.PK_RMITEM"),
        {{QStringLiteral("RM"), rm}}};
    // The data source's parent, or the data source itself, owns the query; releasing the pointer
    // after Open leaves the data source holding it.
    QObject* dono = dataSource->parent() ? dataSource->parent() : dataSource;
    std::unique_ptr<TKxDataSet> consulta = comando.CriaQuery(dono);
    consulta->Open();
    // The computed column is made writable so PreencheQtdReserva can fill it in.
    consulta->FieldByName(QStringLiteral("QTDRESERVA"))->ReadOnly = false;
    dataSource->SetDataSet(consulta.release());
}

void TRMHandle::PreencheQtdReserva(bool todos, TKxDataSource* dataSource)
{
    TKxClientDataSet* dados = dataSource ? dataSource->DataSet() : nullptr;
    if (!dados || !dados->Active())
        return;
    TKxField* reserva = dados->FieldByName(QStringLiteral("QTDRESERVA"));
    // Controls are re-enabled on both the normal and the exception path, and the cursor ends on
    // the first row.
    dados->DisableControls();
    try {
        for (dados->First(); !dados->Eof(); dados->Next()) {
            const TKxDecimal valor = todos ? dados->FieldByName(QStringLiteral("QUANTIDADE"))->AsBCD() -
                                                 dados->FieldByName(QStringLiteral("QUANTATENDIDA"))->AsBCD()
                                           : TKxDecimal();
            dados->Edit();
            reserva->SetAsBCD(valor);
            dados->Post();
        }
        dados->First();
    } catch (...) {
        dados->EnableControls();
        throw;
    }
    dados->EnableControls();
}
