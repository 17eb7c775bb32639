/*
 * Builds SQL text with named parameters for the sales-order screens, the billing and release flows
 * and nearby lookups, returning each as a TSqlComando for the caller to run. A few methods also
 * run their command here, through PrimeiroValor or CriaQuery, and return a value instead. Shared
 * fragments in pedidosaidadao are pasted into many queries: kAtendiveis followed by
 * SqlStatusAtendiveis limits billing to orders in statuses 3 and 5, and kProgramacaoJoin with
 * kProgramacaoAberta selects delivery-schedule rows due up to :DATA. Integer key lists are written
 * into the text, while every other value is bound as a parameter. Queries that use the session
 * company read it when the command is built.
 */
#include "pedidosaidadao.h"

#include "cooperador.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "prefcomercial.h"
#include "runtimesession.h"

#include <QStringList>

namespace pedidosaidadao {

// Reads the key of the session's current company on every call, so a command built after the
// company changes uses the new company.
int EmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

// A list of integers for an IN (...): they are numbers, so the text holds
// nothing typed; an empty list matches nothing.
template <class T>
QString ListaInteiros(const QVector<T>& valores)
{
    // Without this guard the join would return an empty string, and the SQL would read "IN ()",
    // which is a syntax error. "IN (NULL)" is valid and matches no row.
    if (valores.isEmpty())
        return QStringLiteral("NULL");
    QStringList textos;
    for (T valor : valores)
        textos << QString::number(valor);
    return textos.join(QLatin1Char(','));
}

// Pads the number with zeros to at least six decimal digits: 42 gives "000042". A number longer
// than six digits is kept whole, so 1234567 gives "1234567".
QString SeisDigitos(qint64 valor)
{
    return QStringLiteral("%1").arg(valor, 6, 10, QLatin1Char('0'));
}

// Orders of the company that billing may serve: never a quotation, only
// statuses 3 and 5.
const QString kAtendiveis = QStringLiteral(" AND pn.tipoDocumento <> '5' AND pn.tipoDocumento <> '6' AND ");

// Open schedule rows due up to the date.
const QString kProgramacaoAberta =
    QStringLiteral(" AND ipe.dataPrevEntrega <= :DATA AND (ipe.finalizado <> '1' OR ipe.finalizado IS NULL)");

// Links an order to the output notes made from it. The path runs from the order's items, through
// ITEMPEDIDONOTALINK, to the note items and on to the note headers, with the note status
// outer-joined. The text ends after "WHERE ... = :PEDIDO " with a trailing space, so a caller must
// append "AND ..." and bind PEDIDO.
const QString kNotasDoPedido = QStringLiteral(
    "FROM PEDIDO P "
    "INNER JOIN ITEMPEDIDONOTA IPP ON (IPP.FK_PEDIDONOTA = P.PK_PEDIDONOTA) "
    "INNER JOIN ITEMPEDIDONOTALINK L ON (L.FK_ITEMPEDIDO = IPP.PK_ITEMPEDIDONOTA) "
    "INNER JOIN ITEMNOTA INN ON (INN.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA) "
    "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.PK_ITEMPEDIDONOTA = INN.PK_ITEMPEDIDONOTA) "
    "INNER JOIN PEDIDONOTA PNN ON (PNN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA) "
    "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = PNN.PK_PEDIDONOTA) "
    "INNER JOIN NOTASAIDA NS ON (NS.PK_PEDIDONOTA = PNN.PK_PEDIDONOTA) "
    "LEFT JOIN NOTASAIDASTATUS NSS ON (NSS.PK_NOTASAIDASTATUS = NS.FK_NOTASAIDASTATUS) "
    "WHERE P.PK_PEDIDONOTA = :PEDIDO ");

// Gathers the SQL and its named values into one command. Parameter names are given as Latin-1
// literals and turned into QString keys. The default empty list suits queries that take no
// parameters.
TSqlComando Comando(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params = {})
{
    TSqlComando comando;
    comando.Sql = sql;
    for (const auto& [nome, valor] : params)
        comando.Params.insert(QString::fromLatin1(nome), valor);
    return comando;
}

} // namespace pedidosaidadao

// ---- numbering and identity

QString TPedidoSaidaDAO::ProximoNumeroPedido(int empresa, qint64 vendedor)
{
    // The company key becomes part of the generator name, so each company numbers on its own:
    // company 3 draws from "NEXTPEDIDOSAIDA3". The number is drawn before the seller lookup, so it
    // is used up even when no prefix is found.
    const QString numero = pedidosaidadao::SeisDigitos(
        GetDefaultConnection()->NextID(QStringLiteral("NEXTPEDIDOSAIDA") + QString::number(empresa), false));
    // A seller key of zero or below gives the bare six-digit number.
    if (vendedor <= 0)
        return numero;
    const QVariant sigla =
        pedidosaidadao::Comando(QStringLiteral("SELECT c.siglavend FROM AllCliFor c WHERE c.pk_clifor = :VENDEDOR"),
                                {{"VENDEDOR", vendedor}})
            .PrimeiroValor();
    // When the seller has no row, the value is invalid and converts to an empty string, so the
    // bare number is returned. A seller prefix of "AB " with number 42 gives "AB000042".
    return sigla.toString().trimmed() + numero;
}

// Draws from a separate generator for each company, "NEXTORCAMENTO" followed by the company key,
// and pads the result the same way as order numbers.
QString TPedidoSaidaDAO::ProximoNumeroOrcamento(int empresa)
{
    return pedidosaidadao::SeisDigitos(
        GetDefaultConnection()->NextID(QStringLiteral("NEXTORCAMENTO") + QString::number(empresa), false));
}

// Only documents of type '2' are searched. The key of the first match is returned, or 0 when no
// document has that number.
qint64 TPedidoSaidaDAO::GetPedidoPorNumero(const QString& numero, int empresa, qint64 excluir)
{
    TSqlComando comando = pedidosaidadao::Comando(
        QStringLiteral("SELECT pk_pedidoNota FROM pedidoNota WHERE numero = :NUMERO AND fk_empresa = :EMPRESA "
                       "AND tipoDocumento = '2'"),
        {{"NUMERO", numero}, {"EMPRESA", empresa}});
    // A non-zero excluir leaves that document out of the search. This lets a check for a repeated
    // number skip the document being edited.
    if (excluir != 0) {
        comando.Sql += QStringLiteral(" AND pk_pedidoNota <> :EXCLUIR");
        comando.Params.insert(QStringLiteral("EXCLUIR"), excluir);
    }
    const QVariant chave = comando.PrimeiroValor();
    // An invalid value is treated as no row and gives 0.
    return chave.isValid() ? chave.toLongLong() : 0;
}

// Returns the command rather than running it. Requiring a PEDIDOSAIDA row means only documents
// that have a sales-order part can match.
TSqlComando TPedidoSaidaDAO::SqlPedidoPorNumero(const QString& numero, int empresa)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT PS.PK_PEDIDONOTA FROM PEDIDOSAIDA PS INNER JOIN PEDIDONOTA PN ON "
                       "(PS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) WHERE (PN.TIPODOCUMENTO = '2') AND "
                       "(PN.NUMERO = :NUMERO) AND (PN.FK_EMPRESA = :EMPRESA)"),
        {{"NUMERO", numero}, {"EMPRESA", empresa}});
}

