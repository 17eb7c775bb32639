/*
 * Builds the parameterized SQL statements for product lots, lot groups and their registrations,
 * each packed by the local Comando helper into a TSqlComando that the caller runs; only
 * GrupoDoProdutoTemGrupoLote queries the database itself. Two families run side by side:
 * product-lot registrations (PRODUTOLOTEREGISTRO, linked to items through the ...PRODLOTEREGISTRO
 * tables) and lot-group registrations (GRUPOLOTEREGISTRO, linked through the ...GRUPOLOTEREGISTRO
 * tables). The short overloads of SQLRegistrosGrupoLote and SQLRegistrosPedidoProduto read session
 * or configuration state and then delegate to overloads that take that choice as a parameter, so
 * the SQL text depends only on arguments.
 */
#include "produtolotedao.h"

#include "checkacess.h"
#include "config.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"

namespace produtolotedao {

// Pairs the SQL text with its named parameters; the keys in params must match the :NAME
// placeholders in sql, without the colon. Statements with no placeholders pass the default empty
// map.
TSqlComando Comando(const QString& sql, const QVariantMap& params = {})
{
    TSqlComando comando;
    comando.Sql = sql;
    comando.Params = params;
    return comando;
}

} // namespace produtolotedao

using produtolotedao::Comando;

// Runs the query at once on the default connection instead of returning a command. FIRST 1 stops
// at the first matching lot group, so the answer is true as soon as one lot group exists for the
// product's FK_GRUPOPROD; an unknown product or a group with no lot group gives no row and false.
bool TProdutoLoteDAO::GrupoDoProdutoTemGrupoLote(const QString& produto)
{
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 gl.PK_GRUPOLOTE FROM FATPRODUTO p "
                                         "INNER JOIN GRUPOLOTE gl ON gl.FK_GRUPOPROD = p.FK_GRUPOPROD "
                                         "WHERE p.PK_PRODUTO = :PRODUTO"),
                          {{QStringLiteral("PRODUTO"), produto}})
                .isEmpty();
}

// The LEFT JOIN keeps a lot whose product is missing from FATPRODUTO, with a null Descrição. The
// quoted aliases are the captions shown to the user.
TSqlComando TProdutoLoteDAO::SQLListaLotes()
{
    return Comando(QStringLiteral("SELECT PL.PK_PRODUTOLOTE AS Codigo, PL.FK_PRODUTO AS \"cod Produto\", "
                                  "P.DESCRICAO AS \"Descrição\" FROM PRODUTOLOTE PL "
                                  "LEFT JOIN FATPRODUTO P ON P.PK_PRODUTO = PL.FK_PRODUTO "
                                  "ORDER BY PL.PK_PRODUTOLOTE"));
}

// Each registration row carries its link key, so the caller can reach the link itself. The joins
// through ITEMPEDIDONOTA and PEDIDONOTA make the three arguments agree: an item of another header,
// or a header of another client, gives no rows.
TSqlComando TProdutoLoteDAO::SQLRegistrosItemNota(qint64 itemNota, qint64 cliFor, qint64 pedidoNota)
{
    return Comando(QStringLiteral("SELECT PLR.*, IPLR.PK_ITEMNOTAPRODLOTEREGISTRO FROM PRODUTOLOTEREGISTRO PLR "
                                  "INNER JOIN ITEMNOTAPRODLOTEREGISTRO IPLR "
                                  "ON IPLR.FK_PRODUTOLOTEREGISTRO = PLR.PK_PRODUTOLOTEREGISTRO "
                                  "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = IPLR.FK_ITEMNOTA "
                                  "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                                  "WHERE IPLR.FK_ITEMNOTA = :ITEM AND PN.FK_CLIFOR = :CLIFOR "
                                  "AND PN.PK_PEDIDONOTA = :PEDIDONOTA"),
                   {{QStringLiteral("ITEM"), itemNota}, {QStringLiteral("CLIFOR"), cliFor},
                    {QStringLiteral("PEDIDONOTA"), pedidoNota}});
}

