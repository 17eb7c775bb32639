/*
 * Applies the commercial preference for product reservation to sales-order items: with mode 0
 * nothing is reserved, with mode 1 the item's product tree is reserved component by component and
 * requisitions are generated, and with any other value the item's own product is reserved at its
 * place. Each operation reads the place from the item's physical operation, then calls
 * TReservaProdutoDAO to write, consume, give back or delete rows of origin "PV". Before a balance
 * is read, DisponivelParaItem locks the product-and-place total, so the lock must come before the
 * check. The query methods pair a DAO statement with its parameters and return an open dataset
 * that the caller owns.
 */
#include "reservaprodutohandle.h"

#include "estoque.h"
#include "reservaprodutodao.h"
#include "rmgeradaservico.h"

#include "cliforgeneric.h"
#include "empresa.h"
#include "itempedidonota.h"
#include "itempedidosaida.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "ocorrenciamanager.h"
#include "pedidonota.h"
#include "prefcomercial.h"
#include "produto.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

#include <QDateTime>

namespace reservaprodutohandle {

const QString kCrLf = QStringLiteral("\r\n");

// Reads a commercial preference of the session's company as trimmed text; callers compare it to
// "0" or "1".
QString Preferencia(int coluna)
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsString(coluna).trimmed();
}

TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull())
        return TKxDecimal(0, 6);
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal resultado;
    TKxDecimal::TryParse(valor.toString(), &resultado);
    return resultado;
}

// Shortest decimal text with a comma: 2,5 rather than 2,500000.
QString Texto(const TKxDecimal& valor)
{
    // The stripping runs only when the text has a decimal point. Examples: 2.500000 gives 2,5;
    // 3.000 gives 3. and then 3; 100 keeps its zeros; -0.000 ends as -0 and is returned as 0.
    QString texto = valor.ToString();
    if (texto.contains(QLatin1Char('.'))) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
    }
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    return texto == QLatin1String("-0") ? QStringLiteral("0") : texto;
}

// The workstation's clock, as the free balance of a reservation is read.
QDate Hoje()
{
    return QDate::currentDate();
}

// What the item itself already holds of the product at the place: reserving
// it again must not count its own reservation as taken by someone else.
TKxDecimal DisponivelParaItem(qint64 item, const QString& produto, int local)
{
    // The total row is locked before the balance is read, so another transaction reserving the
    // same product and place waits instead of reading a balance about to change.
    TReservaProdutoDAO::TravaReservaProduto(produto, local);
    // Example: free balance 10 and the item already holding 4 of the product at the place gives 14
    // available to this item.
    return TEstoque::SaldoDisponivel(produto, local, Hoje())
        + TReservaProdutoDAO::SaldoReservaItemProduto(item, local, produto, TReservaProdutoHandle::OrigemPedido);
}

// Product, place and quantity of an order item read by its key.
struct TItemLido {
    bool Existe = false;
    QString Produto;
    int Local = 0;
};

// Reads the item from the database by its key alone, for callers that have no loaded item; when
// the key is not found, Existe stays false and the other fields stay empty.
TItemLido LeItem(qint64 item)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FK_PRODUTO, FK_OPERFISICA FROM ITEMPEDIDONOTA WHERE PK_ITEMPEDIDONOTA = :ITEM"),
        {{QStringLiteral("ITEM"), item}});
    TItemLido lido;
    if (linhas.isEmpty())
        return lido;
    lido.Existe = true;
    lido.Produto = kxsql::Text(linhas[0][0]).trimmed();
    // The place is not stored on the item: it comes from the first line of its physical operation.
    lido.Local = TReservaProdutoHandle::LocalReserva(int(kxsql::Key(linhas[0][1])));
    return lido;
}

// Binds every entry of the map by its name and opens the query; the caller takes ownership of the
// returned dataset.
std::unique_ptr<TKxDataSet> AbreConsulta(const QString& sql, const QVariantMap& params)
{
    std::unique_ptr<TKxDataSet> consulta(TKxDataSet::CreateQuery(sql));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        consulta->SetParamByName(it.key(), it.value());
    consulta->Open();
    return consulta;
}

} // namespace reservaprodutohandle

const QString TReservaProdutoHandle::OrigemPedido = QStringLiteral("PV");

bool TReservaProdutoHandle::ModoArvore()
{
    return reservaprodutohandle::Preferencia(TPrefComercial::ReservaProduto) == QLatin1String("1");
}

// Returns 0 for no place when the operation key is 0 or less, when the operation has no lines, or
// when its first line has a null place; callers treat 0 as nothing to reserve.
int TReservaProdutoHandle::LocalReserva(int operFisica)
{
    if (operFisica <= 0)
        return 0;
    std::unique_ptr<TKxDataSet> linhas = TEstoque::LinhasOperacaoFisica(operFisica);
    if (linhas->IsEmpty())
        return 0;
    linhas->First();
    const TKxField* local = linhas->FieldByName(QStringLiteral("FK_LOCALESTOQUE"));
    return local->IsNull() ? 0 : local->AsInteger();
}