// ---- the order screen

TSqlComando TPedidoSaidaDAO::SqlPesquisa(const QString& tipoDocumento, const TFiltroPesquisa& filtro)
{
    // The type is trimmed before the check, so " 2" is accepted. Any value other than 2, 5 or 6
    // throws before any SQL is built.
    const QString tipo = tipoDocumento.trimmed();
    if (tipo != QLatin1String("2") && tipo != QLatin1String("5") && tipo != QLatin1String("6"))
        throw EKxError(QStringLiteral("-Tipo de documento inválido!"));
    // With statuses chosen, the status index on the orders must drive the
    // search. Inner joins leave the order to the optimizer, and a database
    // filled since its indexes were made (their statistics those of empty
    // tables) starts from the company's index on the notes: every order of
    // the company, ten times slower. Outer joins run in the order written;
    // the note conditions of the WHERE and the order key keep exactly the
    // rows of the inner joins.
    const bool statusConduz = !filtro.Status.isEmpty() && filtro.Pedidos.isEmpty();
    // When explicit order keys are given, the key list drives the search, so the inner joins are
    // kept even if statuses are also chosen.
    const QString juncaoPedidos =
        statusConduz ? QStringLiteral("LEFT JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) "
                                      "LEFT JOIN Pedido p ON (p.pk_pedidoNota = ps.pk_pedidoNota) ")
                     : QStringLiteral("INNER JOIN Pedido p ON (p.pk_pedidoNota = ps.pk_pedidoNota) "
                                      "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) ");
    // The Status column is the status key cast to text, not its description. Client, purpose and
    // price table are outer-joined, so an order still appears when one of them is missing.
    TSqlComando comando = pedidosaidadao::Comando(
        QStringLiteral(
            "SELECT pn.numero AS \"Número\", pn.pk_pedidoNota AS \"ID\", p.SeuPedido AS \"Seu Pedido\", "
            "ps.dataValidade AS \"Data Validade\", pn.dataGeracao AS \"Data Geração\", "
            "CAST(ps.fk_PedidoSaidaStatus AS VARCHAR(25)) AS \"Status\", cli.pk_cliFor AS \"Código Cliente\", "
            "cli.nome AS \"Nome Cliente\", cli.nomeresumido AS \"Fantasia\", cli.cpf AS \"CPF/CNPJ\", "
            "pn.totalgeral AS \"Valor\", op.descricao AS \"Finalidade\", tp.descricao AS \"Tabela Preço\" "
            "FROM PedidoSaida ps ") +
            juncaoPedidos +
            QStringLiteral(
                // The registers are joined outside, so that the status filter on
                // the orders drives the search rather than a scan of every client.
                "LEFT JOIN AllCliFor cli ON (cli.pk_cliFor = pn.fk_clifor) "
                "LEFT JOIN FatOperNota op ON (op.pk_operNota = pn.fk_operNota) "
                "LEFT JOIN fattabpreco tp ON (tp.pk_tabPreco = ps.fk_tabPreco) "
                "WHERE pn.tipoDocumento = :TIPODOCUMENTO AND pn.fk_empresa = :EMPRESA"),
        {{"TIPODOCUMENTO", tipo}, {"EMPRESA", pedidosaidadao::EmpresaSessao()}});
    // With the Pedido join made outer, this condition brings back the inner join's rule that a
    // Pedido row must exist.
    if (statusConduz)
        comando.Sql += QStringLiteral(" AND p.pk_pedidoNota IS NOT NULL");
    // A session without a cooperador, or one whose cooperador does not filter by client portfolio,
    // sees every client of the company.
    TCooperador* usuario = RunTimeSession()->GetSession()->GetCooperador();
    if (usuario && usuario->FiltraPelaCarteira()) {
        // A client passes only when some seller linked to the user's cooperador has that client in
        // fatvendedorcliente. An order whose client row is missing has a NULL cli.pk_clifor, so it
        // fails this test too.
        comando.Sql += QStringLiteral(" AND cli.pk_clifor IN (SELECT vc.fk_clifor FROM fatvendedorcliente vc "
                                      "INNER JOIN allclifor v ON (v.pk_clifor = vc.fk_vendedor) "
                                      "WHERE v.fk_cooperadorvendedor = :COOPERADOR)");
        comando.Params.insert(QStringLiteral("COOPERADOR"), usuario->Id());
    }
    // The chosen statuses and order keys are written into the text as numbers. When both are
    // given, an order must match both lists.
    if (!filtro.Status.isEmpty())
        comando.Sql += QStringLiteral(" AND ps.fk_PedidoSaidaStatus IN (") +
                       pedidosaidadao::ListaInteiros(filtro.Status) + QLatin1Char(')');
    if (!filtro.Pedidos.isEmpty())
        comando.Sql += QStringLiteral(" AND pn.pk_pedidoNota IN (") + pedidosaidadao::ListaInteiros(filtro.Pedidos) +
                       QLatin1Char(')');
    return comando;
}

TSqlComando TPedidoSaidaDAO::SqlStatus()
{
    return pedidosaidadao::Comando(QStringLiteral("SELECT PK_PEDIDOSAIDASTATUS, DESCRICAO FROM PEDIDOSAIDASTATUS"));
}

// Opens the status list right away and hands ownership of the open dataset to the caller.
std::unique_ptr<TKxDataSet> TPedidoSaidaDAO::GetStatus()
{
    std::unique_ptr<TKxDataSet> dados = SqlStatus().CriaQuery();
    dados->Open();
    return dados;
}

TSqlComando TPedidoSaidaDAO::SqlPedidosPorItem(const QString& texto)
{
    // The company's commercial preference decides what the typed text is matched against.
    const int tipo = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsInteger(
        TPrefComercial::TipoPesquisaItem);
    QString condicao;
    // 0 matches the client's own product code in FatPrecoCliente, 1 matches the product key, and
    // any other value matches a lot-group registration attached to the item.
    if (tipo == 0)
        condicao = QStringLiteral("EXISTS (SELECT 1 FROM FatPrecoCliente pc WHERE pc.fk_clifor = pn.fk_clifor "
                                  "AND pc.fk_produto = ipn.fk_produto AND pc.CODPRODUTOESPECIFICO = :TEXTO)");
    else if (tipo == 1)
        condicao = QStringLiteral("ipn.fk_produto = :TEXTO");
    else
        condicao = QStringLiteral("EXISTS (SELECT 1 FROM ItemPedidoGrupoLoteRegistro ig "
                                  "INNER JOIN GrupoLoteRegistro g ON (g.pk_grupoLoteRegistro = ig.fk_grupoLoteRegistro) "
                                  "WHERE ig.fk_itemPedido = ipn.pk_itemPedidoNota AND g.registro = :TEXTO)");
    // No document type is filtered here. GROUP BY reduces an order with several matching items to
    // a single row.
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT pn.PK_PEDIDONOTA FROM PedidoSaida ps "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) "
                       "INNER JOIN ItemPedidoNota ipn ON (ipn.fk_pedidoNota = pn.pk_pedidoNota) "
                       "WHERE pn.fk_empresa = :EMPRESA AND ") +
            condicao + QStringLiteral(" GROUP BY pn.PK_PEDIDONOTA"),
        {{"EMPRESA", pedidosaidadao::EmpresaSessao()}, {"TEXTO", texto}});
}