// Same shape as SQLRegistrosItemNota, but through the order-item link table and its FK_ITEMPEDIDO
// column.
TSqlComando TProdutoLoteDAO::SQLRegistrosItemPedido(qint64 itemPedido, qint64 cliFor, qint64 pedidoNota)
{
    return Comando(QStringLiteral("SELECT PLR.*, IPLR.PK_ITEMPEDIDOPRODLOTEREGISTRO FROM PRODUTOLOTEREGISTRO PLR "
                                  "INNER JOIN ITEMPEDIDOPRODLOTEREGISTRO IPLR "
                                  "ON IPLR.FK_PRODUTOLOTEREGISTRO = PLR.PK_PRODUTOLOTEREGISTRO "
                                  "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = IPLR.FK_ITEMPEDIDO "
                                  "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                                  "WHERE IPLR.FK_ITEMPEDIDO = :ITEM AND PN.FK_CLIFOR = :CLIFOR "
                                  "AND PN.PK_PEDIDONOTA = :PEDIDONOTA"),
                   {{QStringLiteral("ITEM"), itemPedido}, {QStringLiteral("CLIFOR"), cliFor},
                    {QStringLiteral("PEDIDONOTA"), pedidoNota}});
}

// Lot-group counterpart of SQLRegistrosItemNota; it has no status filter, so linked registrations
// of any status are returned.
TSqlComando TProdutoLoteDAO::SQLGrupoRegistrosItemNota(qint64 itemNota, qint64 cliFor, qint64 pedidoNota)
{
    return Comando(QStringLiteral("SELECT GLR.*, IGLR.PK_ITEMNOTAGRUPOLOTEREGISTRO FROM GRUPOLOTEREGISTRO GLR "
                                  "INNER JOIN ITEMNOTAGRUPOLOTEREGISTRO IGLR "
                                  "ON IGLR.FK_GRUPOLOTEREGISTRO = GLR.PK_GRUPOLOTEREGISTRO "
                                  "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = IGLR.FK_ITEMNOTA "
                                  "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                                  "WHERE IGLR.FK_ITEMNOTA = :ITEM AND PN.FK_CLIFOR = :CLIFOR "
                                  "AND PN.PK_PEDIDONOTA = :PEDIDONOTA"),
                   {{QStringLiteral("ITEM"), itemNota}, {QStringLiteral("CLIFOR"), cliFor},
                    {QStringLiteral("PEDIDONOTA"), pedidoNota}});
}

// Unlike the note variant it also requires FK_PRODUTOLOTEREGISTROSTATUS = 2 on the group
// registration, so linked registrations of any other status are left out.
TSqlComando TProdutoLoteDAO::SQLGrupoRegistrosItemPedido(qint64 itemPedido, qint64 cliFor, qint64 pedidoNota)
{
    return Comando(QStringLiteral("SELECT GLR.*, IGLR.PK_ITEMPEDIDOGRUPOLOTEREGISTRO FROM GRUPOLOTEREGISTRO GLR "
                                  "INNER JOIN ITEMPEDIDOGRUPOLOTEREGISTRO IGLR "
                                  "ON IGLR.FK_GRUPOLOTEREGISTRO = GLR.PK_GRUPOLOTEREGISTRO "
                                  "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = IGLR.FK_ITEMPEDIDO "
                                  "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                                  "WHERE IGLR.FK_ITEMPEDIDO = :ITEM AND PN.FK_CLIFOR = :CLIFOR "
                                  "AND PN.PK_PEDIDONOTA = :PEDIDONOTA AND GLR.FK_PRODUTOLOTEREGISTROSTATUS = 2"),
                   {{QStringLiteral("ITEM"), itemPedido}, {QStringLiteral("CLIFOR"), cliFor},
                    {QStringLiteral("PEDIDONOTA"), pedidoNota}});
}

