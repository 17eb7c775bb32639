/*
 * Builds the SQL of purchase-order searches, status lists, receipt and release lists, schedule,
 * quotation and request links and purchase suggestions as TSqlComando values, each a text with
 * named values. The helpers in pedidoentradadao do the shared work: Comando binds the values,
 * ListaInteiros writes key lists as number text, and the column, join and open-schedule fragments
 * are joined by the list builders. Those builders then append the optional supplier and order
 * conditions and the ORDER BY last. Most methods only return a command for the caller to run;
 * ListaStatus opens its query, and PedidoPorNumero and PedidoPorSeuPedido return a key read
 * through Chave.
 */
#include "pedidoentradadao.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "runtimesession.h"

#include <QStringList>

namespace pedidoentradadao {

// The key of the company the running session is on. SqlPesquisa and SqlCotacao bind it, while the
// other list builders take the company as an argument.
int EmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

// A list of integers for an IN (...): numbers only; an empty list matches nothing.
template <class T>
QString ListaInteiros(const QVector<T>& valores)
{
    // Each value passes through QString::number, so only digits and signs reach the text; for
    // example {3, 5} gives "3,5".
    if (valores.isEmpty())
        return QStringLiteral("NULL");
    QStringList textos;
    for (T valor : valores)
        textos << QString::number(valor);
    return textos.join(QLatin1Char(','));
}

// Each name must match a placeholder written with a colon in the text, as "EMPRESA" for :EMPRESA.
TSqlComando Comando(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params = {})
{
    TSqlComando comando;
    comando.Sql = sql;
    for (const auto& [nome, valor] : params)
        comando.Params.insert(QString::fromLatin1(nome), valor);
    return comando;
}

// Turns the first value the command yields into a key: an invalid or null value gives 0, which
// callers read as none found.
qint64 Chave(const TSqlComando& comando)
{
    const QVariant chave = comando.PrimeiroValor();
    return chave.isValid() && !chave.isNull() ? chave.toLongLong() : 0;
}

// Open schedule rows due up to the date.
const QString kProgramacaoAberta = QStringLiteral(
    " AND ipe.dataPrevEntrega <= :DATA AND (ipe.finalizado <> '1' OR ipe.finalizado IS NULL)");

// The header columns of the receipt and release lists.
const QString kColunasPedidos = QStringLiteral(
    "SELECT DISTINCT pn.pk_pedidoNota, pn.dataGeracao, pn.totalGeral, pn.numero, cf.pk_cliFor, cf.nome, "
    "pes.descricao AS StatusDescricao, pn.desdobramentoIPI, pn.fk_condPagto, cp.fk_condPagtoEspec, "
    "pn.fk_operNota, pn.tipoFrete, pn.fk_transp, pn.fk_transpRedesp, pn.percDesconto, "
    "CAST('' AS CHAR(15)) AS SLOT");

// Ends with a space so the caller's INNER JOIN or WHERE can follow at once. The aliases pe, pn,
// cf, pes and cp are the ones kColunasPedidos and kProgramacaoAberta use; any command that uses
// the latter must bind DATA. The status and payment-condition joins are LEFT, so an order without
// them still lists.
const QString kJuncaoPedidos = QStringLiteral(
    " FROM PedidoEntrada pe "
    "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = pe.pk_pedidoNota) "
    "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
    "LEFT JOIN PedidoEntradaStatus pes ON (pes.pk_PedidoEntradaStatus = pe.fk_PedidoEntradaStatus) "
    "LEFT JOIN FatCondPagto cp ON (cp.pk_condPagto = pn.fk_condPagto) ");

// Appends to a WHERE already open, so it must run before the ORDER BY is added. An empty supplier
// vector adds no supplier condition and order 0 adds no order condition; suppliers {10, 12} with
// order 0 add only " AND cf.pk_clifor IN (10,12)".
void CondicoesOpcionais(TSqlComando& comando, const QVector<qint64>& fornecedores, qint64 pedido)
{
    if (!fornecedores.isEmpty())
        comando.Sql += QStringLiteral(" AND cf.pk_clifor IN (") + ListaInteiros(fornecedores) + QLatin1Char(')');
    if (pedido != 0) {
        comando.Sql += QStringLiteral(" AND pn.pk_pedidonota = :PEDIDO");
        comando.Params.insert(QStringLiteral("PEDIDO"), pedido);
    }
}

} // namespace pedidoentradadao