// Each RM is shown with its status description. The inner join drops any RM whose status row is
// missing.
TSqlComando TPedidoSaidaDAO::SqlRMsDoPedido(qint64 pedido)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT RM.PK_RM ID, RM.DATA DATA, RMS.DESCRICAO DESCRICAO, RM.OBSERVACAO FROM RM "
                       "INNER JOIN RMSTATUS RMS ON (RMS.PK_RMSTATUS = RM.FK_RMSTATUS) WHERE RM.FK_PEDIDONOTA = :PEDIDO"),
        {{"PEDIDO", pedido}});
}

// Returns only the RM key and status key, without the joins of SqlRMsDoPedido.
TSqlComando TPedidoSaidaDAO::SqlRMs(qint64 pedido)
{
    return pedidosaidadao::Comando(QStringLiteral("SELECT Pk_RM, FK_RMSTATUS FROM RM WHERE FK_PEDIDONOTA = :PEDIDO"),
                                   {{"PEDIDO", pedido}});
}

TSqlComando TPedidoSaidaDAO::SqlNotasGeradas(qint64 pedido)
{
    // DISTINCT is needed because an order with several items linked to the same note would
    // otherwise list that note once per link. Notes in statuses 4, 10 and 6 are left out.
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT DISTINCT PNN.PK_PEDIDONOTA AS \"ID\", PNN.NUMERO AS \"Número\", "
                       "PNN.DATAGERACAO AS \"Dt.Geração\", N.DATAEMISSAO AS \"Dt.Emissão\", "
                       "PNN.TOTALGERAL AS \"Valor Total\", NSS.DESCRICAO AS \"Status\" ") +
            pedidosaidadao::kNotasDoPedido +
            QStringLiteral("AND NOT NS.FK_NOTASAIDASTATUS IN (4,10,6) ORDER BY PNN.NUMERO, N.DATAEMISSAO"),
        {{"PEDIDO", pedido}});
}

// Only the key is selected, since the single caller here only checks whether a row exists.
TSqlComando TPedidoSaidaDAO::SqlNotasAguardandoFaturamento(qint64 pedido)
{
    return pedidosaidadao::Comando(QStringLiteral("SELECT DISTINCT PNN.PK_PEDIDONOTA AS ID ") +
                                       pedidosaidadao::kNotasDoPedido +
                                       QStringLiteral("AND NS.FK_NOTASAIDASTATUS = 9"),
                                   {{"PEDIDO", pedido}});
}

// Any row at all, that is a valid first value, means at least one linked note is in status 9.
bool TPedidoSaidaDAO::ExisteNotaAguardandoFaturamento(qint64 pedido)
{
    return SqlNotasAguardandoFaturamento(pedido).PrimeiroValor().isValid();
}

bool TPedidoSaidaDAO::PossuiNotasGeradas(qint64 pedido)
{
    // A key of zero or below returns false without running a query.
    if (pedido <= 0)
        return false;
    return SqlNotasGeradas(pedido).PrimeiroValor().isValid();
}

qint64 TPedidoSaidaDAO::GetOrcamentoOrigem(qint64 pedido, QString& numero, QString& nomeCliente)
{
    // Both outputs are cleared first, so they are empty whenever 0 is returned.
    numero.clear();
    nomeCliente.clear();
    // The subquery takes the largest origin item key among the ITEMLINK rows whose destination
    // items belong to the order. If the order's items come from several documents, only the
    // document of that one item is reported. When no link exists, MAX gives NULL, no row matches,
    // and 0 is returned.
    TSqlComando comando = pedidosaidadao::Comando(
        QStringLiteral("SELECT IPN.FK_PEDIDONOTA, PN.NUMERO, ACF.NOME FROM ITEMPEDIDONOTA IPN "
                       "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA) "
                       "INNER JOIN ALLCLIFOR ACF ON (ACF.PK_CLIFOR = PN.FK_CLIFOR) "
                       "WHERE IPN.PK_ITEMPEDIDONOTA = (SELECT MAX(IL.FK_ORIGEM) FROM ITEMLINK IL "
                       "INNER JOIN ITEMPEDIDONOTA IPD ON (IPD.PK_ITEMPEDIDONOTA = IL.FK_DESTINO) "
                       "WHERE IPD.FK_PEDIDONOTA = :PEDIDO)"),
        {{"PEDIDO", pedido}});
    std::unique_ptr<TKxDataSet> dados = comando.CriaQuery();
    dados->Open();
    if (dados->IsEmpty())
        return 0;
    // Field indexes follow the SELECT order: 0 is the origin document key, 1 its number and 2 the
    // client name.
    numero = dados->Fields(1)->Value().toString();
    nomeCliente = dados->Fields(2)->Value().toString();
    return dados->Fields(0)->Value().toLongLong();
}

// Follows ITEMLINK in the other direction from GetOrcamentoOrigem. The document's items are the
// origin, and each type '2' order holding a destination item is returned once with its status.
TSqlComando TPedidoSaidaDAO::SqlStatusPedidosDerivados(qint64 documento)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT DISTINCT PS.PK_PEDIDONOTA, PS.FK_PEDIDOSAIDASTATUS FROM ITEMPEDIDONOTA IPO "
                       "INNER JOIN ITEMLINK IL ON (IL.FK_ORIGEM = IPO.PK_ITEMPEDIDONOTA) "
                       "INNER JOIN ITEMPEDIDONOTA IPD ON (IPD.PK_ITEMPEDIDONOTA = IL.FK_DESTINO) "
                       "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = IPD.FK_PEDIDONOTA) "
                       "INNER JOIN PEDIDOSAIDA PS ON (PS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                       "WHERE IPO.FK_PEDIDONOTA = :DOCUMENTO AND PN.TIPODOCUMENTO = '2'"),
        {{"DOCUMENTO", documento}});
}

// Uses the traceability view filtered on the order it came from.
TSqlComando TPedidoSaidaDAO::SqlRastreabilidade(qint64 pedido)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT * FROM VIEW_RMRASTREABILIDADE v WHERE v.fk_pedidoorigem = :PEDIDO"),
        {{"PEDIDO", pedido}});
}

// Reads the single default message stored in the client's configuration row. SqlMensagensCliente,
// by contrast, lists every message linked to the client.
TSqlComando TPedidoSaidaDAO::SqlMensagemPadraoCliente(qint64 cliente)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT fk_mensPadrao FROM AllCliForConfig WHERE pk_CliFor = :CLIENTE"),
        {{"CLIENTE", cliente}});
}

TSqlComando TPedidoSaidaDAO::SqlMensagensCliente(qint64 cliente)
{
    return pedidosaidadao::Comando(QStringLiteral("SELECT Fk_MsgPadrao FROM MsgPadraoCliFor WHERE Fk_CliFor = :CLIENTE"),
                                   {{"CLIENTE", cliente}});
}

// Reads the GERAWORKFLOW flag of one operation.
TSqlComando TPedidoSaidaDAO::SqlGeraWorkflow(int operacao)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT GERAWORKFLOW FROM FATOPERNOTA WHERE PK_OPERNOTA = :OPERACAO"),
        {{"OPERACAO", operacao}});
}