// Resolves the seller restriction from the session: it is on only when the session's company is
// present, active and not empty and its ExibirRegistroVendedor preference is true. The cooperator
// id is fetched only then; otherwise 0 is passed, and the other overload does not bind it when not
// restricting.
TSqlComando TProdutoLoteDAO::SQLRegistrosGrupoLote(qint64 grupoProd, int status)
{
    bool restringe = false;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (empresa && empresa->Active() && !empresa->IsEmpty())
        restringe = empresa->GetPrefComercial()->GetFieldAsBoolean(TPrefComercial::ExibirRegistroVendedor);
    return SQLRegistrosGrupoLote(grupoProd, status, restringe, restringe ? CheckAcess()->IdCooperador() : 0);
}

// Assembles the statement in pieces, so the order of appends matters: the optional join must
// precede WHERE, the optional condition must follow the fixed one and precede ORDER BY. Each piece
// ends with a blank so the next one does not run into it.
TSqlComando TProdutoLoteDAO::SQLRegistrosGrupoLote(qint64 grupoProd, int status, bool restringeVendedor,
                                                   qint64 cooperador)
{
    QString sql = QStringLiteral("SELECT GL.*, GLR.REGISTRO, GLR.DESCRICAO, GLR.PK_GRUPOLOTEREGISTRO, GLR.DATAGARANTIA "
                                 "FROM GRUPOLOTE GL "
                                 "INNER JOIN GRUPOLOTEREGISTRO GLR ON GLR.FK_GRUPOLOTE = GL.PK_GRUPOLOTE ");
    // GRUPO and STATUS are always bound; COOPERADOR is added only with the restriction, keeping
    // the map in step with the placeholders actually in the text.
    QVariantMap params{{QStringLiteral("GRUPO"), grupoProd}, {QStringLiteral("STATUS"), status}};
    // The join supplies alias V, which only the restriction below uses; being a LEFT JOIN, a
    // registration without a seller can still pass through the cell branch of the OR.
    if (restringeVendedor)
        sql += QStringLiteral("LEFT JOIN ALLCLIFOR V ON V.PK_CLIFOR = GLR.FK_VENDEDOR ");
    sql += QStringLiteral("WHERE GL.FK_GRUPOPROD = :GRUPO AND GLR.FK_PRODUTOLOTEREGISTROSTATUS = :STATUS ");
    // A row passes if its seller's cooperator is the given one or if the lot group's cell is one
    // of that cooperator's cells. Example: cooperator 12 also sees a registration sold by someone
    // else when its group's FK_CELULA appears in a WFCELULACOOPERADOR row with FK_COOPERADOR 12.
    // The placeholder occurs twice but is bound by one map entry.
    if (restringeVendedor) {
        sql += QStringLiteral("AND (V.FK_COOPERADORVENDEDOR = :COOPERADOR OR GL.FK_CELULA IN "
                              "(SELECT CC.FK_CELULA FROM WFCELULACOOPERADOR CC WHERE CC.FK_COOPERADOR = :COOPERADOR)) ");
        params.insert(QStringLiteral("COOPERADOR"), cooperador);
    }
    // Sorting by registration, then by the group's entry date, keeps the same number from
    // different groups together.
    sql += QStringLiteral("ORDER BY GLR.REGISTRO, GL.DATAENTRADA");
    return Comando(sql, params);
}

// Inner join: a lot with no registration of the status yields no row, and one with several yields
// a row per registration, each repeating the PL.* columns.
TSqlComando TProdutoLoteDAO::SQLRegistrosProdutoLote(const QString& produto, int status)
{
    return Comando(QStringLiteral("SELECT PL.*, PLR.REGISTRO, PLR.DESCRICAO, PLR.PK_PRODUTOLOTEREGISTRO "
                                  "FROM PRODUTOLOTE PL "
                                  "INNER JOIN PRODUTOLOTEREGISTRO PLR ON PLR.FK_PRODUTOLOTE = PL.PK_PRODUTOLOTE "
                                  "WHERE PL.FK_PRODUTO = :PRODUTO AND PLR.FK_PRODUTOLOTEREGISTROSTATUS = :STATUS"),
                   {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("STATUS"), status}});
}

