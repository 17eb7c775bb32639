/*
 * Carries out the purchase-request processes behind TScFacade and keeps the quantities on the
 * request's schedule rows. The status processes set fk_scstatus while TScSemValidacao holds
 * validation off; some of them also write a log row or give quantities back to requisitions.
 * Saving is left to the caller, except where a method posts and applies itself. Order and
 * quotation code calls AtualizaQuantidadeTramite to put quantity in process and link rows. A
 * received note calls AtualizaEntregas, which moves that quantity to delivered and then recomputes
 * each item's and each request's status. GeraNecessidadeCompra lists what to buy from a sheet or
 * from minimum stock, and GeraSC turns the chosen lines into one new request.
 */
#include "schandle.h"

#include "cotacaoitem.h"
#include "cotacaoitemprogentrega.h"
#include "rm.h"
#include "rmhandle.h"
#include "rmitem.h"
#include "rmitemprogentlink.h"
#include "sc.h"
#include "scdao.h"
#include "scitem.h"
#include "scitemcusto.h"
#include "scitemprogentlink.h"
#include "scitemprogentrega.h"

#include "erpinfo.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "sqlcomando.h"
#include "estoque.h"
#include "estoquecustodao.h"
#include "itempedido.h"
#include "itemprogramacaoentrega.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "leitorplanilha.h"
#include "ocorrenciamanager.h"
#include "produto.h"
#include "produtocentrocusto.h"
#include "produtodao.h"
#include "runtimesession.h"
#include "scitemprogentlinkitempedido.h"

#include <memory>

void TScHandle::CentroCustoDoProduto(TScItem& item)
{
    TScItemCusto* custo = item.Custo();
    if (!custo->IsEmpty())
        return;
    TProduto* produto = item.Produto();
    // Without a product there is nothing to default from, so the item keeps no cost-centre row.
    if (!produto || produto->IsEmpty())
        return;
    TProdutoCentroCusto* centros = produto->GetCentroCusto(RunTimeSession()->GetERPInfo()->IdEmpresa);
    if (!centros || centros->IsEmpty())
        return;
    centros->First();
    // The row's own default takes the whole quantity.
    custo->Append();
    custo->SetFieldAsInteger(TScItemCusto::fk_CentroCusto,
                             centros->GetFieldAsInteger(TProdutoCentroCusto::fk_centroCusto));
    custo->Post();
}

void TScHandle::GeraProgramacaoEntrega(TScItem& item)
{
    TScItemProgEntrega* entrega = item.Entrega();
    // A row still in edit is posted first, so that IsEmpty and the total in
    // AjustaProgramacaoEntrega both count it.
    if (entrega->IsEditing())
        entrega->Post();
    if (!entrega->IsEmpty()) {
        AjustaProgramacaoEntrega(item);
        return;
    }
    entrega->Append();
    entrega->SetFieldDecimal(TScItemProgEntrega::quantidade, item.GetFieldAsDecimal(TScItem::quantSolicitada));
    // The due date is the connection's date at midnight, not the workstation clock.
    entrega->SetFieldAsDateTime(TScItemProgEntrega::dataPrevEntrega,
                                QDateTime(GetDefaultConnection()->DATE(), QTime(0, 0)));
    entrega->Post();
}