// Each item's list price comes from the price table of its own order. The LEFT JOIN keeps an item
// whose product has no price in that table, with NULL price and tolerance columns. An empty list
// yields "IN (NULL)" and no rows.
TSqlComando TPedidoSaidaDAO::SqlPrecosItens(const QVector<qint64>& itens)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT i.numeroItem AS \"Item\", i.fk_produto AS \"Código\", i.descricao AS \"Produto\", "
                       "i.quantidade AS \"Quantidade\", i.totalLiquido AS \"Total Líquido\", "
                       "i.fk_unidadeFisica AS \"UN\", pv.preco AS \"Preço Lista\", "
                       "pv.toleranciamax AS \"% Preço Max.\", pv.toleranciamin AS \"% Preço Min.\", "
                       "pv.descontomaximo AS \"% Desc. Máximo\" "
                       "FROM itempedidonota i "
                       "INNER JOIN pedidosaida ps ON (ps.pk_pedidoNota = i.fk_pedidoNota) "
                       "LEFT JOIN fatprecovenda pv ON (pv.fk_tabPreco = ps.fk_tabPreco AND pv.fk_produto = i.fk_produto) "
                       "WHERE i.pk_itempedidonota IN (") +
        pedidosaidadao::ListaInteiros(itens) + QStringLiteral(")"));
}

// Only type '2' documents of the session company are listed.
TSqlComando TPedidoSaidaDAO::SqlListaPedidos(qint64 clienteIni, qint64 clienteFim, const QDate& dataIni,
                                             const QDate& dataFim, int ordem)
{
    TSqlComando comando = pedidosaidadao::Comando(
        QStringLiteral("SELECT pn.numero, pn.pk_pedidoNota, pn.dataGeracao, "
                       "CAST(cli.pk_cliFor AS VARCHAR(10)) || ' - ' || cli.nome AS \"Nome\", "
                       "pss.descricao AS StatusDescricao, cli.nome "
                       "FROM PedidoSaida ps "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) "
                       "INNER JOIN PedidoSaidaStatus pss ON (pss.pk_PedidoSaidaStatus = ps.fk_PedidoSaidaStatus) "
                       "INNER JOIN AllCliFor cli ON (cli.pk_cliFor = pn.fk_clifor) "
                       "WHERE pn.tipoDocumento = '2' AND pn.fk_empresa = :EMPRESA"),
        {{"EMPRESA", pedidosaidadao::EmpresaSessao()}});
    // A non-zero starting client selects a client range and ignores both dates; otherwise the
    // generation-date range is used. clienteFim is bound as given, so a value below clienteIni
    // gives an empty range.
    if (clienteIni != 0) {
        comando.Sql += QStringLiteral(" AND cli.pk_cliFor BETWEEN :CLIENTEINI AND :CLIENTEFIM");
        comando.Params.insert(QStringLiteral("CLIENTEINI"), clienteIni);
        comando.Params.insert(QStringLiteral("CLIENTEFIM"), clienteFim);
    } else {
        comando.Sql += QStringLiteral(" AND pn.dataGeracao BETWEEN :DATAINI AND :DATAFIM");
        comando.Params.insert(QStringLiteral("DATAINI"), dataIni);
        comando.Params.insert(QStringLiteral("DATAFIM"), dataFim);
    }
    // 0 sorts by number and 1 by generation date. Any other value sorts by select column 6, which
    // is cli.nome.
    comando.Sql += ordem == 0   ? QStringLiteral(" ORDER BY pn.numero")
                   : ordem == 1 ? QStringLiteral(" ORDER BY pn.dataGeracao")
                                : QStringLiteral(" ORDER BY 6");
    return comando;
}

// ---- billing

QString TPedidoSaidaDAO::SqlStatusAtendiveis()
{
    // The fragment begins with a space and has no leading AND. Callers put it right after
    // kAtendiveis, whose text ends in " AND ".
    return QStringLiteral(" PS.FK_PEDIDOSAIDASTATUS IN (3,5)");
}

// DISTINCT runs over the payment condition as well, so a client with open orders under two payment
// conditions is listed twice.
TSqlComando TPedidoSaidaDAO::SqlClientesAtendimento(int empresa, const QDate& data, qint64 pedido)
{
    TSqlComando comando = pedidosaidadao::Comando(
        QStringLiteral("SELECT DISTINCT cf.pk_cliFor, cf.nome, cf.CPF, cp.descricao AS CondPagto "
                       "FROM PedidoSaida ps "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) "
                       "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                       "LEFT JOIN FatCondPagto cp ON (cp.pk_condPagto = pn.fk_condPagto) "
                       "WHERE pn.fk_empresa = :EMPRESA AND pn.dataGeracao <= :DATA") +
            pedidosaidadao::kAtendiveis + SqlStatusAtendiveis(),
        {{"EMPRESA", empresa}, {"DATA", data}});
    // A non-zero order key narrows the list to the client of that one order.
    if (pedido != 0) {
        comando.Sql += QStringLiteral(" AND pn.pk_pedidonota = :PEDIDO");
        comando.Params.insert(QStringLiteral("PEDIDO"), pedido);
    }
    comando.Sql += QStringLiteral(" ORDER BY cf.nome");
    return comando;
}

namespace pedidosaidadao {

// Shared column list for the two billing order queries. SLOT and Agrupado are empty text cast to
// fixed widths, so each has a declared type and length. The trailing space lets the FROM text or
// another column follow directly.
const QString kColunasPedidosAtendimento = QStringLiteral(
    "pn.pk_pedidoNota, pn.dataGeracao, pn.TotalGeral, pn.numero, cf.pk_cliFor, cf.nome, cf.CPF, "
    "pss.descricao AS StatusDescricao, pn.desdobramentoIPI, pn.fk_condPagto, cp.fk_condPagtoEspec, "
    "pn.fk_operNota, ps.fk_endEntrega, pn.tipoFrete, pn.fk_transp, pn.fk_transpRedesp, pn.percDesconto, "
    "CAST('' AS VARCHAR(15)) AS SLOT, CAST('' AS VARCHAR(1)) AS Agrupado, p.seuPedido, cf.Situacao, "
    "ps.margemliquida, pn.fk_caracinstrucao, pn.fk_caraccondicao ");

// The Pedido and status joins are inner, so an order without either row is never offered for
// billing. The text ends with a space so WHERE or kProgramacaoJoin can follow.
const QString kOrigemPedidosAtendimento = QStringLiteral(
    "FROM PedidoSaida ps "
    "INNER JOIN Pedido p ON (p.pk_pedidoNota = ps.pk_pedidoNota) "
    "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) "
    "INNER JOIN PedidoSaidaStatus pss ON (pss.pk_PedidoSaidaStatus = ps.fk_PedidoSaidaStatus) "
    "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
    "LEFT JOIN FatCondPagto cp ON (cp.pk_condPagto = pn.fk_condPagto) ");

// Produces one row for each schedule row of each item. Queries at the order or item level
// therefore need DISTINCT to avoid repeats.
const QString kProgramacaoJoin = QStringLiteral(
    "INNER JOIN ItemPedidoNota ipn ON (ipn.fk_pedidoNota = pn.pk_pedidoNota) "
    "INNER JOIN ItemProgramacaoEntrega ipe ON (ipe.fk_itemPedidoNota = ipn.pk_itemPedidoNota) ");

// An empty client list adds no client condition at all; it does not reach ListaInteiros. A pedido
// of 0 adds no order condition.
void FiltroClientesPedido(TSqlComando& comando, const QVector<qint64>& clientes, qint64 pedido)
{
    if (!clientes.isEmpty())
        comando.Sql += QStringLiteral(" AND cf.pk_clifor IN (") + ListaInteiros(clientes) + QLatin1Char(')');
    if (pedido != 0) {
        comando.Sql += QStringLiteral(" AND pn.pk_pedidonota = :PEDIDO");
        comando.Params.insert(QStringLiteral("PEDIDO"), pedido);
    }
}

} // namespace pedidosaidadao

