/*
 * Builds the SQL statements of the sales rankings and client listings. Each public method picks
 * its select list and extra joins, gets the shared statement from Esqueleto, adds its optional
 * filters to a TRankingSql and ends it with Fecha, which appends the filters and then the
 * grouping. Filter values travel as named parameters next to the text, and period dates are always
 * bound as DATAINICIAL and DATAFINAL. Nothing here runs a statement; callers get a TSqlComando
 * back.
 */
#include "rankingdao.h"

#include "config.h"
#include "faturamentodao.h"
#include "kxexception.h"

namespace {

// How the representative is joined: not at all, through the source the configuration chooses, or
// always through the item's own representative.
enum class TRankingVendedor { Nenhum, Configurado, PorItem };

// One ranking statement under construction: the common joins and conditions,
// then the filters of the report, each with its value bound.
struct TRankingSql {
    TSqlComando Comando;
    QString Filtros;

    // Appends " AND <condicao> :<nome>" and binds the value; e.g. Inteiro("vend.pk_clifor =",
    // "VENDEDOR", 12) adds " AND vend.pk_clifor = :VENDEDOR" with 12 bound. Zero or a negative
    // value means "no filter" and adds nothing.
    void Inteiro(const char* condicao, const char* nome, int valor)
    {
        if (valor <= 0)
            return;
        Filtros += QStringLiteral(" AND %1 :%2").arg(QLatin1String(condicao), QLatin1String(nome));
        Comando.Params.insert(QLatin1String(nome), valor);
    }
    // Same as Inteiro for text; a value made only of blanks is left out, while a kept value is
    // bound as given, untrimmed.
    void Texto(const char* condicao, const char* nome, const QString& valor)
    {
        if (valor.trimmed().isEmpty())
            return;
        Filtros += QStringLiteral(" AND %1 :%2").arg(QLatin1String(condicao), QLatin1String(nome));
        Comando.Params.insert(QLatin1String(nome), valor);
    }
};

// A blank list is refused with an EKxError before any SQL is built; otherwise the list is turned
// into the text placed inside IN (...).
QString ListaEmpresas(const QString& empresas)
{
    if (empresas.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe ao menos uma empresa."));
    return TFaturamentoDAO::ListaInteiros(empresas);
}

// Both join choices use the alias ipnv and then join vend, so every vend filter and column works
// whichever table supplies the representative. The per-item table joins on ipn, which Esqueleto
// has already joined by then. With the per-item join, an item linked to several representatives
// yields one row per representative.
QString JuncaoVendedor(TRankingVendedor vendedor)
{
    if (vendedor == TRankingVendedor::Nenhum)
        return QString();
    // Only Configurado consults the ComissaoPorNotaFiscal setting; PorItem always takes the
    // per-item table.
    const bool porNota = vendedor == TRankingVendedor::Configurado &&
                         GetConfigGeral()->IsSet(QStringLiteral("ComissaoPorNotaFiscal"));
    return (porNota ? QStringLiteral(" INNER JOIN PedidoNotaVendedor ipnv ON (ipnv.fk_PedidoNota=pn.pk_pedidoNota)")
                    : QStringLiteral(" INNER JOIN ItemPedidoNotaVendedor ipnv ON "
                                     "(ipnv.fk_itemPedidoNota=ipn.pk_itemPedidoNota)")) +
           QStringLiteral(" INNER JOIN AllCliFor vend ON (vend.pk_cliFor=ipnv.fk_vendedor)");
}

// The city and state come from the note's commercial address, not from a client record.
const QString kJuncaoEndereco = QStringLiteral(
    " INNER JOIN AllEndCliFor endcli ON (endcli.pk_endCliFor=pn.fk_endComercial)"
    " INNER JOIN AllMunicipio munic ON (munic.pk_municipio=endcli.fk_municipio)");

// The select list, joins and common WHERE of a ranking; the caller adds its
// filters to the result and then the grouping.
TRankingSql Esqueleto(const QString& selecao, bool cliente, TRankingVendedor vendedor, const QString& juncoes,
                      const QString& empresas, const QString& linhas, const QDate& dataInicial, const QDate& dataFinal)
{
    // The join order matters: ipn comes before the representative join that may reference it, and
    // prod comes before the report's own joins, since kPersonagem reads prod.fk_filtro6.
    TRankingSql sql;
    QString& texto = sql.Comando.Sql;
    texto = QStringLiteral("SELECT ") + selecao +
            QStringLiteral(" FROM nota n INNER JOIN NotaSaida ns ON (ns.pk_pedidoNota=n.pk_pedidoNota)"
                           " INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota=ns.pk_pedidoNota)");
    // Needed whenever the selection, the grouping or the extra joins use cli (kRamo does); a
    // filter on pn.fk_clifor works without it.
    if (cliente)
        texto += QStringLiteral(" INNER JOIN AllCliFor cli ON (cli.pk_clifor=pn.fk_clifor)");
    texto += QStringLiteral(" INNER JOIN ItemPedidoNota ipn ON( ipn.fk_pedidoNota=pn.pk_pedidoNota)");
    texto += JuncaoVendedor(vendedor);
    texto += QStringLiteral(" INNER JOIN FatProduto prod ON (prod.pk_produto=ipn.fk_produto)"
                            " INNER JOIN FatOperNota  op ON (op.pk_opernota = pn.fk_opernota)");
    texto += juncoes;
    // Only notes in status 2 with a sale operation count, and the company list is inserted as
    // literal text, not as a parameter.
    texto += QStringLiteral(" WHERE n.DataEmissao BETWEEN :DATAINICIAL AND :DATAFINAL"
                            " AND ns.fk_notaSaidaStatus = 2 AND op.venda = 1 AND pn.fk_empresa IN (%1)")
                 .arg(ListaEmpresas(empresas));
    // The line filter reads prod.fk_filtro5; a blank list leaves it out.
    if (!linhas.trimmed().isEmpty())
        texto += QStringLiteral(" AND prod.fk_filtro5 IN (%1)").arg(TFaturamentoDAO::ListaInteiros(linhas));
    sql.Comando.Params.insert(QStringLiteral("DATAINICIAL"), dataInicial);
    sql.Comando.Params.insert(QStringLiteral("DATAFINAL"), dataFinal);
    return sql;
}

// Must be called after every Inteiro/Texto, since the filters are placed after the common WHERE
// and before GROUP BY. The grouping has to repeat every non-aggregated column of the selection,
// the Posicao cast included. An empty grouping adds no GROUP BY, which the DISTINCT listings use.
TSqlComando Fecha(TRankingSql& sql, const QString& agrupamento)
{
    sql.Comando.Sql += sql.Filtros;
    if (!agrupamento.isEmpty())
        sql.Comando.Sql += QStringLiteral(" GROUP BY ") + agrupamento;
    return sql.Comando;
}

// A blank four-character column the buffer later fills with "1º", "2º"... Statements without it
// still get cut to the positions asked for, but no numbers are written.
const QString kPosicao = QStringLiteral("cast(' ' as char(4)) Posicao");
// CodVend is the name the buffer orders and groups on, as in "CodVend,CPF".
const QString kColunasVendedor = QStringLiteral("vend.pk_clifor CodVend, vend.nome NomeVendedor");
// kPersonagem and kRamo both use the alias filtro, so one statement can carry only one of them.
const QString kPersonagem = QStringLiteral(" INNER JOIN AllFiltro filtro ON (filtro.pk_filtro = prod.fk_filtro6)");
const QString kRamo = QStringLiteral(" INNER JOIN AllFiltro filtro ON (filtro.pk_filtro = cli.fk_filtro1)");
// Kept as a constant because the same "code - description" expression must appear identically in
// the selection and in GROUP BY.
const QString kDescricaoRamo = QStringLiteral("filtro.codigo||' - '||filtro.descricao");
// Gives "street, number - district" under the name endereco.
const QString kEndereco =
    QStringLiteral("endcli.endereco ||', '||endcli.numero ||' - '|| endcli.bairro endereco");

} // namespace

TSqlComando TRankingDAO::SqlClienteRepresentante(const QString& empresas, const QString& linhas,
                                                 const QDate& dataInicial, const QDate& dataFinal, int vendedor)
{
    // CPF is selected and grouped so the buffer can merge the branches of one company by its tax
    // number; rows stay per client key.
    TRankingSql sql = Esqueleto(kPosicao + QStringLiteral(", ") + kColunasVendedor +
                                    QStringLiteral(", cli.pk_cliFor, cli.nome NomeCliente, cli.CPF, "
                                                   "sum(ipn.totalliquido) Valor"),
                                true, TRankingVendedor::Configurado, QString(), empresas, linhas, dataInicial,
                                dataFinal);
    // A vendedor of 0 or less ranks every representative.
    sql.Inteiro("vend.pk_clifor =", "VENDEDOR", vendedor);
    return Fecha(sql, QStringLiteral("CAST(' ' AS CHAR(4)), vend.pk_clifor, vend.nome, cli.pk_clifor, cli.nome, "
                                     "cli.cpf"));
}

TSqlComando TRankingDAO::SqlProdutoCliente(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                           const QDate& dataFinal, int vendedor, int cliente, const QString& produto)
{
    // This selection has no Posicao column, so rows keep no number; Quantidade and Valor are
    // summed per representative, client and product.
    TRankingSql sql = Esqueleto(kColunasVendedor + QStringLiteral(", cli.pk_clifor CodCli, cli.nome NomeCliente, "
                                                           "ipn.fk_produto, prod.descricao, "
                                                           "sum(ipn.quantidade) Quantidade, "
                                                           "sum(ipn.totalliquido) Valor"),
                                true, TRankingVendedor::Configurado, QString(), empresas, linhas, dataInicial,
                                dataFinal);
    sql.Inteiro("vend.pk_clifor =", "VENDEDOR", vendedor);
    // Filters on pn.fk_clifor, the note's client, which equals cli.pk_clifor through the join.
    sql.Inteiro("pn.fk_clifor =", "CLIENTE", cliente);
    sql.Texto("ipn.fk_produto =", "PRODUTO", produto);
    return Fecha(sql, QStringLiteral("vend.pk_clifor, vend.nome, cli.pk_clifor, cli.nome, ipn.fk_produto, "
                                     "prod.descricao"));
}

TSqlComando TRankingDAO::SqlPersonagemCliente(const QString& empresas, const QString& linhas,
                                              const QDate& dataInicial, const QDate& dataFinal, int vendedor,
                                              int cliente)
{
    // The character is the description of the product's fk_filtro6 entry, reached through
    // kPersonagem.
    TRankingSql sql = Esqueleto(kPosicao + QStringLiteral(", ") + kColunasVendedor +
                                    QStringLiteral(", cli.pk_clifor CodCli, cli.nome NomeCliente, filtro.descricao, "
                                                   "sum(ipn.quantidade) Quantidade, sum(ipn.totalliquido) Valor"),
                                true, TRankingVendedor::Configurado, kPersonagem, empresas, linhas, dataInicial,
                                dataFinal);
    sql.Inteiro("vend.pk_clifor =", "VENDEDOR", vendedor);
    sql.Inteiro("pn.fk_clifor =", "CLIENTE", cliente);
    return Fecha(sql, QStringLiteral("cast(' ' as char(4)), vend.pk_clifor, vend.nome, cli.pk_clifor, cli.nome, "
                                     "filtro.descricao"));
}

TSqlComando TRankingDAO::SqlRepresentantePersonagem(const QString& empresas, const QString& linhas,
                                                    const QDate& dataInicial, const QDate& dataFinal, int vendedor)
{
    // Without the cli join, one row is produced per representative and character.
    TRankingSql sql = Esqueleto(kPosicao + QStringLiteral(", ") + kColunasVendedor +
                                    QStringLiteral(", filtro.descricao, sum(ipn.quantidade) Quantidade, "
                                                   "sum(ipn.totalliquido) Valor"),
                                false, TRankingVendedor::Configurado, kPersonagem, empresas, linhas, dataInicial,
                                dataFinal);
    sql.Inteiro("vend.pk_clifor =", "VENDEDOR", vendedor);
    return Fecha(sql, QStringLiteral("cast(' ' as char(4)), vend.pk_clifor, vend.nome, filtro.descricao"));
}

TSqlComando TRankingDAO::SqlGeralPersonagem(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                            const QDate& dataFinal, int personagem)
{
    // With no representative join, each item is counted once, whatever representatives it has.
    TRankingSql sql = Esqueleto(kPosicao + QStringLiteral(", filtro.descricao, sum(ipn.totalliquido) Valor"), false,
                                TRankingVendedor::Nenhum, kPersonagem, empresas, linhas, dataInicial, dataFinal);
    sql.Inteiro("prod.fk_filtro6 =", "PERSONAGEM", personagem);
    return Fecha(sql, QStringLiteral("cast(' ' as char(4)), filtro.descricao"));
}

TSqlComando TRankingDAO::SqlGeralProduto(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                         const QDate& dataFinal, const QString& produto)
{
    // Neither cli nor a representative is joined, so rows are per product over all clients; there
    // is no Posicao column.
    TRankingSql sql = Esqueleto(QStringLiteral("ipn.fk_produto, prod.descricao, sum(ipn.quantidade) Quantidade, "
                                               "sum(ipn.totalliquido) Valor"),
                                false, TRankingVendedor::Nenhum, QString(), empresas, linhas, dataInicial, dataFinal);
    sql.Texto("ipn.fk_produto =", "PRODUTO", produto);
    return Fecha(sql, QStringLiteral("ipn.fk_produto, prod.descricao"));
}

TSqlComando TRankingDAO::SqlGeralRamoAtividade(const QString& empresas, const QString& linhas,
                                               const QDate& dataInicial, const QDate& dataFinal, int ramoAtividade)
{
    // The line of activity is the client's fk_filtro1 entry, so cli must be joined for kRamo.
    TRankingSql sql = Esqueleto(kPosicao + QStringLiteral(", ") + kDescricaoRamo +
                                    QStringLiteral(" descricao, sum(ipn.totalliquido) Valor"),
                                true, TRankingVendedor::Nenhum, kRamo, empresas, linhas, dataInicial, dataFinal);
    sql.Inteiro("cli.fk_filtro1 =", "RAMOATIVIDADE", ramoAtividade);
    return Fecha(sql, QStringLiteral("cast(' ' as char(4)), ") + kDescricaoRamo);
}

TSqlComando TRankingDAO::SqlRepresentanteRamoAtividade(const QString& empresas, const QString& linhas,
                                                       const QDate& dataInicial, const QDate& dataFinal, int vendedor,
                                                       int ramoAtividade)
{
    // The description is aliased descricao, the same name the character rankings use.
    TRankingSql sql = Esqueleto(kPosicao + QStringLiteral(", ") + kColunasVendedor + QStringLiteral(", ") + kDescricaoRamo +
                                    QStringLiteral(" descricao, sum(ipn.totalliquido) Valor"),
                                true, TRankingVendedor::Configurado, kRamo, empresas, linhas, dataInicial, dataFinal);
    sql.Inteiro("vend.pk_clifor =", "VENDEDOR", vendedor);
    sql.Inteiro("cli.fk_filtro1 =", "RAMOATIVIDADE", ramoAtividade);
    return Fecha(sql, QStringLiteral("cast(' ' as char(4)), vend.pk_clifor, vend.nome, ") + kDescricaoRamo);
}

TSqlComando TRankingDAO::SqlGeralCliente(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                         const QDate& dataFinal)
{
    // Rows are keyed by client name and CPF, not by client key, and no filter beyond the common
    // ones applies.
    TRankingSql sql = Esqueleto(kPosicao + QStringLiteral(", cli.nome NomeCliente, cli.CPF, "
                                                          "sum(ipn.totalliquido) Valor"),
                                true, TRankingVendedor::Nenhum, QString(), empresas, linhas, dataInicial, dataFinal);
    return Fecha(sql, QStringLiteral("cast(' ' as char(4)), cli.nome, cli.CPF"));
}

TSqlComando TRankingDAO::SqlRepresentanteCidade(const QString& empresas, const QString& linhas,
                                                const QDate& dataInicial, const QDate& dataFinal, int vendedor,
                                                const QString& uf, int municipio)
{
    // cli is not joined because the city comes from the note's address; the UF filter reads
    // munic.fk_uf, while the column shown is endcli.fk_uf.
    TRankingSql sql = Esqueleto(kPosicao + QStringLiteral(", ") + kColunasVendedor +
                                    QStringLiteral(", munic.municipio, endcli.fk_uf, sum(ipn.totalliquido) Valor"),
                                false, TRankingVendedor::Configurado, kJuncaoEndereco, empresas, linhas, dataInicial,
                                dataFinal);
    sql.Inteiro("vend.pk_clifor =", "VENDEDOR", vendedor);
    sql.Texto("munic.fk_uf =", "UF", uf);
    sql.Inteiro("endcli.fk_municipio =", "MUNICIPIO", municipio);
    return Fecha(sql, QStringLiteral("cast(' ' as char(4)), vend.pk_clifor, vend.nome, munic.municipio, "
                                     "endcli.fk_uf"));
}

TSqlComando TRankingDAO::SqlRepresentanteCidadeCliente(const QString& empresas, const QString& linhas,
                                                       const QDate& dataInicial, const QDate& dataFinal, int vendedor,
                                                       int cliente, const QString& uf, int municipio)
{
    // PorItem ignores ComissaoPorNotaFiscal, so the representative here is always the item's.
    // There is no Posicao column and no cli filter beyond pn.fk_clifor.
    TRankingSql sql = Esqueleto(kColunasVendedor + QStringLiteral(", endcli.fk_uf, munic.municipio, cli.nome nomeCliente, "
                                                           "sum(ipn.totalliquido) Valor"),
                                true, TRankingVendedor::PorItem, kJuncaoEndereco, empresas, linhas, dataInicial,
                                dataFinal);
    sql.Inteiro("vend.pk_clifor =", "VENDEDOR", vendedor);
    sql.Inteiro("pn.fk_clifor =", "CLIENTE", cliente);
    sql.Texto("munic.fk_uf =", "UF", uf);
    sql.Inteiro("endcli.fk_municipio =", "MUNICIPIO", municipio);
    return Fecha(sql, QStringLiteral("vend.pk_clifor, vend.nome, endcli.fk_uf, munic.municipio, cli.nome"));
}

TSqlComando TRankingDAO::SqlListagemClientes(const QString& empresas, const QString& linhas,
                                             const QDate& dataInicial, const QDate& dataFinal, int vendedor,
                                             const QString& uf, int municipio)
{
    // The client's first note among its notes of these companies in status 2,
    // 3 or 4, with no date limit: oldest emission first, then highest number.
    const QString ultimaNota = QStringLiteral(
        "(SELECT First 1 %1 FROM PedidoNota PN2 INNER JOIN NotaSaida NS2 on (PN2.pk_pedidonota = NS2.pk_pedidonota) "
        "INNER JOIN nota n2 on (ns2.pk_pedidonota = n2.pk_pedidonota) WHERE ns2.fk_notasaidastatus in (2, 3, 4) "
        "and pn2.fk_clifor = cli.pk_clifor and pn2.fk_empresa IN (%2) ORDER BY n2.dataemissao, pn2.numero desc)");
    // Computed once for the two subqueries; Esqueleto builds the list again for the main WHERE, so
    // a blank list is refused here first.
    const QString lista = ListaEmpresas(empresas);
    // PN.NUMERO in the DISTINCT list gives one row per client and note number in the period. The
    // subqueries require neither a sale operation nor a product line. The inner joins drop clients
    // with no default contact (padrao='1') or no line of activity.
    const QString selecao =
        QStringLiteral("DISTINCT ") + kColunasVendedor + QStringLiteral(", cli.pk_clifor CodCli, cli.nome nomeCliente, "
                                                                 "cli.CPF, PN.NUMERO, ") +
        kEndereco + QStringLiteral(", munic.municipio, endcli.fk_uf, endcli.CEP, contato.fone, ") + kDescricaoRamo +
        QStringLiteral(" RamoAtividade, ") +
        ultimaNota.arg(QStringLiteral("PN2.totalproduto - PN2.totaldescontoitem"), lista) +
        QStringLiteral(" UltCompra, ") + ultimaNota.arg(QStringLiteral("n2.dataemissao"), lista) +
        QStringLiteral(" dtEmissao");
    // The contact join must come before kRamo and the address joins only as plain text; none of
    // them depends on the others.
    TRankingSql sql = Esqueleto(
        selecao, true, TRankingVendedor::Configurado,
        QStringLiteral(" INNER JOIN AllContatoCliFor contato ON (contato.fk_clifor=pn.fk_clifor and "
                       "contato.padrao='1')") +
            kRamo + kJuncaoEndereco,
        empresas, linhas, dataInicial, dataFinal);
    sql.Inteiro("vend.pk_clifor =", "VENDEDOR", vendedor);
    sql.Texto("munic.fk_uf =", "UF", uf);
    sql.Inteiro("endcli.fk_municipio =", "MUNICIPIO", municipio);
    return Fecha(sql, QString());
}

TSqlComando TRankingDAO::SqlProdutoXCliente(const QString& empresas, const QDate& dataInicial,
                                            const QDate& dataFinal, const QString& produto, const QString& uf,
                                            int municipio)
{
    // The product lines are passed empty, so this listing is never limited by line, and no
    // representative is joined.
    TRankingSql sql = Esqueleto(
        QStringLiteral("DISTINCT cli.pk_clifor CodCli, cli.nome nomeCliente, cli.CPF, ") + kEndereco +
            QStringLiteral(", munic.municipio, endcli.fk_uf, endcli.CEP, contato.fone, prod.pk_produto, "
                           "prod.descricao"),
        true, TRankingVendedor::Nenhum,
        QStringLiteral(" INNER JOIN AllContatoCliFor contato ON (contato.fk_clifor=pn.fk_clifor and "
                       "contato.padrao='1')") +
            kJuncaoEndereco,
        empresas, QString(), dataInicial, dataFinal);
    sql.Texto("munic.fk_uf =", "UF", uf);
    sql.Inteiro("endcli.fk_municipio =", "MUNICIPIO", municipio);
    // A product given in blanks lists the clients of every product, one row per client and
    // product.
    sql.Texto("ipn.fk_produto =", "PRODUTO", produto);
    return Fecha(sql, QString());
}