void TScHandle::AjustaProgramacaoEntrega(TScItem& item)
{
    TScItemProgEntrega* entrega = item.Entrega();
    const TKxDecimal quantidadeItem = item.GetFieldAsDecimal(TScItem::quantSolicitada);
    // The rows' total is rounded to four decimals before the comparison, so a sum that differs
    // only past the fourth place counts as matching.
    const TKxDecimal total = RoundByMask(QStringLiteral(".0000"), entrega->TotalQuantidade());
    // A zero total leaves the rows alone, because the shares below divide by it.
    if (total == quantidadeItem || total.IsZero())
        return;
    const TKxDecimal cem = TKxDecimal::FromInt(100);
    // Validation is off and the cursor is saved; both are restored on success and on a throw.
    entrega->DisableValidation();
    entrega->PushBookmark();
    try {
        TKxDecimal outros(0, 4);
        const int linhas = entrega->RecordCount();
        int linha = 0;
        for (entrega->First(); !entrega->Eof(); entrega->Next()) {
            ++linha;
            TKxDecimal nova;
            // Example: an item of 10 with rows 3 and 2 (total 5). The first row is 60% and gets
            // 6.00; the last gets 10 − 6 = 4. The rows therefore sum to 10 even when the shares
            // round.
            if (linha == linhas) {
                nova = quantidadeItem - outros;
            } else {
                // The row's share is a percentage rounded by RoundValue. It is then applied to the
                // item quantity and rounded to two decimals.
                const TKxDecimal percentual =
                    RoundValue(entrega->GetFieldAsDecimal(TScItemProgEntrega::quantidade) / total * cem);
                nova = RoundByMask(QStringLiteral(".00"), quantidadeItem * percentual / cem);
                outros += nova;
            }
            entrega->Edit();
            entrega->SetFieldDecimal(TScItemProgEntrega::quantidade, RoundByMask(QStringLiteral(".0000"), nova));
            entrega->Post();
        }
    } catch (...) {
        entrega->PopBookmark();
        entrega->EnableValidation();
        throw;
    }
    entrega->PopBookmark();
    entrega->EnableValidation();
}

namespace {

// Validation off for the process's changes, back on however it ends.
class TScSemValidacao final {
public:
    // Validation goes off on construction and back on in the destructor, so a throw inside a
    // process cannot leave the object with validation off.
    explicit TScSemValidacao(TBusiness& objeto)
        : m_objeto(objeto)
    {
        m_objeto.DisableValidation();
    }
    ~TScSemValidacao() { m_objeto.EnableValidation(); }
    // Not copyable, so only one destructor turns validation back on.
    TScSemValidacao(const TScSemValidacao&) = delete;
    TScSemValidacao& operator=(const TScSemValidacao&) = delete;

private:
    // Held by reference; the object must outlive the guard.
    TBusiness& m_objeto;
};

// Only puts the record in edit and sets the field; posting is left to the caller.
void MudaStatus(TSC& sc, int status)
{
    if (!sc.IsEditing())
        sc.Edit();
    sc.SetFieldAsInteger(TSC::fk_scstatus, status);
}

bool StatusLiberavel(int status)
{
    // Besides the two named statuses, the value 7 also allows release and cancellation.
    return status == TSC::StatusAberta || status == TSC::StatusAguardandoLiberacao || status == 7;
}

// The change-log row of a release ("L") or its reversal ("E").
void GravaLog(TSC& sc, const QString& operacao)
{
    // The key comes from the connection's NextID for LOGTABLE, and the creation time from the
    // local clock. The operation letter is written to both OPERACAO and STATUS.
    TKxConnection* conexao = GetDefaultConnection();
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO LOGTABLE (PK_LOGTABLE, TABLENAME, CRIACAO, OPERACAO, PK, FK_COOPERADOR, "
                               "STATUS, CAMPOSALTERADOS) VALUES (:CHAVE, 'SC', :CRIACAO, :OPERACAO, :PK, :USUARIO, "
                               ":OPERACAO, 'FK_SCSTATUS')"),
                {{QStringLiteral("CHAVE"), conexao->NextID(QStringLiteral("LOGTABLE"), false)},
                 {QStringLiteral("CRIACAO"), QDateTime::currentDateTime()},
                 {QStringLiteral("OPERACAO"), operacao},
                 {QStringLiteral("PK"), sc.PKValue().toString()},
                 {QStringLiteral("USUARIO"), RunTimeSession()->GetERPInfo()->IdCooperador}});
}

// The value is parsed from its text form; a null gives the default-constructed decimal.
TKxDecimal DecimalSc(const QVariant& valor)
{
    TKxDecimal resultado;
    if (!valor.isNull())
        TKxDecimal::TryParse(kxsql::Text(valor), &resultado);
    return resultado;
}

// Sums quantidadeEntregue over every schedule row of the current item. The schedule's cursor is
// restored afterwards.
TKxDecimal Entregue(TScItem& item)
{
    TKxDecimal total;
    TScItemProgEntrega* entrega = item.Entrega();
    entrega->PushBookmark();
    for (entrega->First(); !entrega->Eof(); entrega->Next())
        total += entrega->GetFieldAsDecimal(TScItemProgEntrega::quantidadeEntregue);
    entrega->PopBookmark();
    return total;
}

} // namespace