// Purchase orders are the rows of document type '1' of the session company, and the status key is
// returned cast to 25 characters of text.
TSqlComando TPedidoEntradaDAO::SqlPesquisa(const TFiltroPesquisa& filtro)
{
    TSqlComando comando = pedidoentradadao::Comando(
        QStringLiteral(
            "SELECT pn.numero AS \"Número\", pn.dataGeracao AS \"Data Geração\", cf.pk_cliFor AS \"Cód Fornecedor\", "
            "cf.nome AS \"Nome Fornecedor\", pn.totalGeral AS \"Valor Total\", "
            "CAST(pe.fk_PedidoEntradaStatus AS CHAR(25)) AS \"Status\", pe.dataValidade AS \"Data Validade\", "
            "pn.pk_pedidoNota AS \"ID\", p.seuPedido AS \"Seu Pedido\", c.nome AS \"Comprador\", "
            "cf.cpf AS \"CPF/CNPJ\" "
            "FROM PedidoEntrada pe "
            "INNER JOIN Pedido p ON (p.pk_pedidoNota = pe.pk_pedidoNota) "
            "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = pe.pk_pedidoNota) "
            "LEFT JOIN PedidoEntradaStatus pes ON (pes.pk_PedidoEntradaStatus = pe.fk_PedidoEntradaStatus) "
            "LEFT JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
            "LEFT JOIN FatComprador c ON (c.pk_comprador = pe.fk_comprador) "
            "WHERE pn.fk_empresa = :EMPRESA AND pn.tipoDocumento = '1'"),
        {{"EMPRESA", pedidoentradadao::EmpresaSessao()}});
    // An empty Status vector adds nothing, so every status lists; Status {3, 5} adds " AND
    // pe.fk_PedidoEntradaStatus IN (3,5)".
    if (!filtro.Status.isEmpty())
        comando.Sql += QStringLiteral(" AND pe.fk_PedidoEntradaStatus IN (") + pedidoentradadao::ListaInteiros(filtro.Status) +
                       QLatin1Char(')');
    return comando;
}

// Every status row in key order, the codes of TPedidoEntrada::TStatus.
TSqlComando TPedidoEntradaDAO::SqlStatus()
{
    return pedidoentradadao::Comando(QStringLiteral("SELECT pk_PedidoEntradaStatus, Descricao FROM PedidoEntradaStatus "
                                  "ORDER BY pk_PedidoEntradaStatus"));
}

std::unique_ptr<TKxDataSet> TPedidoEntradaDAO::ListaStatus()
{
    // The query is opened before it is handed over, so the caller reads rows at once and ends its
    // life by dropping the pointer.
    std::unique_ptr<TKxDataSet> dados = SqlStatus().CriaQuery();
    dados->Open();
    return dados;
}

