/*
 * Releases sales orders and quotes, and reverses an order's release. LiberarPedido first collects
 * the items whose unit price breaks the price table's minimum or maximum tolerance. With such
 * items, the release needs approval from Hooks.AutorizacaoLiberacao and does only the release and
 * stock reservation. Otherwise it releases, checks lots, reserves and finalizes the generated
 * requisition, logs an "L" row and may create production orders. EstornarLiberacao makes every
 * refusal check before changing data, then deletes requisitions, reopens the order, cancels
 * reservations and authorizations, logs an "E" row and updates production orders and lot
 * registrations. ParaCadaItem walks the order's items and keeps the item set's current position.
 */
#include "pedidosaidahandle.h"

#include "pcpordemproducaohandle.h"

#include "checkautorizacao.h"
#include "config.h"
#include "empresa.h"
#include "erpinfo.h"
#include "itempedidosaida.h"
#include "itemprogramacaoentrega.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "opernota.h"
#include "pedidosaida.h"
#include "pedidosaidadao.h"
#include "prefcomercial.h"
#include "prodcontrolelotehandle.h"
#include "reservaprodutohandle.h"
#include "rm.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"
#include "tabelaprecohandle.h"
#include "wfprocessohandle.h"
#include "kxsql.h"

#include <QDateTime>

#include <functional>

namespace pedidosaidaliberacao {

QString Preferencia(int coluna)
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsString(coluna).trimmed();
}

bool PreferenciaLigada(int coluna)
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsBoolean(coluna);
}

// Reservation is on for any ReservaProduto value other than empty or "0", for example "1" or "2".
bool Reserva()
{
    const QString modo = Preferencia(TPrefComercial::ReservaProduto);
    return !modo.isEmpty() && modo != QLatin1String("0");
}

// Runs the step on every item of the order, the current item kept.
void ParaCadaItem(TPedidoSaida& pedido, const std::function<void(TItemPedidoSaida*)>& passo)
{
    auto* itens = qobject_cast<TItemPedidoSaida*>(pedido.GetItems());
    // The cast gives null when the order's items are of another class, and that is reported as an
    // error instead of being skipped.
    if (!itens)
        throw EKxError(QStringLiteral("-Os itens do pedido não são itens de venda."));
    // A closed or empty item set runs no step.
    if (!itens->Active() || itens->IsEmpty())
        return;
    itens->PushBookmark();
    try {
        for (itens->First(); !itens->Eof(); itens->Next())
            passo(itens);
    } catch (...) {
        itens->PopBookmark();
        throw;
    }
    itens->PopBookmark();
}

void ReservaItens(TPedidoSaida& pedido)
{
    ParaCadaItem(pedido, [](TItemPedidoSaida* item) { TReservaProdutoHandle::ReservaItemPedido(item); });
}

// The change-log row of a release ("L") or of its reversal ("E").
void GravaLog(qint64 pedido, const QString& operacao)
{
    // The row gets a new key from NextID on LOGTABLE and stores the order key as text. A user id
    // of zero or less is stored as NULL.
    TKxConnection* conexao = GetDefaultConnection();
    const int usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    kxsql::Exec(conexao,
        QStringLiteral("INSERT INTO LOGTABLE (PK_LOGTABLE, TABLENAME, CRIACAO, OPERACAO, PK, FK_COOPERADOR, STATUS, "
                       "CAMPOSALTERADOS) VALUES (:CHAVE, 'PEDIDONOTA', :CRIACAO, :OPERACAO, :PK, :USUARIO, 'L', "
                       "'FK_PEDIDOSAIDASTATUS')"),
        {{QStringLiteral("CHAVE"), conexao->NextID(QStringLiteral("LOGTABLE"), false)},
            {QStringLiteral("CRIACAO"), QDateTime::currentDateTime()}, {QStringLiteral("OPERACAO"), operacao},
            {QStringLiteral("PK"), QString::number(pedido)},
            {QStringLiteral("USUARIO"), usuario > 0 ? QVariant(usuario) : QVariant()}});
}