// Goes from the registration to its lot to filter by product, and from the link through
// CONTRATOITEM to CONTRATO to filter by client; a contract item of another client's contract gives
// no rows.
TSqlComando TProdutoLoteDAO::SQLRegistrosContratoItem(const QString& produto, qint64 cliFor, qint64 contratoItem)
{
    return Comando(QStringLiteral("SELECT PLR.*, CPLR.PK_CONTRATOITEMPRODLTREGISTRO FROM PRODUTOLOTEREGISTRO PLR "
                                  "INNER JOIN PRODUTOLOTE PL ON PL.PK_PRODUTOLOTE = PLR.FK_PRODUTOLOTE "
                                  "INNER JOIN CONTRATOITEMPRODLTREGISTRO CPLR "
                                  "ON CPLR.FK_PRODUTOLOTEREGISTRO = PLR.PK_PRODUTOLOTEREGISTRO "
                                  "INNER JOIN CONTRATOITEM CI ON CI.PK_CONTRATOITEM = CPLR.FK_CONTRATOITEM "
                                  "INNER JOIN CONTRATO C ON C.PK_CONTRATO = CI.FK_CONTRATO "
                                  "WHERE PL.FK_PRODUTO = :PRODUTO AND C.FK_CLIFOR = :CLIFOR "
                                  "AND CPLR.FK_CONTRATOITEM = :CONTRATOITEM"),
                   {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("CLIFOR"), cliFor},
                    {QStringLiteral("CONTRATOITEM"), contratoItem}});
}

// UPPER is applied only to the stored column, so registro must already be upper case to match:
// 'AB12' finds a stored 'ab12', while 'ab12' finds nothing. The product condition makes a lot of
// another product return nothing.
TSqlComando TProdutoLoteDAO::SQLRegistroProduto(const QString& produto, qint64 produtoLote, const QString& registro)
{
    return Comando(QStringLiteral("SELECT PLR.* FROM PRODUTOLOTEREGISTRO PLR "
                                  "INNER JOIN PRODUTOLOTE PL ON PL.PK_PRODUTOLOTE = PLR.FK_PRODUTOLOTE "
                                  "WHERE PL.FK_PRODUTO = :PRODUTO AND PLR.FK_PRODUTOLOTE = :LOTE "
                                  "AND UPPER(PLR.REGISTRO) = :REGISTRO"),
                   {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("LOTE"), produtoLote},
                    {QStringLiteral("REGISTRO"), registro}});
}

// The ENTREGA = '1' test sits in the ON clause, so a client without a delivery address still
// returns its SITUACAO, with every COALESCE giving '' and LOCALENTREGA reduced to two blanks; a
// client with several delivery addresses returns one row per address, and an unknown client
// returns none.
TSqlComando TProdutoLoteDAO::SQLLocalEntregaCliFor(const QString& cliFor)
{
    return Comando(QStringLiteral("SELECT C.SITUACAO, "
                                  "COALESCE(E.ENDERECO, '') || ' ' || COALESCE(E.COMPLEMENTO, '') || ' ' || "
                                  "COALESCE(E.BAIRRO, '') AS LOCALENTREGA FROM ALLCLIFOR C "
                                  "LEFT JOIN ALLENDCLIFOR E ON E.FK_CLIFOR = C.PK_CLIFOR AND E.ENTREGA = '1' "
                                  "WHERE C.PK_CLIFOR = :CLIFOR"),
                   {{QStringLiteral("CLIFOR"), cliFor}});
}