// Goes from the order's items through the link table to note items and then to notes that are
// incoming notes. DISTINCT leaves one row per note even when it received several of the order's
// items, and the LEFT JOIN keeps a note without a status description.
TSqlComando TPedidoEntradaDAO::SqlNotasDoPedido(qint64 pedido)
{
    return pedidoentradadao::Comando(
        QStringLiteral(
            "SELECT DISTINCT pnn.pk_pedidoNota AS \"ID\", pnn.numero AS \"Número\", pnn.dataGeracao AS "
            "\"Dt.Geração\", pnn.totalGeral AS \"Valor Total\", nes.descricao AS \"Status\" "
            "FROM ItemPedidoNota ipp "
            "INNER JOIN ItemPedidoNotaLink l ON (l.fk_itemPedido = ipp.pk_itemPedidoNota) "
            "INNER JOIN ItemNota inn ON (inn.pk_itemPedidoNota = l.fk_itemNota) "
            "INNER JOIN ItemPedidoNota ipn ON (ipn.pk_itemPedidoNota = inn.pk_itemPedidoNota) "
            "INNER JOIN PedidoNota pnn ON (pnn.pk_pedidoNota = ipn.fk_pedidoNota) "
            "INNER JOIN Nota n ON (n.pk_pedidoNota = pnn.pk_pedidoNota) "
            "INNER JOIN NotaEntrada ne ON (ne.pk_pedidoNota = pnn.pk_pedidoNota) "
            "LEFT JOIN NotaEntradaStatus nes ON (nes.pk_notaEntradaStatus = ne.fk_notaEntradaStatus) "
            "WHERE ipp.fk_pedidoNota = :PEDIDO"),
        {{"PEDIDO", pedido}});
}

// The generator is named per company, so company 3 asks NEXTPEDIDOENTRADA3 and companies number
// apart. The value is padded with zeros on the left to six digits, 42 giving "000042"; six is a
// minimum width, so 1234567 stays "1234567".
QString TPedidoEntradaDAO::ProximoNumero(int empresa)
{
    const qint64 valor =
        GetDefaultConnection()->NextID(QStringLiteral("NEXTPEDIDOENTRADA") + QString::number(empresa), false);
    return QStringLiteral("%1").arg(valor, 6, 10, QLatin1Char('0'));
}

// Only items whose quantity is still above what was invoiced come back: 10 ordered and 4 invoiced
// is listed, 10 and 10 is not. The joins to ItemPedido and the product are inner, so an item
// missing either row is left out.
TSqlComando TPedidoEntradaDAO::SqlItensAFaturar(qint64 pedido)
{
    return pedidoentradadao::Comando(
        QStringLiteral(
            "SELECT ipn.fk_produto, ipn.numeroItem, ipn.descricao, ipn.descricaoRed, ipn.quantidade, "
            "ipn.fk_unidadeFisica, ipn.vlrUnitario, ip.quantFaturada, ipn.fk_operFisica, ipn.pk_itemPedidoNota, "
            "prod.produtoServico, prod.CodigoAlternativo "
            "FROM PedidoNota pn "
            "INNER JOIN ItemPedidoNota ipn ON (ipn.fk_pedidoNota = pn.pk_pedidoNota) "
            "INNER JOIN ItemPedido ip ON (ip.pk_itemPedidoNota = ipn.pk_itemPedidoNota) "
            "INNER JOIN FatProduto prod ON (prod.pk_produto = ipn.fk_produto) "
            "WHERE pn.pk_pedidoNota = :PEDIDO AND ipn.quantidade > ip.quantFaturada "
            "ORDER BY pn.fk_clifor, pn.numero, ipn.numeroItem"),
        {{"PEDIDO", pedido}});
}

// The codes are quoted text, and the fragment opens and closes with a space so it can follow a
// bare AND; 3 and 5 are stLiberado and stFaturadoParcial.
QString TPedidoEntradaDAO::SqlStatusAtendiveis()
{
    return QStringLiteral(" pe.fk_PedidoEntradaStatus IN ('3','5') ");
}