TPedidoReserva TReservaProdutoHandle::DadosPedido(TItemPedidoNota* item)
{
    TPedidoReserva dados;
    dados.PedidoNota = item->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNota);
    // The loaded parent order is preferred; the database is read only when the item is not inside
    // an open, non-empty order.
    auto* pedido = qobject_cast<TPedidoNota*>(item->parent());
    if (pedido && pedido->Active() && !pedido->IsEmpty()) {
        dados.Numero = pedido->GetFieldAsString(TPedidoNota::numero).trimmed();
        dados.CliFor = pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
        TCliForGeneric* cliente = pedido->GetCliFor();
        if (cliente && !cliente->IsEmpty())
            dados.NomeCliente = cliente->GetFieldAsString(TCliForGeneric::nome).trimmed();
        return dados;
    }
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT PN.NUMERO, PN.FK_CLIFOR, C.NOME FROM PEDIDONOTA PN "
                       "LEFT JOIN ALLCLIFOR C ON (C.PK_CLIFOR = PN.FK_CLIFOR) WHERE PN.PK_PEDIDONOTA = :PEDIDO"),
        {{QStringLiteral("PEDIDO"), dados.PedidoNota}});
    // When the order is not found, number, customer and name stay empty, and only PedidoNota is
    // filled.
    if (!linhas.isEmpty()) {
        dados.Numero = kxsql::Text(linhas[0][0]).trimmed();
        dados.CliFor = kxsql::Key(linhas[0][1]);
        dados.NomeCliente = kxsql::Text(linhas[0][2]).trimmed();
    }
    return dados;
}

QVector<TRmComponente> TReservaProdutoHandle::Componentes(const QString& produto, qint64 pedidoNota)
{
    QVector<TRmComponente> componentes;
    // Components without a child product are left out by the query; the order follows ORDEM, then
    // the tree row key, so pending text and requisitions list them in a stable order.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT A.FK_PRODUTOFILHO, A.QUANTIDADE FROM FATARVOREPROD A WHERE A.FK_PRODUTO = :PRODUTO "
                       "AND A.FK_PRODUTOFILHO IS NOT NULL ORDER BY A.ORDEM, A.PK_ARVOREPRODUTO"),
        {{QStringLiteral("PRODUTO"), produto.trimmed()}});
    for (const kxsql::TRow& linha : linhas)
        componentes.append({kxsql::Text(linha[0]).trimmed(), reservaprodutohandle::Decimal(linha[1]), pedidoNota});
    return componentes;
}

void TReservaProdutoHandle::ReservaItemPedido(TItemPedidoSaida* item)
{
    const QString modo = reservaprodutohandle::Preferencia(TPrefComercial::ReservaProduto);
    // Any value other than "0" or "1" falls through to the single-product reservation below.
    if (modo == QLatin1String("0"))
        return;
    if (modo == QLatin1String("1")) {
        ReservaItemPedidoArvore(item);
        return;
    }
    TProduto* produto = item->GetProduto();
    if (!produto || produto->IsEmpty())
        return;
    // Products marked "S" in produtoservico are not reserved.
    if (produto->GetFieldAsString(TProduto::produtoservico).trimmed() == QLatin1String("S"))
        return;
    const int local = LocalReserva(item->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica));
    if (local <= 0)
        return;

    const qint64 chave = item->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    const QString codigo = item->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed();
    const QString negativo = produto->GetFieldAsString(TProduto::quantidadeNegat).trimmed();
    const TKxDecimal livre = reservaprodutohandle::DisponivelParaItem(chave, codigo, local);
    const TKxDecimal necessario = item->GetFieldAsDecimal(TItemPedidoNota::quantidade);

    // Example: 5 needed, 3 free and negativo "0": with GeraRmItemSemSaldo "1" the item goes to a
    // generated requisition and nothing is reserved; otherwise the "-" message is raised.
    if (necessario > livre && negativo == QLatin1String("0")) {
        if (reservaprodutohandle::Preferencia(TPrefComercial::GeraRmItemSemSaldo) == QLatin1String("1")) {
            TRmGeradaServico* servico = RmGeradaServico();
            servico->AdicionaItemRMGerada(item);
            servico->SalvaRMGerada();
            return;
        }
        throw EKxError(QStringLiteral("-Atenção, não foi possivel reservar o produto ") + codigo + QStringLiteral(" - ")
                       + produto->GetFieldAsString(TProduto::descricaoRed).trimmed() + reservaprodutohandle::kCrLf
                       + QStringLiteral("Não há saldo suficiente."));
    }
    // When the balance is short and negativo is neither "0" nor "1", the item is left without a
    // reservation and no message is raised.
    if (livre < necessario && negativo != QLatin1String("1"))
        return;
    // Update first, and insert only when no row was updated, so saving the item again rewrites its
    // quantity instead of adding a row.
    if (!TReservaProdutoDAO::AtualizaReservaItem(chave, local, codigo, necessario, OrigemPedido))
        TReservaProdutoDAO::InsereReservaItem(chave, local, codigo, necessario, OrigemPedido);
}