void TScHandle::Liberar(TSC& sc)
{
    // Checked before anything changes, so a refused request is left as it was.
    if (!StatusLiberavel(sc.GetFieldAsInteger(TSC::fk_scstatus)))
        throw EKxError(QStringLiteral("-Status inválido para liberação de Solicitação de Compras !"));
    TScSemValidacao semValidacao(sc);
    MudaStatus(sc, TSC::StatusLiberada);
    GravaLog(sc, QStringLiteral("L"));
    TOcorrenciaManager ocorrencia;
    // The task is raised only when notice map 30 loads; otherwise the release goes through without
    // one.
    if (ocorrencia.CarregaMapa(30)) {
        ocorrencia.Texto = QStringLiteral("A Soliictação de Compra %1 foi liberada. ").arg(sc.PKValue().toLongLong());
        ocorrencia.IdDoc = sc.PKValue().toLongLong();
        ocorrencia.TipoDoc = TipoDocSc;
        ocorrencia.GeraTarefa();
    }
}

void TScHandle::AguardarLiberacao(TSC& sc)
{
    // Refuses any status above StatusAberta; lower values pass.
    if (sc.GetFieldAsInteger(TSC::fk_scstatus) > TSC::StatusAberta)
        throw EKxError(QStringLiteral("-Status inválido para liberação de Solicitação de Compras !"));
    TScSemValidacao semValidacao(sc);
    MudaStatus(sc, TSC::StatusAguardandoLiberacao);
}

void TScHandle::Cancelar(TSC& sc)
{
    TScSemValidacao semValidacao(sc);
    // What each request item took from a requisition goes back to it first:
    // the whole requested quantity on the item's first link.
    const TSqlComando comando = TScDAO::SQLQuantidadesRM(sc.PKValue().toLongLong());
    // Each row holds (request item, requisition item, quantity). The loop matches column 0 against
    // each item's key.
    const QVector<kxsql::TRow> quantidades = kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
    TScItem* itens = sc.Itens();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const qint64 chave = itens->GetFieldAsLargeInt(TScItem::pk_ScItem);
        bool primeira = true;
        for (const kxsql::TRow& linha : quantidades) {
            if (kxsql::Key(linha[0]) != chave)
                continue;
            // After the first match, each further row for the same item gives back its own
            // quantity from column 2.
            TKxDecimal quantidade = primeira ? itens->GetFieldAsDecimal(TScItem::quantSolicitada) : DecimalSc(linha[2]);
            primeira = false;
            TScItemProgEntrega* entrega = itens->Entrega();
            // Nothing is given back when the item has no schedule, or when its first schedule row
            // has no requisition link.
            if (entrega->IsEmpty())
                continue;
            entrega->First();
            TRmItemProgEntLink* link = entrega->RmItemProgEntLink();
            if (link->IsEmpty())
                continue;
            link->First();
            // Only the first link of the first schedule row supplies the requisition schedule key.
            const qint64 programacaoRm = link->GetFieldAsLargeInt(TRmItemProgEntLink::fk_rmItemProgEntrega);

            // The requisition is found through the requisition item in column 1, then loaded whole
            // so that item can be located in it.
            const QVector<kxsql::TRow> rmDoItem = kxsql::Select(
                GetDefaultConnection(), QStringLiteral("SELECT FK_RM FROM RMITEM WHERE PK_RMITEM = :ITEM"),
                {{QStringLiteral("ITEM"), kxsql::Key(linha[1])}});
            if (rmDoItem.isEmpty())
                continue;
            TRm rm;
            if (!rm.LoadByPk(kxsql::Key(rmDoItem[0][0])) || !rm.Itens()->LocatePK(kxsql::Key(linha[1])))
                continue;
            TRmItem* itemRm = rm.Itens();
            // Units are compared trimmed; when they differ, the quantity is converted for the
            // product before it is given back.
            if (itens->GetFieldAsString(TScItem::fk_unidadefisica).trimmed()
                != itemRm->GetFieldAsString(TRmItem::fk_unidadefisica).trimmed())
                quantidade = ConverteQuantidadeUnidade(itens->GetFieldAsString(TScItem::fk_produto),
                                                       itens->GetFieldAsString(TScItem::fk_unidadefisica), true,
                                                       quantidade);
            TRMHandle::AtualizaEntrega(*itemRm, itens, quantidade, false, true, programacaoRm);
        }
    }
    // The status is checked only after the quantities were given back. When it throws under
    // TScFacade, the transaction is not committed and the request is reloaded.
    if (!StatusLiberavel(sc.GetFieldAsInteger(TSC::fk_scstatus)))
        throw EKxError(QStringLiteral("-Status inválido para cancelamento de Solicitação de Compras !"));
    MudaStatus(sc, TSC::StatusCancelada);
}