// Items of one order with a schedule row due by the date, not finished, and with the item quantity
// above that row's delivered quantity. DISTINCT folds an item with several such rows into one.
TSqlComando TPedidoEntradaDAO::SqlItensProgramados(qint64 pedido, const QDate& data)
{
    return pedidoentradadao::Comando(
        QStringLiteral(
            "SELECT DISTINCT ipn.pk_itemPedidoNota, ipn.fk_produto, ipn.numeroItem, ipn.descricao, "
            "ipn.descricaoRed, ipn.quantidade, ipn.fk_unidadeFisica, ipn.vlrUnitario, ip.quantFaturada, "
            "ipn.fk_operFisica, prod.fk_unidadeEstoque, cf.pk_cliFor, pn.numero "
            "FROM PedidoNota pn "
            "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
            "INNER JOIN ItemPedidoNota ipn ON (ipn.fk_pedidoNota = pn.pk_pedidoNota) "
            "INNER JOIN ItemPedido ip ON (ip.pk_itemPedidoNota = ipn.pk_itemPedidoNota) "
            "INNER JOIN FatProduto prod ON (prod.pk_produto = ipn.fk_produto) "
            "INNER JOIN ItemProgramacaoEntrega ipe ON (ipe.fk_itemPedidoNota = ipn.pk_itemPedidoNota) "
            "WHERE pn.pk_pedidoNota = :PEDIDO") +
            pedidoentradadao::kProgramacaoAberta + QStringLiteral(" AND ipn.quantidade > ipe.quantEntregue"),
        {{"PEDIDO", pedido}, {"DATA", data}});
}

// One row per open schedule row due by the date, ordered by item key so the rows of one item come
// together.
TSqlComando TPedidoEntradaDAO::SqlProgramacoesAbertas(qint64 pedido, const QDate& data)
{
    return pedidoentradadao::Comando(
        QStringLiteral(
            "SELECT ipn.pk_itemPedidoNota, ipe.quantidade, ipe.quantEntregue, ipe.dataPrevEntrega "
            "FROM ItemPedidoNota ipn "
            "INNER JOIN ItemProgramacaoEntrega ipe ON (ipe.fk_itemPedidoNota = ipn.pk_itemPedidoNota) "
            "WHERE ipn.fk_pedidoNota = :PEDIDO") +
            pedidoentradadao::kProgramacaoAberta +
            QStringLiteral(" AND ipn.quantidade > ipe.quantEntregue ORDER BY ipn.pk_itemPedidoNota"),
        {{"PEDIDO", pedido}, {"DATA", data}});
}

// Suppliers of orders still in status 1 (stAberto) generated on or before the date, each once,
// ordered by name.
TSqlComando TPedidoEntradaDAO::SqlFornecedoresPedidosAbertos(int empresa, const QDate& data)
{
    return pedidoentradadao::Comando(QStringLiteral("SELECT DISTINCT cf.pk_cliFor, cf.nome FROM PedidoEntrada pe "
                                  "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = pe.pk_pedidoNota) "
                                  "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                                  "WHERE pn.fk_empresa = :EMPRESA AND pn.dataGeracao <= :DATA "
                                  "AND pe.fk_PedidoEntradaStatus = '1' ORDER BY cf.nome"),
                   {{"EMPRESA", empresa}, {"DATA", data}});
}

// Limited to type '1' of the given company, so the same number held by another company or another
// kind of document is not found.
qint64 TPedidoEntradaDAO::PedidoPorNumero(const QString& numero, int empresa)
{
    return pedidoentradadao::Chave(pedidoentradadao::Comando(QStringLiteral("SELECT pk_pedidoNota FROM PedidoNota WHERE numero = :NUMERO AND "
                                        "fk_empresa = :EMPRESA AND tipoDocumento = '1'"),
                         {{"NUMERO", numero}, {"EMPRESA", empresa}}));
}