// Orders generated up to :DATA come out oldest first. Generation time breaks ties within a day,
// and then the key.
TSqlComando TPedidoSaidaDAO::SqlPedidosAtendimento(int empresa, const QDate& data, const QVector<qint64>& clientes,
                                                   qint64 pedido)
{
    TSqlComando comando = pedidosaidadao::Comando(
        QStringLiteral("SELECT ") + pedidosaidadao::kColunasPedidosAtendimento +
            pedidosaidadao::kOrigemPedidosAtendimento +
            QStringLiteral("WHERE pn.fk_empresa = :EMPRESA AND pn.dataGeracao <= :DATA") +
            pedidosaidadao::kAtendiveis + SqlStatusAtendiveis(),
        {{"EMPRESA", empresa}, {"DATA", data}});
    pedidosaidadao::FiltroClientesPedido(comando, clientes, pedido);
    comando.Sql += QStringLiteral(" ORDER BY pn.dataGeracao, pn.HoraGeracao, pn.pk_pedidoNota");
    return comando;
}

// An item is listed while its ordered quantity exceeds the billed quantity, with a NULL billed
// quantity read as 0. Quantity 10 with 4 billed is listed; with 10 billed it is left out.
TSqlComando TPedidoSaidaDAO::SqlItensAtendimento(qint64 pedido)
{
    // The status gate still applies here, so an order outside statuses 3 and 5 returns no items
    // even when its key is passed directly.
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT ipn.fk_produto, ipn.numeroItem, ipn.descricaoRed, ipn.descricao, ipn.quantidade, "
                       "ipn.fk_unidadeFisica, ipn.vlrUnitario, ip.quantFaturada, ipn.fk_operFisica, "
                       "ipn.pk_itemPedidoNota, fp.produtoServico, fp.CodigoAlternativo "
                       "FROM PedidoSaida ps "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) "
                       "INNER JOIN ItemPedidoNota ipn ON (ipn.fk_pedidoNota = pn.pk_pedidoNota) "
                       "INNER JOIN ItemPedido ip ON (ip.pk_itemPedidoNota = ipn.pk_itemPedidoNota) "
                       "INNER JOIN FatProduto fp ON (fp.pk_produto = ipn.fk_produto) "
                       "WHERE ps.pk_pedidoNota = :PEDIDO AND ipn.quantidade > COALESCE(ip.quantFaturada, 0)") +
            pedidosaidadao::kAtendiveis + SqlStatusAtendiveis() +
            QStringLiteral(" ORDER BY pn.fk_clifor, pn.numero, ipn.numeroItem"),
        {{"PEDIDO", pedido}});
}

// Unlike SqlClientesAtendimento, the generation date is not checked. The client qualifies through
// schedule rows due by :DATA, and DISTINCT also removes the repeats made by kProgramacaoJoin.
TSqlComando TPedidoSaidaDAO::SqlClientesProgramacao(int empresa, const QDate& data, qint64 pedido)
{
    TSqlComando comando = pedidosaidadao::Comando(
        QStringLiteral("SELECT DISTINCT cf.pk_cliFor, cf.nome, cf.CPF, cp.descricao AS CondPagto "
                       "FROM PedidoSaida ps "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) "
                       "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                       "LEFT JOIN FatCondPagto cp ON (cp.pk_condPagto = pn.fk_condPagto) ") +
            pedidosaidadao::kProgramacaoJoin +
            QStringLiteral("WHERE pn.fk_empresa = :EMPRESA") + pedidosaidadao::kProgramacaoAberta +
            pedidosaidadao::kAtendiveis + SqlStatusAtendiveis(),
        {{"EMPRESA", empresa}, {"DATA", data}});
    if (pedido != 0) {
        comando.Sql += QStringLiteral(" AND pn.pk_pedidonota = :PEDIDO");
        comando.Params.insert(QStringLiteral("PEDIDO"), pedido);
    }
    comando.Sql += QStringLiteral(" ORDER BY cf.nome");
    return comando;
}

// The subquery applies the same open-and-due test as kProgramacaoAberta, but over every item of
// the order. If open rows fall on dates D1 < D2, both on or before :DATA, every joined row gets
// D1, and DISTINCT then leaves one row.
TSqlComando TPedidoSaidaDAO::SqlPedidosProgramacao(int empresa, const QDate& data, const QVector<qint64>& clientes,
                                                   qint64 pedido)
{
    // DISTINCT with ORDER BY: Firebird needs the ordering column selected. It
    // is the order's first due date, so an order with several due rows is
    // still listed once and billed once.
    TSqlComando comando = pedidosaidadao::Comando(
        QStringLiteral("SELECT DISTINCT ") + pedidosaidadao::kColunasPedidosAtendimento +
            QStringLiteral(", (SELECT MIN(ipe2.dataPrevEntrega) FROM ItemPedidoNota ipn2 "
                           "INNER JOIN ItemProgramacaoEntrega ipe2 ON (ipe2.fk_itemPedidoNota = ipn2.pk_itemPedidoNota) "
                           "WHERE ipn2.fk_pedidoNota = pn.pk_pedidoNota AND ipe2.dataPrevEntrega <= :DATA "
                           "AND (ipe2.finalizado <> '1' OR ipe2.finalizado IS NULL)) AS PRIMEIRAENTREGA ") +
            pedidosaidadao::kOrigemPedidosAtendimento +
            pedidosaidadao::kProgramacaoJoin + QStringLiteral("WHERE pn.fk_empresa = :EMPRESA") +
            pedidosaidadao::kProgramacaoAberta + pedidosaidadao::kAtendiveis + SqlStatusAtendiveis(),
        {{"EMPRESA", empresa}, {"DATA", data}});
    pedidosaidadao::FiltroClientesPedido(comando, clientes, pedido);
    // Only on KxConFireBiard does the sort use the selected first due date; any other server type
    // sorts by client name and number alone.
    comando.Sql += GetDefaultConnection()->ServerType() == KxConFireBiard
                       ? QStringLiteral(" ORDER BY cf.nome, PRIMEIRAENTREGA, pn.numero")
                       : QStringLiteral(" ORDER BY cf.nome, pn.numero");
    return comando;
}