// Products the plant makes (inventory groups 1, 2, 5 and 10) get a
// production order per item.
bool ProdutoFabricado(const QString& produto)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT GRUPOINVENTARIO FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO"),
        {{QStringLiteral("PRODUTO"), produto}});
    // An unknown product, or a non-numeric inventory group, counts as not manufactured.
    if (linhas.isEmpty())
        return false;
    bool ok = false;
    const int grupo = kxsql::Text(linhas[0][0]).trimmed().toInt(&ok);
    return ok && (grupo == 1 || grupo == 2 || grupo == 5 || grupo == 10);
}

QDate PrimeiraEntrega(TItemPedidoSaida* item)
{
    // Returns the forecast date of the first row of the item's delivery schedule, or a null QDate
    // when there is no schedule. The bookmark leaves the schedule's position unchanged.
    TItemProgramacaoEntrega* programacao = item->GetProgramacaoEntrega();
    if (!programacao->Active() || programacao->IsEmpty())
        return {};
    programacao->PushBookmark();
    programacao->First();
    const QDate data = programacao->GetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega).date();
    programacao->PopBookmark();
    return data;
}

void GeraOrdensProducao(TPedidoSaida& pedido)
{
    // The company, order number and server date are read once. Each manufactured item then gets
    // one production order, linked by its item key.
    const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    const QString numero = pedido.GetFieldAsString(TPedidoNota::numero).trimmed();
    const QDate hoje = GetDefaultConnection()->DATE();
    ParaCadaItem(pedido, [&](TItemPedidoSaida* item) {
        const QString produto = item->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed();
        if (!ProdutoFabricado(produto))
            return;
        TPCPOrdemProducaoHandle::GeraOrdemProducao(empresa, 0, item->GetFieldAsString(TItemPedidoNota::descricao),
            item->GetFieldAsDecimal(TItemPedidoNota::quantidade), numero, produto, TReservaProdutoHandle::OrigemPedido,
            PrimeiraEntrega(item), hoje, 0, item->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota), 0);
    });
}

// Whether the item's unit price breaks one of the table's limits.
bool ForaDaTolerancia(bool (*dentro)(int, const QString&, const TKxDecimal&), int tabela, TItemPedidoSaida* item)
{
    // dentro is one of the price table's tolerance checks. The unit price is the net total divided
    // by the quantity: a total of 150 for 3 units checks 50 against the table.
    const TKxDecimal quantidade = item->GetFieldAsDecimal(TItemPedidoNota::quantidade);
    // A line without quantity has no unit price to compare.
    if (quantidade <= TKxDecimal(0, 0))
        return false;
    const TKxDecimal unitario = item->GetFieldAsDecimal(TItemPedidoNota::totalLiquido) / quantidade;
    return !dentro(tabela, item->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(), unitario);
}

// A requisition already released or served keeps the order's release.
void VerificaRequisicoes(const QVector<kxsql::TRow>& requisicoes)
{
    // Rows hold (PK_RM, FK_RMSTATUS). The first released or served requisition throws, so nothing
    // is removed while any of them is in that state. Other statuses pass.
    for (const kxsql::TRow& linha : requisicoes) {
        const qint64 status = kxsql::Key(linha[1]);
        if (status == TRm::StatusLiberada)
            throw EKxError(QStringLiteral(
                "-Existem Requisições de Materiais Liberadas, favor estorná-las e repetir esse processo!"));
        if (status == TRm::StatusAtendidaParcial || status == TRm::StatusAtendidaTotal)
            throw EKxError(QStringLiteral("-Impossível estorno, já existem Requisições Atendidas!"));
    }
}

QVector<kxsql::TRow> RequisicoesDoPedido(qint64 pedido)
{
    return kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT PK_RM, FK_RMSTATUS FROM RM WHERE FK_PEDIDONOTA = :PEDIDO ORDER BY PK_RM"),
        {{QStringLiteral("PEDIDO"), pedido}});
}