// Built in order: header columns with a blank Agrupado, the shared joins, the item and schedule
// joins, company, receivable statuses and open schedules due by the date, then the optional
// conditions and the ORDER BY. An order with several open schedule rows gives one row, since every
// column selected belongs to the header and the columns are DISTINCT.
TSqlComando TPedidoEntradaDAO::SqlPedidosProgramados(int empresa, const QVector<qint64>& fornecedores,
                                                      const QDate& data, qint64 pedido)
{
    TSqlComando comando = pedidoentradadao::Comando(
        pedidoentradadao::kColunasPedidos + QStringLiteral(", CAST('' AS CHAR(1)) AS Agrupado") + pedidoentradadao::kJuncaoPedidos +
            QStringLiteral("INNER JOIN ItemPedidoNota ipn ON (ipn.fk_pedidoNota = pn.pk_pedidoNota) "
                           "INNER JOIN ItemProgramacaoEntrega ipe ON (ipe.fk_itemPedidoNota = ipn.pk_itemPedidoNota) "
                           "WHERE pn.fk_empresa = :EMPRESA AND") +
            SqlStatusAtendiveis() + pedidoentradadao::kProgramacaoAberta,
        {{"EMPRESA", empresa}, {"DATA", data}});
    pedidoentradadao::CondicoesOpcionais(comando, fornecedores, pedido);
    comando.Sql += QStringLiteral(" ORDER BY cf.nome, pn.numero");
    return comando;
}

// Receivable orders generated by the date, oldest first: date, then time, then key between two
// orders of the same second. HoraGeracao is selected because the SELECT DISTINCT orders by it.
TSqlComando TPedidoEntradaDAO::SqlPedidosAtendiveis(int empresa, const QVector<qint64>& fornecedores,
                                                     const QDate& data, qint64 pedido)
{
    TSqlComando comando =
        pedidoentradadao::Comando(pedidoentradadao::kColunasPedidos + QStringLiteral(", CAST('' AS CHAR(1)) AS Agrupado, pn.HoraGeracao") +
                    pedidoentradadao::kJuncaoPedidos + QStringLiteral("WHERE pn.fk_empresa = :EMPRESA AND") + SqlStatusAtendiveis() +
                    QStringLiteral(" AND pn.dataGeracao <= :DATA"),
                {{"EMPRESA", empresa}, {"DATA", data}});
    pedidoentradadao::CondicoesOpcionais(comando, fornecedores, pedido);
    comando.Sql += QStringLiteral(" ORDER BY pn.dataGeracao, pn.HoraGeracao, pn.pk_pedidoNota");
    return comando;
}

// One row per link between an order schedule row and a purchase-request schedule row, so a
// schedule row serving two requests appears twice.
TSqlComando TPedidoEntradaDAO::SqlProgramacoesSC(qint64 pedido)
{
    return pedidoentradadao::Comando(QStringLiteral(
                       "SELECT sp.pk_SCItemProgEntrega, sp.fk_SCItem, ipe.pk_ItemProgramacaoEntrega, "
                       "ipe.fk_itemPedidoNota, l.quantidade AS qtdFat "
                       "FROM ItemPedidoNota ipn "
                       "INNER JOIN ItemProgramacaoEntrega ipe ON (ipe.fk_itemPedidoNota = ipn.pk_itemPedidoNota) "
                       "INNER JOIN SCItemProgEntLinkItemPedido l ON (l.fk_itemProgramacaoEntrega = "
                       "ipe.pk_itemProgramacaoEntrega) "
                       "INNER JOIN SCItemProgEntrega sp ON (sp.pk_SCItemProgEntrega = l.fk_SCItemProgEntrega) "
                       "WHERE ipn.fk_pedidoNota = :PEDIDO ORDER BY ipe.fk_itemPedidoNota, sp.pk_SCItemProgEntrega"),
                   {{"PEDIDO", pedido}});
}