void TScHandle::EstornarLiberacao(TSC& sc)
{
    TScSemValidacao semValidacao(sc);
    MudaStatus(sc, TSC::StatusAberta);
    // Posted here, before the log row is written; Liberar leaves the post to the caller.
    sc.Post();
    GravaLog(sc, QStringLiteral("E"));
}

void TScHandle::Finalizar(TSC& sc)
{
    TScSemValidacao semValidacao(sc);
    MudaStatus(sc, TSC::StatusLiquidada);
    // Posts and applies by itself, so the facade's later IsEditing check finds nothing to post.
    sc.Post();
    sc.ApplyUpdates(0);
}

bool TScHandle::SemItensEmTramite(qint64 sc)
{
    const TSqlComando comando = TScDAO::SQLItensEmTramite(sc);
    return kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params).isEmpty();
}

void TScHandle::AtualizaQuantidadeTramite(TScItemProgEntrega& programacao, TItemPedido* itemPedido,
                                          TCotacaoItem* itemCotacao, const TKxDecimal& quantidade, bool estorno,
                                          bool somenteVinculo)
{
    // A reversal is the same movement with the sign flipped: quantidade 5 with estorno takes 5 off
    // quantidadeTramite.
    const TKxDecimal q = estorno ? -quantidade : quantidade;
    // Read before any edit. New order or quotation schedule rows copy this due date and link back
    // to this key.
    const qint64 linhaSc = programacao.GetFieldAsLargeInt(TScItemProgEntrega::pk_ScItemProgEntrega);
    const QDateTime previsao = programacao.GetFieldAsDateTime(TScItemProgEntrega::dataPrevEntrega);
    TScSemValidacao semValidacao(programacao);
    // With somenteVinculo the request row is neither edited nor saved; only the link rows are
    // made.
    if (!somenteVinculo) {
        if (!programacao.IsEditing())
            programacao.Edit();
        programacao.SetFieldDecimal(TScItemProgEntrega::quantidadeTramite,
                                    programacao.GetFieldAsDecimal(TScItemProgEntrega::quantidadeTramite) + q);
    }
    if (itemPedido) {
        TItemProgramacaoEntrega* entregas = itemPedido->GetProgramacaoEntrega();
        if (somenteVinculo) {
            // The link is appended to the order's new schedule row, and both are posted together
            // by the schedule's Post. Nothing is applied here.
            entregas->Append();
            entregas->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, q);
            entregas->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega, previsao);
            TScItemProgEntLinkItemPedido* link = entregas->GetScItemProgEntLinkItemPedido();
            link->Append();
            link->SetFieldAsInteger(TScItemProgEntLinkItemPedido::fk_ScItemProgEntrega, linhaSc);
            link->SetFieldDecimal(TScItemProgEntLinkItemPedido::Quantidade, q);
            entregas->Post();
        } else if (estorno) {
            // Reversing an order removes every link of every schedule row of the order item,
            // whatever quantity was passed. Each row's deletions are applied at once.
            for (entregas->First(); !entregas->Eof(); entregas->Next()) {
                TScItemProgEntLinkItemPedido* link = entregas->GetScItemProgEntLinkItemPedido();
                while (!link->IsEmpty()) {
                    link->First();
                    link->Delete();
                }
                link->ApplyUpdates(0);
            }
        }
    }
    if (itemCotacao) {
        TCotacaoItemProgEntrega* entregas = itemCotacao->Entrega();
        if (!estorno) {
            // The quotation schedule row is posted before its link is added, then posted and
            // applied again so the link is saved with it.
            entregas->Append();
            entregas->SetFieldDecimal(TCotacaoItemProgEntrega::Quantidade, q);
            entregas->SetFieldAsDateTime(TCotacaoItemProgEntrega::DataPrevEntrega, previsao);
            entregas->Post();
            TScItemProgEntLink* link = entregas->ScItemProgEntLink();
            link->Append();
            link->SetFieldAsInteger(TScItemProgEntLink::fk_ScItemProgEntrega, linhaSc);
            link->SetFieldDecimal(TScItemProgEntLink::Quantidade, q);
            entregas->Post();
            entregas->ApplyUpdates(0);
        } else {
            for (entregas->First(); !entregas->Eof(); entregas->Next()) {
                TScItemProgEntLink* link = entregas->ScItemProgEntLink();
                while (!link->IsEmpty()) {
                    link->First();
                    link->Delete();
                }
                link->ApplyUpdates(0);
            }
        }
    }
    // The request row is saved last, after the links, and only when it was edited above.
    if (!somenteVinculo) {
        programacao.Post();
        programacao.ApplyUpdates(0);
    }
}