// The task the requisition sent to the buyers, with its addressees.
void ExcluiTarefaRequisicao(qint64 requisicao)
{
    TKxConnection* conexao = GetDefaultConnection();
    // The two LIKE patterns match "ID_DOC:<key>" only when it ends the text or is followed by ";".
    // For requisition 12, a task with "ID_DOC:123;" matches neither "%ID_DOC:12;%" nor
    // "%ID_DOC:12". Only the lowest matching task key is removed.
    const QString documento = QStringLiteral("ID_DOC:") + QString::number(requisicao);
    const QVector<kxsql::TRow> tarefas = kxsql::Select(conexao,
        QStringLiteral("SELECT FIRST 1 PK_TAREFA FROM WFTAREFA WHERE PARAMETROS LIKE '%ACT:ACTRM%' "
                       "AND (PARAMETROS LIKE :COM_SEPARADOR OR PARAMETROS LIKE :NO_FIM) ORDER BY PK_TAREFA"),
        {{QStringLiteral("COM_SEPARADOR"), QStringLiteral("%") + documento + QStringLiteral(";%")},
            {QStringLiteral("NO_FIM"), QStringLiteral("%") + documento}});
    if (tarefas.isEmpty())
        return;
    const QVariantMap chave {{QStringLiteral("TAREFA"), kxsql::Key(tarefas[0][0])}};
    // Addressees and documents are deleted before the task row they refer to.
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM WFTAREFADESTINATARIO WHERE FK_TAREFA = :TAREFA"), chave);
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM WFTAREFADOC WHERE FK_TAREFA = :TAREFA"), chave);
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM WFTAREFA WHERE PK_TAREFA = :TAREFA"), chave);
}

// Disables the order's validation for a scope.
class TSemValidacao final {
public:
    explicit TSemValidacao(TBusiness& objeto)
        : m_objeto(objeto)
    {
        m_objeto.DisableValidation();
    }
    // Re-enables validation when the scope ends, also by exception, unless Libera already did.
    ~TSemValidacao()
    {
        if (m_ativo)
            m_objeto.EnableValidation();
    }
    // Re-enables validation before the scope ends and turns the destructor into a no-op, so
    // validation is re-enabled only once.
    void Libera()
    {
        if (m_ativo)
            m_objeto.EnableValidation();
        m_ativo = false;
    }
    TSemValidacao(const TSemValidacao&) = delete;
    TSemValidacao& operator=(const TSemValidacao&) = delete;

private:
    TBusiness& m_objeto;
    bool m_ativo = true;
};

} // namespace pedidosaidaliberacao

void TPedidoSaidaHandle::ItensForaDaTolerancia(TPedidoSaida& pedido, QStringList& itens)
{
    using namespace pedidosaidaliberacao;
    TOperNota* operacao = pedido.GetOperNota();
    // Only orders whose operation is flagged as a sale are checked. An order with no operation, or
    // with an empty one, yields no items.
    const bool venda = operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(TOperNota::venda);
    if (!venda)
        return;
    const bool minimo = PreferenciaLigada(TPrefComercial::VerificaPrecoMinTabela);
    const bool maximo = PreferenciaLigada(TPrefComercial::VerificaPrecoMaxTabela);
    if (!minimo && !maximo)
        return;
    const int tabela = pedido.GetFieldAsInteger(TPedidoSaida::fk_tabPreco);
    // An item that fails both the minimum and the maximum check is listed twice;
    // AbreItensForaDaTolerancia drops the duplicate.
    ParaCadaItem(pedido, [&](TItemPedidoSaida* item) {
        const QString chave = QString::number(item->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
        if (minimo && ForaDaTolerancia(&TTabelaPrecoHandle::PrecoDentroToleranciaMinima, tabela, item))
            itens << chave;
        if (maximo && ForaDaTolerancia(&TTabelaPrecoHandle::PrecoDentroToleranciaMaxima, tabela, item))
            itens << chave;
    });
}

// Every key must be numeric, or the call throws before the data set changes. Duplicates are
// dropped while first-seen order is kept, and the price query is applied to the data set and
// opened.
void TPedidoSaidaHandle::AbreItensForaDaTolerancia(TKxDataSet* dataSet, const QStringList& itens)
{
    QVector<qint64> chaves;
    for (const QString& texto : itens) {
        bool ok = false;
        const qint64 chave = texto.trimmed().toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-Item inválido na lista: \"%1\" não é um código.").arg(texto));
        if (!chaves.contains(chave))
            chaves << chave;
    }
    TPedidoSaidaDAO::SqlPrecosItens(chaves).AplicaEm(dataSet);
    dataSet->Open();
}