TSqlComando TPedidoEntradaDAO::SqlItensCotacao(qint64 pedido)
{
    // What each order item's own schedule took of the award: another order
    // served from the same quotation item keeps its share.
    return pedidoentradadao::Comando(
        QStringLiteral(
            "SELECT l.fk_cotacaoItem, l.fk_itemPedidoNota, "
            "(SELECT COALESCE(SUM(cp.quantidade), 0) FROM ItemProgramacaoEntrega ipe "
            " INNER JOIN CotacaoItemProgItemPedido cp ON (cp.fk_itemProgramacaoEntrega = ipe.pk_itemProgramacaoEntrega) "
            " INNER JOIN CotacaoItemProgEntrega cip ON (cip.pk_cotacaoItemProgEntrega = cp.fk_cotacaoItemProgEntrega) "
            " WHERE ipe.fk_itemPedidoNota = l.fk_itemPedidoNota AND cip.fk_cotacaoItem = l.fk_cotacaoItem) AS qtdFat "
            "FROM CotacaoItemLinkItemPedido l "
            "INNER JOIN ItemPedidoNota ipn ON (ipn.pk_itemPedidoNota = l.fk_itemPedidoNota) "
            "WHERE ipn.fk_pedidoNota = :PEDIDO ORDER BY l.fk_itemPedidoNota, l.fk_cotacaoItem"),
        {{"PEDIDO", pedido}});
}

// The lines of one cost-centre split, each with its centre and percentage, in key order.
TSqlComando TPedidoEntradaDAO::SqlRateioCC(int rateio)
{
    return pedidoentradadao::Comando(QStringLiteral("SELECT pk_rateioCCAdj, fk_centroCusto, percRateio, fk_rateioCC FROM FatRateioCCAdj "
                                  "WHERE fk_rateioCC = :RATEIO ORDER BY pk_rateioCCAdj"),
                   {{"RATEIO", rateio}});
}

// Orders waiting for release are those of type '1' in status 1 (stAberto). Order 0 is passed, so
// only the supplier filter may be added.
TSqlComando TPedidoEntradaDAO::SqlPedidosALiberar(int empresa, const QVector<qint64>& fornecedores)
{
    TSqlComando comando = pedidoentradadao::Comando(pedidoentradadao::kColunasPedidos + QStringLiteral(", cf.nomeresumido") + pedidoentradadao::kJuncaoPedidos +
                                      QStringLiteral("WHERE pn.fk_empresa = :EMPRESA AND pn.tipoDocumento = '1' "
                                                     "AND pe.fk_pedidoEntradaStatus = '1'"),
                                  {{"EMPRESA", empresa}});
    pedidoentradadao::CondicoesOpcionais(comando, fornecedores, 0);
    comando.Sql += QStringLiteral(" ORDER BY pn.numero, cf.nome");
    return comando;
}

// Per product of the stock place: QtdCompra sums what is still undelivered of unfinished schedule
// rows of orders not in status 4, 6 or 7 (fully invoiced, settled, cancelled). For EstqMin, NULLIF
// turns a company minimum of 0 into null, so COALESCE moves on to the product minimum and then 0;
// company 0 and product 10 give 10. Saldo is the largest balance on the latest date at that place,
// or 0. Sugestao comes back as 0.
TSqlComando TPedidoEntradaDAO::SqlSugestaoCompra(int empresa, int localEstoque)
{
    return pedidoentradadao::Comando(
        QStringLiteral(
            "SELECT p.pk_produto, p.descricaored, "
            "COALESCE((SELECT SUM(e.quantidade - COALESCE(e.quantentregue, 0)) FROM ItemProgramacaoEntrega e "
            "  INNER JOIN ItemPedidoNota ipn ON (ipn.pk_itemPedidoNota = e.fk_itemPedidoNota) "
            "  INNER JOIN PedidoEntrada pe ON (pe.pk_pedidoNota = ipn.fk_pedidoNota) "
            "  WHERE ipn.fk_produto = p.pk_produto AND e.datafinalizado IS NULL "
            "  AND pe.fk_PedidoEntradaStatus NOT IN (4, 6, 7)), 0) AS QtdCompra, "
            "COALESCE((SELECT FIRST 1 NULLIF(m.estoquemin, 0) FROM FatProdEstqMinEmpresa m "
            "  WHERE m.fk_produto = p.pk_produto AND m.fk_empresa = :EMPRESA), p.estoquemin, 0) AS EstqMin, "
            "CAST(0 AS NUMERIC(15,5)) AS Sugestao, "
            "COALESCE((SELECT MAX(s.saldo) FROM FatSaldoProduto s WHERE s.fk_produto = p.pk_produto "
            "  AND s.fk_localEstoque = le.fk_localEstoque AND s.data = (SELECT MAX(s2.data) FROM FatSaldoProduto s2 "
            "  WHERE s2.fk_produto = p.pk_produto AND s2.fk_localEstoque = le.fk_localEstoque)), 0) AS Saldo "
            "FROM FatProdLocalEst le "
            "INNER JOIN FatProduto p ON (p.pk_produto = le.fk_produto) "
            "WHERE le.fk_localEstoque = :LOCAL ORDER BY p.pk_produto"),
        {{"EMPRESA", empresa}, {"LOCAL", localEstoque}});
}