void TScHandle::AtualizaStatusItem(TScItem& itens)
{
    const TKxDecimal entregue = Entregue(itens);
    TScSemValidacao semValidacao(itens);
    if (!itens.IsEditing())
        itens.Edit();
    // Example with 10 requested: 4 delivered gives status 2. Delivered 10 or 12 gives 3 and stamps
    // the last schedule row. Delivered 0 ends as 1, overwriting the 2 set here.
    if (entregue < itens.GetFieldAsDecimal(TScItem::quantSolicitada)) {
        itens.SetFieldAsInteger(TScItem::fk_ScItemStatus, 2);
    } else {
        itens.SetFieldAsInteger(TScItem::fk_ScItemStatus, 3);
        TScItemProgEntrega* entrega = itens.Entrega();
        if (!entrega->IsEmpty()) {
            // Only the last row gets the finishing date; the other rows keep theirs.
            entrega->Last();
            entrega->Edit();
            entrega->SetFieldAsDateTime(TScItemProgEntrega::dataFinalizado, QDateTime::currentDateTime());
            entrega->Post();
        }
    }
    if (entregue.IsZero())
        itens.SetFieldAsInteger(TScItem::fk_ScItemStatus, 1);
    itens.Post();
}

void TScHandle::AtualizaStatus(TSC& sc)
{
    // Counts the items that are fully delivered, partly delivered and not delivered at all.
    int n = 0;
    int cheios = 0;
    int parciais = 0;
    int nenhum = 0;
    TScItem* itens = sc.Itens();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        ++n;
        const TKxDecimal entregue = Entregue(*itens);
        const TKxDecimal pedido = itens->GetFieldAsDecimal(TScItem::quantSolicitada);
        if (entregue >= pedido)
            ++cheios;
        if (TKxDecimal() < entregue && entregue < pedido)
            ++parciais;
        if (entregue.IsZero())
            ++nenhum;
    }
    TScSemValidacao semValidacao(sc);
    if (!sc.IsEditing())
        sc.Edit();
    // With several items, "all full" and "none delivered" are tested first, and the mixed case is
    // tested last so it overrides them. Example: 3 items, 1 full and 2 untouched, gives cheios 1 ≠
    // 3, so StatusAtendidaParcial.
    if (n > 1) {
        if (cheios == n)
            sc.SetFieldAsInteger(TSC::fk_scstatus, TSC::StatusAtendidaTotal);
        if (nenhum == n)
            sc.SetFieldAsInteger(TSC::fk_scstatus, TSC::StatusLiberada);
        if ((nenhum <= parciais && nenhum > 0) || (cheios > 0 && cheios != n))
            sc.SetFieldAsInteger(TSC::fk_scstatus, TSC::StatusAtendidaParcial);
    } else {
        // A single partial item gives nenhum 0 < parciais 1, so StatusAtendidaParcial. With no
        // items, n is 0, both equality tests pass, and StatusLiberada is left.
        if (cheios == n)
            sc.SetFieldAsInteger(TSC::fk_scstatus, TSC::StatusAtendidaTotal);
        if (nenhum == n)
            sc.SetFieldAsInteger(TSC::fk_scstatus, TSC::StatusLiberada);
        if (nenhum < parciais)
            sc.SetFieldAsInteger(TSC::fk_scstatus, TSC::StatusAtendidaParcial);
    }
    sc.Post();
    sc.ApplyUpdates(0);
}