void TPedidoSaidaHandle::LiberarPedido(TPedidoSaida& pedido)
{
    using namespace pedidosaidaliberacao;
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    QStringList fora;
    ItensForaDaTolerancia(pedido, fora);

    if (!fora.isEmpty()) {
        // Without the hook, or when it refuses, the order stays unreleased. Approval leads to the
        // release and reservation only; lot control, the log row and production orders are
        // skipped.
        if (!Hooks.AutorizacaoLiberacao || !Hooks.AutorizacaoLiberacao(fora, chave))
            return;
        pedido.Liberar();
        if (Reserva()) {
            ReservaItens(pedido);
            // This path generates no requisition.
            TReservaProdutoHandle::DescartaRMGerada();
        }
        return;
    }

    pedido.Liberar();

    TConfig* config = GetConfigGeral();
    // Lot control runs only when both settings are "1". The hook, when set, replaces
    // TProdControleLoteHandle. A failure count above zero throws after pedido.Liberar() has
    // already run.
    if (config->GetValue(QStringLiteral("RegistroPorLote")).toString().trimmed() == QLatin1String("1")
        && config->GetValue(QStringLiteral("LOTENOPEDVENDA")).toString().trimmed() == QLatin1String("1")) {
        const QString origem = TReservaProdutoHandle::OrigemPedido;
        const int falhas = Hooks.ControleLotes
                               ? Hooks.ControleLotes(QStringLiteral("S"), origem, chave)
                               : TProdControleLoteHandle::ControlaLotes(QStringLiteral("S"), origem, origem, chave, false);
        if (falhas > 0)
            throw EKxError(MsgFalhaLotes);
    }

    if (Reserva()) {
        ReservaItens(pedido);
        // FinalizaRMGerada is called only when the item set is open and not empty.
        auto* itens = qobject_cast<TItemPedidoSaida*>(pedido.GetItems());
        if (itens && itens->Active() && !itens->IsEmpty())
            TReservaProdutoHandle::FinalizaRMGerada(itens);
    }

    GravaLog(chave, QStringLiteral("L"));

    // Production orders are created last, after the log row.
    if (PreferenciaLigada(TPrefComercial::CriarOPnaLiberacaoPV))
        GeraOrdensProducao(pedido);
}

void TPedidoSaidaHandle::LiberarOrcamento(TPedidoSaida& pedido)
{
    using namespace pedidosaidaliberacao;
    // A quote release also marks its client as no longer a pre-client. Stock is reserved only for
    // document type "6".
    pedido.LiberarOrcamento();
    // The client bought: he is no longer a pre-client.
    kxsql::Exec(GetDefaultConnection(),
        QStringLiteral("UPDATE ALLCLIFOR SET PRECLIENTE = '0' WHERE PK_CLIFOR = :CLIFOR"),
        {{QStringLiteral("CLIFOR"), pedido.GetFieldAsLargeInt(TPedidoNota::fk_clifor)}});
    if (pedido.GetFieldAsString(TPedidoNota::tipoDocumento).trimmed() == QLatin1String("6") && Reserva())
        ReservaItens(pedido);
}

void TPedidoSaidaHandle::ExcluirRequisicoes(TPedidoSaida& pedido)
{
    using namespace pedidosaidaliberacao;
    // All requisitions are checked before any is deleted. A requisition that fails LoadByPk is
    // skipped. On Oracle servers its workflow task is left in place. Each deletion gets a
    // follow-up entry and is applied at once.
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    const QVector<kxsql::TRow> requisicoes = RequisicoesDoPedido(chave);
    VerificaRequisicoes(requisicoes);
    const bool oracle = GetDefaultConnection()->ServerType() == KxConOracle;
    for (const kxsql::TRow& linha : requisicoes) {
        const qint64 requisicao = kxsql::Key(linha[0]);
        TRm rm;
        if (!rm.LoadByPk(requisicao))
            continue;
        if (!oracle)
            ExcluiTarefaRequisicao(requisicao);
        TWfProcessoHandle::RegistraFollowUp(chave, pedido.GetFieldAsLargeInt(TPedidoNota::fk_clifor),
            TWfProcessoHandle::HistoricoPadrao, GetDefaultConnection()->DATETIME(),
            QStringLiteral("Excluida a Rm ") + QString::number(requisicao));
        rm.Delete();
        rm.ApplyUpdates(0);
    }
}