// Looks the number up in VIEW_PEDIDOENTRADA and returns the command; PedidoPorNumero reads
// PedidoNota with the type filter and returns the key.
TSqlComando TPedidoEntradaDAO::SqlPedidoPorNumero(const QString& numero, int empresa)
{
    return pedidoentradadao::Comando(QStringLiteral(" Select Pk_pedidoNota From VIEW_PEDIDOENTRADA   Where numero = :NUMERO "
                                  "and fk_empresa = :EMPRESA"),
                   {{"NUMERO", numero}, {"EMPRESA", empresa}});
}

// The order's items in item-number order.
TSqlComando TPedidoEntradaDAO::SqlItensDoPedido(qint64 pedido)
{
    return pedidoentradadao::Comando(QStringLiteral("SELECT pk_itempedidonota, fk_produto, descricao, fk_unidadefisica, quantidade, "
                                  "vlrunitario, totalbruto, pk_itempedidonota AS fk_ItemPedidoNota "
                                  "FROM ItemPedidoNota WHERE fk_pedidoNota = :PEDIDO ORDER BY numeroItem"),
                   {{"PEDIDO", pedido}});
}

// Open schedule rows of the order's items, by item and then promised date; the overload
// SqlProgramacoesAbertas(pedido) returns the same rows by item and then schedule key.
TSqlComando TPedidoEntradaDAO::SqlProgramacoesDoPedido(qint64 pedido)
{
    return pedidoentradadao::Comando(QStringLiteral("SELECT p.* FROM ItemProgramacaoEntrega p "
                                  "INNER JOIN ItemPedidoNota ipn ON (ipn.pk_itemPedidoNota = p.fk_itemPedidoNota) "
                                  "WHERE ipn.fk_pedidoNota = :PEDIDO AND (P.FINALIZADO = '0' or p.finalizado is null) "
                                  "ORDER BY p.fk_itemPedidoNota, p.dataPrevEntrega"),
                   {{"PEDIDO", pedido}});
}

// Goes through schedule rows, request links and request items to the request header. DISTINCT
// lists a request once even when several of its items feed the order, and a request without a
// requester stays through the LEFT JOIN.
TSqlComando TPedidoEntradaDAO::SqlSolicitacoesDoPedido(qint64 pedido)
{
    return pedidoentradadao::Comando(
        QStringLiteral(
            "SELECT DISTINCT sc.pk_SC AS \"Número\", co.nome AS \"Solicitante\", sc.data AS \"Data\", "
            "sc.observacao AS \"Observação\" "
            "FROM ItemPedidoNota ipn "
            "INNER JOIN ItemProgramacaoEntrega ipe ON (ipe.fk_itemPedidoNota = ipn.pk_itemPedidoNota) "
            "INNER JOIN SCItemProgEntLinkItemPedido l ON (l.fk_itemProgramacaoEntrega = ipe.pk_itemProgramacaoEntrega) "
            "INNER JOIN SCItemProgEntrega sp ON (sp.pk_SCItemProgEntrega = l.fk_SCItemProgEntrega) "
            "INNER JOIN SCItem si ON (si.pk_SCItem = sp.fk_SCItem) "
            "INNER JOIN SC sc ON (sc.pk_SC = si.fk_SC) "
            "LEFT JOIN WFCooperador co ON (co.pk_cooperador = sc.fk_cooperador) "
            "WHERE ipn.fk_pedidoNota = :PEDIDO"),
        {{"PEDIDO", pedido}});
}