// An aggregate with no GROUP BY returns one row even when nothing qualifies, with a null value;
// only orders that also have a PEDIDOSAIDA row are counted.
TSqlComando TProdutoLoteDAO::SQLUltimoPedidoChamado(qint64 chamado)
{
    return Comando(QStringLiteral("SELECT MAX(PN.NUMERO) AS FK_DESTINOPEDIDONOTA FROM CHAMADOTECPEDIDONOTALINK L "
                                  "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = L.FK_DESTINOPEDIDONOTA "
                                  "INNER JOIN PEDIDOSAIDA PS ON PS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                  "WHERE L.FK_ORIGEM = :CHAMADO AND PS.FK_PEDIDOSAIDASTATUS <> 7"),
                   {{QStringLiteral("CHAMADO"), chamado}});
}

// All joins are inner, so a registration never linked to an order item returns nothing, and one
// linked to several order items returns a row for each, with that item's header number and
// product.
TSqlComando TProdutoLoteDAO::SQLPedidoRegistroGrupoLote(qint64 grupoLoteRegistro)
{
    return Comando(QStringLiteral("SELECT GLR.REGISTRO, FP.DESCRICAO, IPN.FK_PEDIDONOTA, PN.NUMERO, FP.PK_PRODUTO, "
                                  "GLR.DATAGARANTIA FROM GRUPOLOTEREGISTRO GLR "
                                  "INNER JOIN ITEMPEDIDOGRUPOLOTEREGISTRO IPG "
                                  "ON IPG.FK_GRUPOLOTEREGISTRO = GLR.PK_GRUPOLOTEREGISTRO "
                                  "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.PK_ITEMPEDIDONOTA = IPG.FK_ITEMPEDIDO "
                                  "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA "
                                  "INNER JOIN FATPRODUTO FP ON FP.PK_PRODUTO = IPN.FK_PRODUTO "
                                  "WHERE GLR.PK_GRUPOLOTEREGISTRO = :REGISTRO"),
                   {{QStringLiteral("REGISTRO"), grupoLoteRegistro}});
}

// Excluding chave keeps the registration being edited from matching itself when saved unchanged;
// any row returned means another product-lot registration already uses the number. The match is
// exact, with no UPPER, unlike SQLRegistroProduto.
TSqlComando TProdutoLoteDAO::SQLRegistroDuplicado(const QString& registro, qint64 chave)
{
    return Comando(QStringLiteral("SELECT * FROM PRODUTOLOTEREGISTRO WHERE REGISTRO = :REGISTRO "
                                  "AND PK_PRODUTOLOTEREGISTRO <> :CHAVE"),
                   {{QStringLiteral("REGISTRO"), registro}, {QStringLiteral("CHAVE"), chave}});
}

// Any trimmed RegistroPorGrupo value other than '0', an empty one included, selects the lot-group
// tables. Example: ' 0 ' trims to '0' and selects product lots; '1' or '' selects groups.
TSqlComando TProdutoLoteDAO::SQLRegistrosPedidoProduto(const QString& produto, qint64 cliFor, qint64 pedidoNota)
{
    const bool porGrupo =
        GetConfigGeral()->GetValue(QStringLiteral("RegistroPorGrupo")).toString().trimmed() != QLatin1String("0");
    return SQLRegistrosPedidoProduto(produto, cliFor, pedidoNota, porGrupo);
}

TSqlComando TProdutoLoteDAO::SQLRegistrosPedidoProduto(const QString& produto, qint64 cliFor, qint64 pedidoNota,
                                                       bool porGrupo)
{
    // Both branches use the same three placeholder names, so one map serves either statement.
    const QVariantMap params{{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("CLIFOR"), cliFor},
                             {QStringLiteral("PEDIDONOTA"), pedidoNota}};
    // Product-lot path: the product is matched on the lot, PL.FK_PRODUTO.
    if (!porGrupo)
        return Comando(QStringLiteral("SELECT PLR.REGISTRO FROM PRODUTOLOTEREGISTRO PLR "
                                      "INNER JOIN PRODUTOLOTE PL ON PL.PK_PRODUTOLOTE = PLR.FK_PRODUTOLOTE "
                                      "INNER JOIN ITEMPEDIDOPRODLOTEREGISTRO IPLR "
                                      "ON IPLR.FK_PRODUTOLOTEREGISTRO = PLR.PK_PRODUTOLOTEREGISTRO "
                                      "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = IPLR.FK_ITEMPEDIDO "
                                      "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                                      "WHERE PL.FK_PRODUTO = :PRODUTO AND PN.FK_CLIFOR = :CLIFOR "
                                      "AND PN.PK_PEDIDONOTA = :PEDIDONOTA ORDER BY PLR.REGISTRO"),
                       params);
    // Lot-group path: group registrations have no product lot, so the product is matched on the
    // order item, I.FK_PRODUTO, instead.
    return Comando(QStringLiteral("SELECT GLR.REGISTRO FROM GRUPOLOTEREGISTRO GLR "
                                  "INNER JOIN ITEMPEDIDOGRUPOLOTEREGISTRO IGLR "
                                  "ON IGLR.FK_GRUPOLOTEREGISTRO = GLR.PK_GRUPOLOTEREGISTRO "
                                  "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = IGLR.FK_ITEMPEDIDO "
                                  "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                                  "WHERE I.FK_PRODUTO = :PRODUTO AND PN.FK_CLIFOR = :CLIFOR "
                                  "AND PN.PK_PEDIDONOTA = :PEDIDONOTA ORDER BY GLR.REGISTRO"),
                   params);
}

// An empty result means the product group has no lot group, the same test
// GrupoDoProdutoTemGrupoLote makes starting from a product.
TSqlComando TProdutoLoteDAO::SQLGruposLoteGrupoProd(qint64 grupoProd)
{
    return Comando(QStringLiteral("SELECT PK_GRUPOLOTE FROM GRUPOLOTE WHERE FK_GRUPOPROD = :GRUPO"),
                   {{QStringLiteral("GRUPO"), grupoProd}});
}

// Finds the link row between an order item and a group registration; no row means they are not
// linked, a key lets the caller reach the existing link.
TSqlComando TProdutoLoteDAO::SQLItemPedidoGrupoRegistro(qint64 itemPedido, qint64 grupoLoteRegistro)
{
    return Comando(QStringLiteral("SELECT PK_ITEMPEDIDOGRUPOLOTEREGISTRO FROM ITEMPEDIDOGRUPOLOTEREGISTRO "
                                  "WHERE FK_ITEMPEDIDO = :ITEM AND FK_GRUPOLOTEREGISTRO = :REGISTRO"),
                   {{QStringLiteral("ITEM"), itemPedido}, {QStringLiteral("REGISTRO"), grupoLoteRegistro}});
}

// Note-item counterpart of SQLItemPedidoGrupoRegistro, over ITEMNOTAGRUPOLOTEREGISTRO.
TSqlComando TProdutoLoteDAO::SQLItemNotaGrupoRegistro(qint64 itemNota, qint64 grupoLoteRegistro)
{
    return Comando(QStringLiteral("SELECT PK_ITEMNOTAGRUPOLOTEREGISTRO FROM ITEMNOTAGRUPOLOTEREGISTRO "
                                  "WHERE FK_ITEMNOTA = :ITEM AND FK_GRUPOLOTEREGISTRO = :REGISTRO"),
                   {{QStringLiteral("ITEM"), itemNota}, {QStringLiteral("REGISTRO"), grupoLoteRegistro}});
}

// Returns the single VALIDAGARANTIA column of the service-order type, or no row for an unknown
// key.
TSqlComando TProdutoLoteDAO::SQLValidaGarantiaTipoOs(qint64 tipoOs)
{
    return Comando(QStringLiteral("SELECT VALIDAGARANTIA FROM TIPOSOS WHERE PK_TIPOSOS = :TIPOOS"),
                   {{QStringLiteral("TIPOOS"), tipoOs}});
}