void TPedidoSaidaHandle::EstornarLiberacao(TPedidoSaida& pedido)
{
    using namespace pedidosaidaliberacao;
    TKxConnection* conexao = GetDefaultConnection();
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    const QVariantMap parametro {{QStringLiteral("PEDIDO"), chave}};
    // Validation stays off for the whole reversal. It is turned back on before the final
    // lot-movement delete, or by the destructor when a check throws.
    TSemValidacao semValidacao(pedido);

    // Every refusal comes before the first change.
    const QVector<kxsql::TRow> emProcesso = kxsql::Select(conexao,
        QStringLiteral("SELECT FIRST 1 OP.PK_OP FROM PCPOP OP "
                       "LEFT JOIN ITEMPEDIDONOTA IT ON (IT.PK_ITEMPEDIDONOTA = OP.FK_ITEMPEDIDONOTA) "
                       "WHERE OP.FK_OPSTATUS IN (2, 3, 4) AND IT.FK_PEDIDONOTA = :PEDIDO"),
        parametro);
    if (!emProcesso.isEmpty())
        throw EKxError(QStringLiteral("-Impossível estorno, já existem Ordens de Produção em processo!"));
    // Only an order whose status is StatusLiberado can be reversed.
    if (pedido.GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus) != StatusLiberado)
        throw EKxError(QStringLiteral("-Status de Pedido inválido para Estorno de Liberação!"));
    // This check also runs inside ExcluirRequisicoes; running it here makes the refusal happen
    // before any data changes.
    VerificaRequisicoes(RequisicoesDoPedido(chave));

    ExcluirRequisicoes(pedido);

    // The same pending flag finishing an order clears: going back to open
    // must not give the order a new number at its next save.
    pedido.Renumerar = false;
    pedido.SetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus, StatusAberto);
    // The reopened status is posted before the item reservations are cancelled.
    pedido.Post();

    ParaCadaItem(pedido, [](TItemPedidoSaida* item) { TReservaProdutoHandle::CancelaReservaItemPedido(item); });

    TCheckAutorizacao(conexao).ExcluiAutorizacoes(chave, TipoDocPedidoSaida);

    GravaLog(chave, QStringLiteral("E"));

    // Lot-group registrations whose description contains "Gerado dinamicamente OP", and which
    // belong to this order's production orders, move to status 3.
    kxsql::Exec(conexao,
        QStringLiteral("UPDATE GRUPOLOTEREGISTRO SET FK_PRODUTOLOTEREGISTROSTATUS = 3 "
                       "WHERE DESCRICAO CONTAINING 'Gerado dinamicamente OP' AND FK_GRUPOLOTE IN ("
                       "SELECT OP.FK_GRUPOLOTE FROM PCPOP OP INNER JOIN ITEMPEDIDONOTA IT "
                       "ON (IT.PK_ITEMPEDIDONOTA = OP.FK_ITEMPEDIDONOTA) WHERE IT.FK_PEDIDONOTA = :PEDIDO "
                       "AND OP.FK_GRUPOLOTE IS NOT NULL)"),
        parametro);
    // Every production order of the order's items moves to status 5.
    kxsql::Exec(conexao,
        QStringLiteral("UPDATE PCPOP SET FK_OPSTATUS = 5 WHERE FK_ITEMPEDIDONOTA IN ("
                       "SELECT PK_ITEMPEDIDONOTA FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = :PEDIDO)"),
        parametro);

    semValidacao.Libera();
    // Lot movements recorded with document 'PV' and this order's key as ID are deleted only after
    // validation is back on.
    kxsql::Exec(
        conexao, QStringLiteral("DELETE FROM FATMOVCTRLLOTE WHERE ID = :PEDIDO AND DOCUMENTO = 'PV'"), parametro);
}