void TReservaProdutoHandle::ReservaItemPedidoArvore(TItemPedidoSaida* item)
{
    const QString produtoPedido = item->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed();
    const qint64 chave = item->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    const TPedidoReserva pedido = DadosPedido(item);
    // An item whose product has no components reserves nothing and generates no requisition.
    const QVector<TRmComponente> componentes = Componentes(produtoPedido, pedido.PedidoNota);
    if (componentes.isEmpty())
        return;
    TProduto* produto = item->GetProduto();
    const bool semNegativo = produto && !produto->IsEmpty()
        && produto->GetFieldAsString(TProduto::quantidadeNegat).trimmed() == QLatin1String("0");
    const int local = LocalReserva(item->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica));
    const TKxDecimal quantidadeItem = item->GetFieldAsDecimal(TItemPedidoNota::quantidade);

    QString pendencias = QStringLiteral("Pedido: ") + pedido.Numero + QStringLiteral(" Cliente: ") + pedido.NomeCliente
        + reservaprodutohandle::kCrLf;
    bool pendente = false;
    for (const TRmComponente& componente : componentes) {
        // The component is reserved for the whole item, as its pending text
        // and its requisitions count it.
        const TKxDecimal necessario = quantidadeItem * componente.Qtd;
        TKxDecimal livre(0, 6);
        // With a place, the component's reservation is written whatever the balance; the
        // comparison below only decides what is listed as pending. Without a place, the balance is
        // only read and nothing is reserved.
        if (local > 0) {
            livre = reservaprodutohandle::DisponivelParaItem(chave, componente.Produto, local);
            if (!TReservaProdutoDAO::AtualizaReservaItem(chave, local, componente.Produto, necessario, OrigemPedido))
                TReservaProdutoDAO::InsereReservaItem(chave, local, componente.Produto, necessario, OrigemPedido);
        } else {
            livre = TEstoque::SaldoDisponivel(componente.Produto, local, reservaprodutohandle::Hoje());
        }
        if (necessario > livre || semNegativo) {
            const QVector<kxsql::TRow> descricao = kxsql::Select(
                GetDefaultConnection(), QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                {{QStringLiteral("P"), componente.Produto}});
            // The pending quantity is necessario - livre, as Texto writes it: 6 needed and 4 free
            // give 2.
            pendencias += QStringLiteral("Produto: ") + componente.Produto + QStringLiteral(" - ")
                + (descricao.isEmpty() ? QString() : kxsql::Text(descricao[0][0]).trimmed())
                + QStringLiteral(" Qtde Pendente: ") + reservaprodutohandle::Texto(necessario - livre)
                + reservaprodutohandle::kCrLf;
            pendente = true;
        }
    }
    // All pending components go into one text, so the order raises at most one task.
    if (pendente)
        AvisaPendencias(pendencias);

    const bool porQtde = reservaprodutohandle::Preferencia(TPrefComercial::GeraRmPorQtde) == QLatin1String("1");
    const bool todaArvore = reservaprodutohandle::Preferencia(TPrefComercial::GeraRmTodaArvore) == QLatin1String("1");
    TRmGeradaServico* servico = RmGeradaServico();
    // The whole-tree preference wins over the per-quantity one; when neither is "1", GeraRMArvore
    // is used.
    if (todaArvore)
        servico->AdicionaArvoreRMGerada(componentes, item);
    else if (porQtde)
        servico->GeraRMPorUnidade(componentes, item);
    else
        servico->GeraRMArvore(componentes, item);
}

void TReservaProdutoHandle::AvisaPendencias(const QString& texto)
{
    TOcorrenciaManager ocorrencia;
    // When the occurrence map cannot be loaded, no task is raised and no error is shown.
    if (!ocorrencia.CarregaMapa(75))
        return;
    ocorrencia.Texto = texto;
    ocorrencia.GeraTarefa();
}