// Limited to a quotation of the session company. The supplier joins are LEFT, so there is one row
// per supplier, and a quotation without suppliers still gives one row with a null name.
TSqlComando TPedidoEntradaDAO::SqlCotacao(qint64 cotacao)
{
    return pedidoentradadao::Comando(QStringLiteral("SELECT c.PK_COTACAO, cs.descricao AS Status, cf.nome "
                                  "FROM Cotacao c "
                                  "LEFT JOIN CotacaoStatus cs ON (cs.pk_cotacaoStatus = c.fk_cotacaoStatus) "
                                  "LEFT JOIN CotacaoFornecedor f ON (f.fk_cotacao = c.pk_cotacao) "
                                  "LEFT JOIN AllCliFor cf ON (cf.pk_cliFor = f.fk_clifor) "
                                  "WHERE c.pk_cotacao = :COTACAO AND c.fk_empresa = :EMPRESA"),
                   {{"COTACAO", cotacao}, {"EMPRESA", pedidoentradadao::EmpresaSessao()}});
}

// Matches the supplier's reference across all companies and takes one row through FIRST 1, with no
// ORDER BY.
qint64 TPedidoEntradaDAO::PedidoPorSeuPedido(const QString& seuPedido)
{
    return pedidoentradadao::Chave(pedidoentradadao::Comando(QStringLiteral("SELECT FIRST 1 p.pk_pedidoNota FROM Pedido p "
                                        "INNER JOIN PedidoEntrada pe ON (pe.pk_pedidoNota = p.pk_pedidoNota) "
                                        "WHERE p.seupedido = :SEUPEDIDO"),
                         {{"SEUPEDIDO", seuPedido}}));
}

// Only items that also have a purchase-order item row are listed, in key order rather than
// item-number order.
TSqlComando TPedidoEntradaDAO::SqlItensReprogramacao(qint64 pedido)
{
    return pedidoentradadao::Comando(
        QStringLiteral("SELECT ipn.pk_itempedidonota, ipn.fk_produto, ipn.descricao, ipn.fk_unidadefisica, "
                       "ipn.quantidade, ipn.vlrunitario, ipn.totalbruto, ipn.pk_itempedidonota AS fk_ItemPedidoNota "
                       "FROM ItemPedidoNota ipn "
                       "INNER JOIN ItemPedidoEntrada ipe ON (ipe.pk_itemPedidoNota = ipn.pk_itemPedidoNota) "
                       "WHERE ipn.fk_pedidoNota = :PEDIDO ORDER BY ipn.pk_itemPedidoNota"),
        {{"PEDIDO", pedido}});
}

TSqlComando TPedidoEntradaDAO::SqlProgramacoesAbertas(qint64 pedido)
{
    return pedidoentradadao::Comando(
        QStringLiteral("SELECT p.* FROM ItemProgramacaoEntrega p "
                       "INNER JOIN ItemPedidoNota ipn ON (ipn.pk_itemPedidoNota = p.fk_itemPedidoNota) "
                       "WHERE ipn.fk_pedidoNota = :PEDIDO AND (p.finalizado = '0' OR p.finalizado IS NULL) "
                       "ORDER BY p.fk_itemPedidoNota, p.pk_itemProgramacaoEntrega"),
        {{"PEDIDO", pedido}});
}