void TScHandle::GeraNecessidadeCompra(QVector<TNecessidadeCompra>& lista, const QList<int>& locais,
                                      const QString& caminho, int grupo)
{
    TKxConnection* conexao = GetDefaultConnection();
    // A sheet path takes precedence; with one, minimum stock is not consulted.
    if (!caminho.trimmed().isEmpty()) {
        const TLeitorPlanilha planilha(caminho);
        // Rows and columns counted from 1; the first row is the header.
        for (int linha = 2; linha <= planilha.QuantidadeLinhas(); ++linha) {
            const QString celula = planilha.Texto(linha, 1);
            // Mask characters are stripped so that a formatted code matches PK_PRODUTO.
            const QString codigo = RemoveMaskChars(celula).trimmed();
            const QVector<kxsql::TRow> produto = kxsql::Select(
                conexao,
                QStringLiteral("SELECT PK_PRODUTO, FK_GRUPOPROD, DESCRICAORED, FK_UNIDADECOMPRA FROM FATPRODUTO "
                               "WHERE PK_PRODUTO = :PRODUTO"),
                {{QStringLiteral("PRODUTO"), codigo}});
            // Blank or unknown codes are reported with the cell text and the sheet line, and the
            // line is skipped.
            if (codigo.isEmpty() || produto.isEmpty()) {
                KxShowMessage(QStringLiteral("Item: [") + celula + QStringLiteral("] não localizado. Linha: ")
                              + QString::number(linha));
                continue;
            }
            TNecessidadeCompra necessidade;
            necessidade.Produto = kxsql::Text(produto[0][0]).trimmed();
            necessidade.Grupo = produto[0][1].toInt();
            necessidade.DescricaoRed = kxsql::Text(produto[0][2]);
            necessidade.UnidadeCompra = kxsql::Text(produto[0][3]).trimmed();
            // Quantity comes from column 2 and the date from column 3. GeraSC replaces a date that
            // is not valid.
            necessidade.QtdeSolic = planilha.Numero(linha, 2);
            necessidade.DataPrevEntrega = planilha.Data(linha, 3);
            lista.append(necessidade);
        }
        return;
    }

    // The query's columns used below are: 0 group, 2 code, 3 short description, 4 minimum, 5
    // purchase lot, 6 purchase unit.
    const TSqlComando comando = TProdutoDAO::SqlEstoqueMinimo(locais, grupo);
    // The place keys are joined into a comma list for SaldoAnterior.
    QStringList chavesLocais;
    for (int local : locais)
        chavesLocais << QString::number(local);
    const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    const QDate hoje = QDate::currentDate();
    for (const kxsql::TRow& produto : kxsql::Select(conexao, comando.Sql, comando.Params)) {
        const TKxDecimal minimo = DecimalSc(produto[4]);
        // Products without a positive minimum are skipped.
        if (!(TKxDecimal() < minimo))
            continue;
        const QString codigo = kxsql::Text(produto[2]).trimmed();
        TKxDecimal saldo;
        TKxDecimal valor;
        // Balance up to today over the chosen places of the session company; the value output is
        // not used.
        TEstoqueCustoDAO::SaldoAnterior(empresa, codigo, hoje, chavesLocais.join(QLatin1Char(',')), saldo, valor);
        if (!(saldo < minimo))
            continue;
        TNecessidadeCompra necessidade;
        necessidade.Grupo = produto[0].toInt();
        necessidade.Produto = codigo;
        necessidade.DescricaoRed = kxsql::Text(produto[3]);
        necessidade.UnidadeCompra = kxsql::Text(produto[6]).trimmed();
        necessidade.EstoqueMin = minimo;
        necessidade.Saldo = saldo;
        const TKxDecimal falta = minimo - saldo;
        const TKxDecimal lote = DecimalSc(produto[5]);
        // Example: minimum 50, balance 20 and lot 40 ask for 40. With lot 25 they ask for the 30
        // missing.
        necessidade.QtdeSolic = falta < lote ? lote : falta;
        lista.append(necessidade);
    }
}