TSqlComando TPedidoSaidaDAO::SqlItensProgramacao(qint64 pedido, const QDate& data)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT DISTINCT ipn.fk_produto, ipn.numeroItem, ipn.descricaoRed, ipn.descricao, "
                       "ipn.quantidade, ipn.fk_unidadeFisica, ipn.vlrUnitario, ip.quantFaturada, ipn.fk_operFisica, "
                       "ipn.pk_itemPedidoNota, fp.produtoServico, fp.CodigoAlternativo, ipn.totalLiquido, "
                       "pn.fk_clifor, pn.numero "
                       "FROM PedidoSaida ps "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) ") +
            pedidosaidadao::kProgramacaoJoin +
            QStringLiteral("INNER JOIN ItemPedido ip ON (ip.pk_itemPedidoNota = ipn.pk_itemPedidoNota) "
                           "INNER JOIN FatProduto fp ON (fp.pk_produto = ipn.fk_produto) "
                           "WHERE ps.pk_pedidoNota = :PEDIDO AND ipn.quantidade > COALESCE(ip.quantFaturada, 0)") +
            pedidosaidadao::kProgramacaoAberta + pedidosaidadao::kAtendiveis + SqlStatusAtendiveis() +
            QStringLiteral(" ORDER BY pn.fk_clifor, pn.numero, ipn.numeroItem"),
        {{"PEDIDO", pedido}, {"DATA", data}});
}

// No DISTINCT is used: each open schedule row is its own row, with its scheduled and delivered
// quantities. Sorting by item key keeps the rows of one item together.
TSqlComando TPedidoSaidaDAO::SqlProgramacaoItens(qint64 pedido, const QDate& data)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT ipn.pk_itemPedidoNota, ipe.quantidade, ipe.quantEntregue "
                       "FROM PedidoSaida ps "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) ") +
            pedidosaidadao::kProgramacaoJoin +
            QStringLiteral("INNER JOIN ItemPedido ip ON (ip.pk_itemPedidoNota = ipn.pk_itemPedidoNota) "
                           "WHERE ps.pk_pedidoNota = :PEDIDO AND ipn.quantidade > COALESCE(ip.quantFaturada, 0)") +
            pedidosaidadao::kProgramacaoAberta + pedidosaidadao::kAtendiveis + SqlStatusAtendiveis() +
            QStringLiteral(" ORDER BY ipn.pk_itemPedidoNota"),
        {{"PEDIDO", pedido}, {"DATA", data}});
}

// Reads the product's quantidadeNegat setting.
TSqlComando TPedidoSaidaDAO::SqlQuantidadeNegativa(const QString& produto)
{
    return pedidosaidadao::Comando(QStringLiteral("SELECT quantidadeNegat FROM fatProduto WHERE pk_produto = :PRODUTO"),
                                   {{"PRODUTO", produto}});
}

// ---- release

TSqlComando TPedidoSaidaDAO::SqlClientesLiberacao(int empresa, const QDate& data)
{
    // Only type '2' orders in status 1 that were generated up to :DATA are considered, each client
    // appearing once, sorted by name.
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT DISTINCT cf.pk_cliFor, cf.nome FROM PedidoSaida ps "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) "
                       "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                       "WHERE pn.fk_empresa = :EMPRESA AND pn.dataGeracao <= :DATA AND pn.tipoDocumento = '2' "
                       "AND ps.fk_PedidoSaidaStatus = 1 ORDER BY cf.nome"),
        {{"EMPRESA", empresa}, {"DATA", data}});
}

TSqlComando TPedidoSaidaDAO::SqlPedidosLiberacao(int empresa, const QVector<qint64>& clientes)
{
    // Statuses 1 and 2 are both listed, and no date is checked, unlike the client list for this
    // step. LimiteUtilizado is a zero cast to NUMERIC(15,5) and SLOT is empty text of fixed width.
    TSqlComando comando = pedidosaidadao::Comando(
        QStringLiteral("SELECT pn.pk_pedidoNota, pn.fk_empresa, pn.dataGeracao, pn.TotalGeral, pn.numero, "
                       "cf.pk_cliFor, cf.nomeresumido, pss.descricao AS StatusDescricao, pn.desdobramentoIPI, "
                       "pn.fk_condPagto, pn.fk_operNota, ps.fk_endEntrega, pn.tipoFrete, pn.fk_transp, "
                       "pn.fk_transpRedesp, pn.percDesconto, cf.LimiteCredito, "
                       "CAST(0 AS NUMERIC(15,5)) AS LimiteUtilizado, CAST('' AS VARCHAR(15)) AS SLOT "
                       "FROM PedidoSaida ps "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) "
                       "INNER JOIN PedidoSaidaStatus pss ON (pss.pk_PedidoSaidaStatus = ps.fk_PedidoSaidaStatus) "
                       "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                       "WHERE pn.fk_empresa = :EMPRESA AND pn.tipoDocumento = '2' "
                       "AND ps.fk_PedidoSaidaStatus IN (1,2)"),
        {{"EMPRESA", empresa}});
    // Passing 0 applies the client filter only. An empty client list returns the orders of every
    // client in the company.
    pedidosaidadao::FiltroClientesPedido(comando, clientes, 0);
    comando.Sql += QStringLiteral(" ORDER BY cf.nomeresumido, pn.numero");
    return comando;
}

TSqlComando TPedidoSaidaDAO::SqlOrcamentosLiberacao(int empresa, const QVector<qint64>& clientes)
{
    // Quotations are type '5' in status 1, again with no date check. Client and status are inner
    // joins, so a quotation missing either row is not listed.
    TSqlComando comando = pedidosaidadao::Comando(
        QStringLiteral("SELECT pn.pk_pedidoNota AS ID, pn.numero AS Numero, p.SeuPedido, "
                       "ps.dataValidade AS Data_Validade, pn.dataGeracao AS Data_Geracao, "
                       "pss.descricao AS Status, pn.fk_empresa AS Empresa, cli.pk_cliFor AS Codigo_Cliente, "
                       "cli.nome AS Nome_Cliente, pn.TotalGeral "
                       "FROM PedidoSaida ps "
                       "INNER JOIN Pedido p ON (p.pk_pedidoNota = ps.pk_pedidoNota) "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) "
                       "INNER JOIN PedidoSaidaStatus pss ON (pss.pk_PedidoSaidaStatus = ps.fk_PedidoSaidaStatus) "
                       "INNER JOIN AllCliFor cli ON (cli.pk_cliFor = pn.fk_clifor) "
                       "WHERE pn.tipoDocumento = '5' AND pn.fk_empresa = :EMPRESA AND ps.fk_PedidoSaidaStatus = 1"),
        {{"EMPRESA", empresa}});
    // Uses the same empty-list rule as FiltroClientesPedido, but against the cli alias used in
    // this query.
    if (!clientes.isEmpty())
        comando.Sql += QStringLiteral(" AND cli.pk_clifor IN (") + pedidosaidadao::ListaInteiros(clientes) +
                       QLatin1Char(')');
    comando.Sql += QStringLiteral(" ORDER BY cli.nome, pn.numero");
    return comando;
}

TSqlComando TPedidoSaidaDAO::SqlClientesOrcamentosLiberacao(int empresa, const QDate& data)
{
    // Same as SqlClientesLiberacao, but for type '5' documents.
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT DISTINCT cf.pk_cliFor, cf.nome FROM PedidoSaida ps "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ps.pk_pedidoNota) "
                       "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                       "WHERE pn.fk_empresa = :EMPRESA AND pn.dataGeracao <= :DATA AND pn.tipoDocumento = '5' "
                       "AND ps.fk_PedidoSaidaStatus = 1 ORDER BY cf.nome"),
        {{"EMPRESA", empresa}, {"DATA", data}});
}