void TReservaProdutoHandle::CancelaReservaItemPedido(TItemPedidoSaida* item)
{
    if (ModoArvore()) {
        CancelaReservaItemPedidoArvore(item);
        return;
    }
    const int local = LocalReserva(item->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica));
    // The product is trimmed in the DAO's parameters, so the untrimmed field still matches the
    // row.
    TReservaProdutoDAO::ExcluiReservaItem(item->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota), local,
                                          item->GetFieldAsString(TItemPedidoNota::fk_produto), OrigemPedido);
}

void TReservaProdutoHandle::CancelaReservaItemPedidoArvore(TItemPedidoSaida* item)
{
    // Every open requisition of the order goes, or none: a requisition
    // already being served keeps the order's requisitions and the
    // components' reservations as they are.
    const qint64 pedido = item->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNota);
    // When the service refuses to delete the order's open requisitions, the components'
    // reservations are kept as well.
    if (!RmGeradaServico()->ExcluiRMsAbertasPedido(pedido))
        return;
    const qint64 chave = item->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    const int local = LocalReserva(item->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica));
    for (const TRmComponente& componente : Componentes(item->GetFieldAsString(TItemPedidoNota::fk_produto), pedido))
        TReservaProdutoDAO::ExcluiReservaItem(chave, local, componente.Produto, OrigemPedido);
}

void TReservaProdutoHandle::BaixaReservaItemPedido(TItemPedidoNota* item, const TKxDecimal& quantidade)
{
    const qint64 chave = item->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    const int local = LocalReserva(item->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica));
    const QString produto = item->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed();
    if (!ModoArvore()) {
        TReservaProdutoDAO::BaixaReservaItem(chave, local, quantidade, produto, OrigemPedido);
        return;
    }
    // In tree mode the item's reservations are its components': billing
    // consumes them as a cancelled note gives them back.
    for (const TRmComponente& componente : Componentes(produto, 0))
        TReservaProdutoDAO::BaixaReservaItem(chave, local, quantidade * componente.Qtd, componente.Produto,
                                             OrigemPedido);
}

void TReservaProdutoHandle::EstornaBaixaReservaItemPedido(qint64 item, const TKxDecimal& quantidade)
{
    // Only the item key is given, so product and place are read back from the database; an item
    // that no longer exists gives nothing back.
    const reservaprodutohandle::TItemLido lido = reservaprodutohandle::LeItem(item);
    if (!lido.Existe)
        return;
    if (!ModoArvore()) {
        TReservaProdutoDAO::EstornaBaixaReservaItem(item, lido.Local, quantidade, lido.Produto, OrigemPedido);
        return;
    }
    for (const TRmComponente& componente : Componentes(lido.Produto, 0))
        TReservaProdutoDAO::EstornaBaixaReservaItem(item, lido.Local, quantidade * componente.Qtd, componente.Produto,
                                                    OrigemPedido);
}

TKxDecimal TReservaProdutoHandle::SaldoReservaItemPedido(qint64 item)
{
    const reservaprodutohandle::TItemLido lido = reservaprodutohandle::LeItem(item);
    if (!lido.Existe)
        return TKxDecimal(0, 6);
    // Reads the item's lowest-key row at its place and origin "PV", whatever its product.
    return TReservaProdutoDAO::SaldoReservaItem(item, lido.Local, OrigemPedido);
}

void TReservaProdutoHandle::FinalizaRMGerada(TItemPedidoSaida* item)
{
    // Without the requisition service installed there is nothing to finalise; DescartaRMGerada
    // below keeps the same guard.
    if (!RmGeradaServicoInstalado())
        return;
    RmGeradaServico()->FinalizaRMGerada(item);
}

void TReservaProdutoHandle::DescartaRMGerada()
{
    if (RmGeradaServicoInstalado())
        RmGeradaServico()->DescartaRMGerada();
}

std::unique_ptr<TKxDataSet> TReservaProdutoHandle::ConsultaReservas(const QString& produtoDe, const QString& produtoAte,
                                                                    int local)
{
    QVariantMap params;
    // The DAO fills params with exactly the values its statement names, and AbreConsulta binds
    // them all.
    const QString sql = TReservaProdutoDAO::SQLReservas(produtoDe, produtoAte, local, params);
    return reservaprodutohandle::AbreConsulta(sql, params);
}

std::unique_ptr<TKxDataSet> TReservaProdutoHandle::ConsultaReservasPedidos(const QString& produto, int local)
{
    QVariantMap params;
    const QString sql = TReservaProdutoDAO::SQLReservasPedidos(produto, local, params);
    return reservaprodutohandle::AbreConsulta(sql, params);
}

std::unique_ptr<TKxDataSet> TReservaProdutoHandle::ConsultaReservasRM(const QString& produto, int local)
{
    QVariantMap params;
    const QString sql = TReservaProdutoDAO::SQLReservasRM(produto, local, params);
    return reservaprodutohandle::AbreConsulta(sql, params);
}