qint64 TScHandle::GeraSC(const QVector<TNecessidadeCompra>& lista, const QStringList& produtos, const QDate& data)
{
    if (produtos.isEmpty())
        return 0;
    TKxConnection* conexao = GetDefaultConnection();
    // A transaction is opened and committed here only when none is active. Inside a caller's
    // transaction, committing is left to the caller.
    const bool propria = !conexao->ActiveTransaction();
    std::unique_ptr<TKxTransacao> transacao;
    if (propria)
        transacao = std::make_unique<TKxTransacao>(conexao);
    TSC sc;
    sc.LoadByPk(-1);
    sc.Append();
    sc.SetFieldAsDateTime(TSC::data, QDateTime::currentDateTime());
    sc.SetFieldAsInteger(TSC::fk_empresa, RunTimeSession()->GetERPInfo()->IdEmpresa);
    sc.SetFieldAsInteger(TSC::fk_cooperador, RunTimeSession()->GetERPInfo()->IdCooperador);
    sc.SetFieldAsString(TSC::observacao, QStringLiteral("SC gerada a partir do Estoque mínimo"));
    TScItem* itens = sc.Itens();
    // Only lines whose product is in the chosen list become items. A product on two lines gives
    // two items.
    for (const TNecessidadeCompra& necessidade : lista) {
        if (!produtos.contains(necessidade.Produto))
            continue;
        itens->Append();
        itens->SetFieldAsString(TScItem::fk_produto, necessidade.Produto);
        itens->SetFieldAsString(TScItem::fk_unidadefisica, necessidade.UnidadeCompra);
        itens->SetFieldDecimal(TScItem::quantSolicitada, necessidade.QtdeSolic);
        itens->SetFieldAsString(TScItem::descricao, necessidade.DescricaoRed);
        itens->SetFieldAsString(TScItem::descricaoRed, necessidade.DescricaoRed);
        TScItemProgEntrega* entrega = itens->Entrega();
        entrega->Append();
        entrega->SetFieldDecimal(TScItemProgEntrega::quantidade, necessidade.QtdeSolic);
        const QDate previsao = necessidade.DataPrevEntrega.isValid() ? necessidade.DataPrevEntrega
            : data.isValid()                                         ? data
                                                                     : QDate::currentDate();
        entrega->SetFieldAsDateTime(TScItemProgEntrega::dataPrevEntrega, QDateTime(previsao, QTime(0, 0)));
        entrega->Post();
        itens->Post();
    }
    sc.Post();
    sc.ApplyUpdates(0);
    if (transacao)
        transacao->Commit();
    // The key is read after ApplyUpdates, once the new row is saved.
    return sc.PKValue().toLongLong();
}