// ---- neighbours

QString TPedidoSaidaDAO::GetBeneficiamento(int operacao)
{
    // Runs right away. An operation with no row converts its invalid value to an empty string.
    return pedidosaidadao::Comando(QStringLiteral("SELECT beneficiamento FROM FatOperNota WHERE pk_operNota = :OPERACAO"),
                                   {{"OPERACAO", operacao}})
        .PrimeiroValor()
        .toString();
}

TSqlComando TPedidoSaidaDAO::SqlCliForPorCpf(const QString& cpf)
{
    // FIRST 1 keeps at most one key. Only registers flagged as neither seller nor representative
    // are searched. With no ORDER BY, the database decides which of several matches is returned.
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT FIRST 1 pk_clifor FROM allCliFor WHERE Vendedor = '0' AND Representante = '0' "
                       "AND CPF = :CPF"),
        {{"CPF", cpf}});
}

// Returns the packaging's weight and capacity.
TSqlComando TPedidoSaidaDAO::SqlEmbalagem(int embalagem)
{
    return pedidosaidadao::Comando(QStringLiteral("SELECT Peso, CAPACIDADE FROM FatEmbalagem WHERE pk_Embalagem = :EMBALAGEM"),
                                   {{"EMBALAGEM", embalagem}});
}

// The macro is outer-joined, so a complement without a macro still returns its row, with
// FK_CFOPFORA NULL.
TSqlComando TPedidoSaidaDAO::SqlComplementoPorLink(qint64 idLink)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT c.FK_MACRO, c.FK_OPERNOTAFINALIDADE, c.FK_OPERFISICA, c.FK_CONDPAGTO, c.FK_TRANSP, "
                       "m.FK_CFOPFORA "
                       "FROM PEDIDONOTACOMPLEMENTOLINK l "
                       "INNER JOIN PEDIDONOTACOMPLEMENTO c ON "
                       "(c.PK_PEDIDONOTACOMPLEMENTO = l.FK_PEDIDONOTACOMPLEMENTO) "
                       "LEFT JOIN FATMACRO m ON (m.PK_MACRO = c.FK_MACRO) "
                       "WHERE l.IDLINK = :IDLINK"),
        {{"IDLINK", idLink}});
}

// Lists receivable titles of the origin document whose situation is anything but 1, each with the
// situation description.
TSqlComando TPedidoSaidaDAO::SqlTitulosBaixados(qint64 origem)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT c.fk_situacao, s.descricao, c.NumDocto, c.DtVencimento FROM fincrec c "
                       "INNER JOIN finsituacao s ON (s.pk_situacao = c.fk_situacao) "
                       "WHERE c.fk_origemdocid = :ORIGEM AND c.fk_situacao <> 1"),
        {{"ORIGEM", origem}});
}

namespace pedidosaidadao {

// Shared by SqlNotasDevolucao and SqlNotaSaida. The text starts with SELECT DISTINCT and ends
// after the joins, so callers append WHERE. The operation join is inner, so a note without an
// operation row never appears.
const QString kColunasNotasDevolucao = QStringLiteral(
    "SELECT DISTINCT pn.pk_pedidoNota, pn.numero, pn.fk_operNota, pn.tipoFrete, pn.fk_transp, pn.fk_transpRedesp, "
    "pn.percDesconto, pn.dataGeracao, cf.pk_cliFor, cf.nome, nss.descricao AS StatusDescricao "
    "FROM NotaSaida ns "
    "INNER JOIN Nota n ON (n.pk_pedidoNota = ns.pk_pedidoNota) "
    "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ns.pk_pedidoNota) "
    "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
    "INNER JOIN FatOperNota op ON (op.pk_operNota = pn.fk_operNota) "
    "LEFT JOIN NotaSaidaStatus nss ON (nss.pk_notaSaidaStatus = ns.fk_notaSaidaStatus) ");

} // namespace pedidosaidadao

TSqlComando TPedidoSaidaDAO::SqlNotasDevolucao(int empresa, const QString& serie, const QDate& dataIni,
                                               const QDate& dataFim, int tipo, bool beneficiamento,
                                               qint64 cliente)
{
    // A tipo of 1 selects note statuses 7 and 8; any other value selects 2, 3, 5 and 7. The flag
    // is bound as the text '1' or '0' to match op.beneficiamento.
    TSqlComando comando = pedidosaidadao::Comando(
        pedidosaidadao::kColunasNotasDevolucao +
            QStringLiteral("WHERE pn.fk_empresa = :EMPRESA AND n.fk_serieNota = :SERIE "
                           "AND n.dataemissao BETWEEN :DATAINI AND :DATAFIM AND op.beneficiamento = :BENEFICIAMENTO "
                           "AND ns.fk_notaSaidaStatus IN (") +
            (tipo == 1 ? QStringLiteral("7,8") : QStringLiteral("2,3,5,7")) + QLatin1Char(')'),
        {{"EMPRESA", empresa},
         {"SERIE", serie},
         {"DATAINI", dataIni},
         {"DATAFIM", dataFim},
         {"BENEFICIAMENTO", beneficiamento ? QStringLiteral("1") : QStringLiteral("0")}});
    // A client key of 0 lists the notes of every client in the range.
    if (cliente != 0) {
        comando.Sql += QStringLiteral(" AND cf.pk_cliFor = :CLIENTE");
        comando.Params.insert(QStringLiteral("CLIENTE"), cliente);
    }
    comando.Sql += QStringLiteral(" ORDER BY cf.nome, pn.numero");
    return comando;
}

// Each item is returned with its quantity already returned in inn.qtdDevolvida. The inner join
// drops items that have no ItemNota row.
TSqlComando TPedidoSaidaDAO::SqlItensNotaDevolucao(qint64 nota)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT ipn.fk_produto, ipn.numeroItem, ipn.fk_pedidonota, ipn.descricao, ipn.quantidade, "
                       "ipn.vlrUnitario, inn.qtdDevolvida, ipn.fk_unidadeFisica, ipn.pk_itemPedidoNota "
                       "FROM ItemPedidoNota ipn INNER JOIN ItemNota inn ON (inn.pk_itemPedidoNota = ipn.pk_itemPedidoNota) "
                       "WHERE ipn.fk_pedidoNota = :NOTA ORDER BY ipn.numeroItem"),
        {{"NOTA", nota}});
}

// Returns the same columns as the returns list for one note. The company check means a key from
// another company gives no row.
TSqlComando TPedidoSaidaDAO::SqlNotaSaida(int empresa, qint64 nota)
{
    return pedidosaidadao::Comando(pedidosaidadao::kColunasNotasDevolucao +
                                       QStringLiteral("WHERE pn.fk_empresa = :EMPRESA AND pn.pk_pedidoNota = :NOTA"),
                                   {{"EMPRESA", empresa}, {"NOTA", nota}});
}

// Entry notes of one client, sorted by number. The status is outer-joined, so notes without a
// status row are kept.
TSqlComando TPedidoSaidaDAO::SqlNotasEntradaCliente(int empresa, qint64 cliente)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT DISTINCT pn.pk_pedidoNota AS \"código\", pn.numero, pn.fk_operNota, pn.dataGeracao, "
                       "cf.pk_cliFor, cf.nome, nes.descricao AS StatusDescricao "
                       "FROM NotaEntrada ne "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ne.pk_pedidoNota) "
                       "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                       "LEFT JOIN NotaEntradaStatus nes ON (nes.pk_notaEntradaStatus = ne.fk_notaEntradaStatus) "
                       "WHERE pn.fk_empresa = :EMPRESA AND pn.fk_clifor = :CLIENTE "
                       "ORDER BY pn.numero"),
        {{"EMPRESA", empresa}, {"CLIENTE", cliente}});
}

TSqlComando TPedidoSaidaDAO::SqlPedidosEntradaAtendiveis(int empresa, const QString& numero, bool somenteChave)
{
    // With somenteChave only the key is selected; otherwise the key is selected again as Codigo,
    // along with the display columns. Either way, only entry orders in statuses 3 and 5 qualify.
    TSqlComando comando = pedidosaidadao::Comando(
        (somenteChave ? QStringLiteral("SELECT pn.Pk_PedidoNota ")
                      : QStringLiteral("SELECT pn.Pk_PedidoNota, pn.Pk_PedidoNota AS Codigo, pn.Numero, "
                                       "pn.Fk_OperNota, pn.DataGeracao, cf.Pk_CliFor, cf.Nome, "
                                       "pe.Fk_PedidoEntradaStatus ")) +
            QStringLiteral("FROM PedidoEntrada pe "
                           "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = pe.pk_pedidoNota) "
                           "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                           "WHERE pn.fk_empresa = :EMPRESA AND pe.fk_PedidoEntradaStatus IN (3,5)"),
        {{"EMPRESA", empresa}});
    // A number that is blank after trimming adds no number filter. Otherwise the trimmed text is
    // bound.
    if (!numero.trimmed().isEmpty()) {
        comando.Sql += QStringLiteral(" AND pn.numero = :NUMERO");
        comando.Params.insert(QStringLiteral("NUMERO"), numero.trimmed());
    }
    return comando;
}

TSqlComando TPedidoSaidaDAO::SqlNotasTransferencia(int empresa, qint64 cliente)
{
    // Only notes whose operation is marked as a transfer qualify, leaving out note statuses 12 and
    // 4.
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT pn.numero AS \"Número\", pn.pk_pedidoNota AS \"Código\", pn.datageracao AS \"Emissão\", "
                       "pn.fk_clifor, cf.nome AS \"Fornecedor\" FROM NotaSaida ns "
                       "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ns.pk_pedidoNota) "
                       "INNER JOIN FatOperNota oper ON (oper.pk_operNota = pn.fk_operNota) "
                       "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                       "WHERE oper.transferencia = '1' AND pn.fk_empresa = :EMPRESA AND pn.fk_clifor = :CLIENTE "
                       "AND ns.fk_notaSaidaStatus NOT IN (12,4)"),
        {{"EMPRESA", empresa}, {"CLIENTE", cliente}});
}

TSqlComando TPedidoSaidaDAO::SqlOperFisicaEmpresa(int empresa, const QString& formula)
{
    // The formula argument is bound as the MACRO parameter.
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT FK_OPERFISICA FROM FATMACROOPERFISICAEMPRESA WHERE FK_EMPRESA = :EMPRESA "
                       "AND FK_MACRO = :MACRO"),
        {{"EMPRESA", empresa}, {"MACRO", formula}});
}

// Reads the ISS rate set for a product in one municipality. SqlAliquotaIssProduto reads the
// product's own rate.
TSqlComando TPedidoSaidaDAO::SqlAliquotaIssMunicipio(int municipio, const QString& produto)
{
    return pedidosaidadao::Comando(
        QStringLiteral("SELECT aliquotaIss FROM allMunicipioProduto WHERE fk_municipio = :MUNICIPIO "
                       "AND fk_produto = :PRODUTO"),
        {{"MUNICIPIO", municipio}, {"PRODUTO", produto}});
}

TSqlComando TPedidoSaidaDAO::SqlAliquotaIssProduto(const QString& produto)
{
    return pedidosaidadao::Comando(QStringLiteral("SELECT aliqiss FROM fatProduto WHERE pk_produto = :PRODUTO"),
                                   {{"PRODUTO", produto}});
}

// Reads the product's group key.
TSqlComando TPedidoSaidaDAO::SqlGrupoProduto(const QString& produto)
{
    return pedidosaidadao::Comando(QStringLiteral("SELECT fk_grupoProd FROM fatProduto WHERE pk_produto = :PRODUTO"),
                                   {{"PRODUTO", produto}});
}

TSqlComando TPedidoSaidaDAO::SqlRegistrosCliente(qint64 cliente)
{
    // The column list and joins are shared by both halves of the UNION and end with a space, so
    // each half appends its own join and WHERE.
    const QString colunas = QStringLiteral(
        "SELECT g.PK_GRUPOLOTEREGISTRO, g.REGISTRO AS \"Registro\", fp.DESCRICAO AS \"FP.Descricao\", "
        "pn.numero AS \"NrPedido\", ipn.pk_itemPedidoNota AS \"Item\", ipn.fk_produto AS \"Código\", "
        "pn.pk_pedidoNota AS \"ID Pedido\", ig.PK_ITEMPEDIDOGRUPOLOTEREGISTRO "
        "FROM ITEMPEDIDOGRUPOLOTEREGISTRO ig "
        "INNER JOIN GRUPOLOTEREGISTRO g ON (g.PK_GRUPOLOTEREGISTRO = ig.FK_GRUPOLOTEREGISTRO) "
        "INNER JOIN ITEMPEDIDONOTA ipn ON (ipn.pk_itemPedidoNota = ig.FK_ITEMPEDIDO) "
        "INNER JOIN FATPRODUTO fp ON (fp.pk_produto = ipn.fk_produto) "
        "INNER JOIN PEDIDONOTA pn ON (pn.pk_pedidoNota = ipn.fk_pedidoNota) ");
    // The first half takes type '2' orders whose status is 3, 4 or 5; the second takes type '3'
    // documents with an entry note in status 2 or 4. :CLIENTE appears in both halves and is bound
    // once. UNION drops rows that are exact duplicates.
    return pedidosaidadao::Comando(
        colunas +
            QStringLiteral("INNER JOIN PEDIDOSAIDA ps ON (ps.pk_pedidoNota = pn.pk_pedidoNota) "
                           "WHERE pn.fk_clifor = :CLIENTE AND pn.tipoDocumento = '2' "
                           "AND ps.fk_PedidoSaidaStatus IN (3,4,5) UNION ") +
            colunas +
            QStringLiteral("INNER JOIN NOTAENTRADA ne ON (ne.pk_pedidoNota = pn.pk_pedidoNota) "
                           "WHERE pn.fk_clifor = :CLIENTE AND pn.tipoDocumento = '3' "
                           "AND ne.fk_NotaEntradaStatus IN (2,4)"),
        {{"CLIENTE", cliente}});
}