void TScHandle::AtualizaEntregas(qint64 nota, bool estorno)
{
    // What the note's own links delivered on each order row, not the row's
    // running total: a second partial receipt counts only its own part.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral(
            "SELECT SCI.FK_SC, X.FK_SCITEMPROGENTREGA, SUM(X.QUANTIDADE) FROM ("
            "SELECT L.FK_SCITEMPROGENTREGA, NL.QUANTENTREGUE AS QUANTIDADE "
            "FROM ITEMPEDIDONOTA NI "
            "INNER JOIN ITEMPROGENTREGANOTALINK NL ON (NL.FK_ITEMNOTA = NI.PK_ITEMPEDIDONOTA) "
            "INNER JOIN SCITEMPROGENTLINKITEMPEDIDO L ON (L.FK_ITEMPROGRAMACAOENTREGA = NL.FK_ITEMPROGRAMACAOENTREGA) "
            "WHERE NI.FK_PEDIDONOTA = :NOTA "
            "UNION ALL "
            "SELECT SL.FK_SCITEMPROGENTREGA, NL.QUANTENTREGUE "
            "FROM ITEMPEDIDONOTA NI "
            "INNER JOIN ITEMPROGENTREGANOTALINK NL ON (NL.FK_ITEMNOTA = NI.PK_ITEMPEDIDONOTA) "
            "INNER JOIN COTACAOITEMPROGITEMPEDIDO CL ON (CL.FK_ITEMPROGRAMACAOENTREGA = NL.FK_ITEMPROGRAMACAOENTREGA) "
            "INNER JOIN SCITEMPROGENTLINK SL ON (SL.FK_COTACAOITEMPROGENTREGA = CL.FK_COTACAOITEMPROGENTREGA) "
            "WHERE NI.FK_PEDIDONOTA = :NOTA) X "
            "INNER JOIN SCITEMPROGENTREGA E ON (E.PK_SCITEMPROGENTREGA = X.FK_SCITEMPROGENTREGA) "
            "INNER JOIN SCITEM SCI ON (SCI.PK_SCITEM = E.FK_SCITEM) "
            "GROUP BY SCI.FK_SC, X.FK_SCITEMPROGENTREGA ORDER BY 1, 2"),
        {{QStringLiteral("NOTA"), nota}});
    // The rows come ordered by request, so each request is loaded once and the inner loop takes
    // all of its rows.
    int i = 0;
    while (i < linhas.size()) {
        const qint64 chaveSc = kxsql::Key(linhas[i][0]);
        TSC sc;
        const bool carregada = sc.LoadByPk(chaveSc);
        // Declared per request, so validation is back on before the next request is loaded.
        TScSemValidacao semValidacao(sc);
        TScItem* itens = sc.Itens();
        for (; i < linhas.size() && kxsql::Key(linhas[i][0]) == chaveSc; ++i) {
            // A request that failed to load still has its rows passed over, so the outer loop can
            // move on.
            if (!carregada)
                continue;
            const qint64 linhaSc = kxsql::Key(linhas[i][1]);
            const TKxDecimal quantidade = DecimalSc(linhas[i][2]);
            for (itens->First(); !itens->Eof(); itens->Next()) {
                TScItemProgEntrega* entrega = itens->Entrega();
                // The row key is searched in each item's schedule; the first item that has it is
                // updated and the search stops.
                if (!entrega->LocatePK(linhaSc))
                    continue;
                const TKxDecimal zero;
                TKxDecimal entregue = entrega->GetFieldAsDecimal(TScItemProgEntrega::quantidadeEntregue);
                TKxDecimal tramite = entrega->GetFieldAsDecimal(TScItemProgEntrega::quantidadeTramite);
                // Example: delivered 3, in process 7, note quantity 5. A receipt gives 8 and 2. A
                // reversal gives 3 − 5 clamped to 0, and 12. Only the side that decreases is
                // clamped.
                if (estorno) {
                    entregue -= quantidade;
                    tramite += quantidade;
                    if (entregue < zero)
                        entregue = zero;
                } else {
                    entregue += quantidade;
                    tramite -= quantidade;
                    if (tramite < zero)
                        tramite = zero;
                }
                entrega->Edit();
                entrega->SetFieldDecimal(TScItemProgEntrega::quantidadeEntregue, entregue);
                entrega->SetFieldDecimal(TScItemProgEntrega::quantidadeTramite, tramite);
                entrega->Post();
                break;
            }
        }
        if (!carregada)
            continue;
        // Statuses are recomputed for every item, not only the ones this note touched. The items
        // are saved before AtualizaStatus saves the request.
        for (itens->First(); !itens->Eof(); itens->Next())
            AtualizaStatusItem(*itens);
        itens->ApplyUpdates(0);
        AtualizaStatus(sc);
    }
}

void TScHandle::AbreSolicitacoesALiberar(int empresa, TKxDataSource* dataSource, const QDate& data)
{
    // A null data source does nothing.
    if (!dataSource)
        return;
    // The query is parented to the data source's parent, or to the data source itself when it has
    // none, so Qt frees it with that object.
    QObject* dono = dataSource->parent() ? dataSource->parent() : dataSource;
    std::unique_ptr<TKxDataSet> consulta = TScDAO::SQLSolicitacoesALiberar(empresa, data).CriaQuery(dono);
    consulta->Open();
    // release hands the pointer over; from here the Qt parent owns the query, not the unique_ptr.
    dataSource->SetDataSet(consulta.release());
}
