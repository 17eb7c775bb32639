/*
 * Builds the SQL commands, with their named parameters, for Barueri's NFS-e export; none of these
 * functions runs anything itself. They cover the notes of a period and their state, the full data
 * of the chosen notes, each note's items, taxes, installments and messages, the look-up of an RPS
 * already sent, and the remittance counter. The company comes from the session, except in the
 * counter functions, which take it as an argument. The counter is read with SqlContadorRemessa and
 * then written with SqlGravaContadorRemessa, where existe says whether the read found a row. WITH
 * LOCK holds only for the transaction that runs the read.
 */
#include "notaeletronicabarueridao.h"

#include "empresa.h"
#include "runtimesession.h"
#include "session.h"

#include <QStringList>

namespace {

// The session company's key as an int, bound as EMPRESA in the queries that filter by company.
int BrEmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

// Shared by every query keyed by one note; it binds the note's key as NOTA.
TSqlComando BrPorNota(const QString& sql, int pedidoNota)
{
    TSqlComando c;
    c.Sql = sql;
    c.Params.insert(QStringLiteral("NOTA"), pedidoNota);
    return c;
}

} // namespace

// Lists the period's notes in the two situations 2 and 4 of notasaida for the company and series.
// Through the LEFT JOIN, a note with a NotaEletronica row reads "Nota já Enviada." and one without
// reads "Liberada para o Envio.". BETWEEN includes both dates.
TSqlComando TNotaEletronicaBarueriDAO::SqlNotasPeriodo(const QString& serie, const QDate& de, const QDate& ate)
{
    TSqlComando c;
    c.Sql = QStringLiteral(
        "SELECT pn.pk_pedidoNota, pn.numero, n.dataemissao, cli.nome, "
        "CASE WHEN ne.pk_notaeletronica IS NOT NULL THEN CAST(:ENVIADA AS VARCHAR(30)) "
        "ELSE CAST(:LIBERADA AS VARCHAR(30)) END AS Situacao "
        "FROM PedidoNota pn "
        "JOIN Nota n ON n.pk_pedidonota = pn.pk_pedidonota "
        "JOIN notasaida ns ON ns.pk_pedidonota = pn.pk_pedidonota "
        "JOIN allclifor cli ON pn.fk_clifor = cli.pk_clifor "
        "LEFT JOIN notaeletronica ne ON ne.fk_pedidonota = pn.pk_pedidonota "
        "WHERE ns.fk_notasaidastatus IN (2, 4) AND pn.Fk_Empresa = :EMPRESA "
        "AND n.dataemissao BETWEEN :DE AND :ATE AND n.fk_serieNota = :SERIE");
    // The situation texts are bound as parameters and cast to VARCHAR(30) in the SELECT; both
    // texts fit that width.
    c.Params.insert(QStringLiteral("ENVIADA"), QStringLiteral("Nota já Enviada."));
    c.Params.insert(QStringLiteral("LIBERADA"), QStringLiteral("Liberada para o Envio."));
    c.Params.insert(QStringLiteral("EMPRESA"), BrEmpresaSessao());
    c.Params.insert(QStringLiteral("DE"), de);
    c.Params.insert(QStringLiteral("ATE"), ate);
    c.Params.insert(QStringLiteral("SERIE"), serie);
    return c;
}

// Only integer keys are written into the IN list. An empty list becomes "-1", which keeps the SQL
// well-formed.
TSqlComando TNotaEletronicaBarueriDAO::SqlNotasArquivo(const QList<int>& notas)
{
    QStringList chaves;
    for (int pk : notas)
        chaves << QString::number(pk);
    if (chaves.isEmpty())
        chaves << QStringLiteral("-1");
    TSqlComando c;
    // Inner joins keep only notes whose client has a billing address (faturamento '1'), whose
    // operation is a service and whose delivery address has a country. Rows come ordered by
    // series, then number.
    c.Sql = QStringLiteral(
        "SELECT pn.pk_pedidoNota, endCli.ccm, n.fk_serienota, pn.numero, n.dataemissao, n.horaemissao, "
        "endServ.endereco AS EndServ, endServ.numero AS EndServNum, endServ.complemento AS EndServComp, "
        "endServ.bairro AS EndServBairro, cidServ.municipio AS CidServico, cidServ.fk_uf AS UFServico, "
        "endServ.cep AS EndServCep, cli.tipopessoa, cli.cpf, cli.nome, endCli.endereco AS EndCli, "
        "endCli.numero AS EndCliNum, endCli.complemento AS EndCliComp, endCli.bairro AS EndCliBairro, "
        "cidCli.municipio AS CidCli, cidCli.CODIBGE, endCli.fk_uf AS EndCliUF, endCli.cep AS EndCliCep, "
        "cli.email, pn.motivocancelamento, endServ.fk_municipio AS CidCodServ, ns.fk_notasaidastatus, "
        "pais.CodAlternativo "
        "FROM PedidoNota pn "
        "JOIN Nota n ON n.pk_pedidonota = pn.pk_pedidonota "
        "JOIN notasaida ns ON ns.pk_pedidonota = pn.pk_pedidonota "
        "JOIN allclifor cli ON pn.fk_clifor = cli.pk_clifor "
        "JOIN allendclifor endCli ON cli.pk_clifor = endCli.fk_clifor AND endCli.faturamento = '1' "
        "JOIN allendclifor endServ ON ns.fk_endentrega = endServ.pk_endclifor "
        "JOIN allmunicipio cidCli ON cidCli.pk_municipio = endCli.fk_municipio "
        "JOIN allmunicipio cidServ ON cidServ.pk_municipio = endServ.fk_municipio "
        "JOIN FatOperNota oper ON pn.fk_operNota = oper.pk_OperNota AND oper.Servico = '1' "
        "JOIN AllPais pais ON endServ.fk_Pais = pais.pk_Pais "
        "WHERE ns.fk_notasaidastatus IN (2, 4) AND pn.pk_pedidoNota IN (%1) ORDER BY n.fk_serienota, pn.numero")
                .arg(chaves.join(QLatin1Char(',')));
    return c;
}

TSqlComando TNotaEletronicaBarueriDAO::SqlNotaEnviada(int pedidoNota)
{
    // Any row returned means the note already has a NotaEletronica record.
    return BrPorNota(QStringLiteral("SELECT fk_PedidoNota FROM NotaEletronica WHERE fk_PedidoNota = :NOTA"), pedidoNota);
}

TSqlComando TNotaEletronicaBarueriDAO::SqlCodigosServico(int pedidoNota)
{
    // DISTINCT yields each service code once, however many items share it.
    return BrPorNota(QStringLiteral("SELECT DISTINCT c.fk_codigoservico FROM ItemPedidoNota i "
                                  "JOIN fatProduto c ON i.fk_produto = c.pk_produto WHERE i.fk_pedidonota = :NOTA"),
                   pedidoNota);
}

TSqlComando TNotaEletronicaBarueriDAO::SqlItens(int pedidoNota)
{
    // Ordered by item number, with the item key breaking ties, so items come out in the same order
    // on every run.
    return BrPorNota(QStringLiteral("SELECT i.quantidade, i.vlrunitario, i.ALIQISS, p.vlrissretido, i.descricao, "
                                  "i.valorcontabil FROM ItemPedidoNota i "
                                  "JOIN pedidonotaimposto p ON i.fk_pedidonotaimposto = p.pk_pedidonotaimposto "
                                  "WHERE i.fk_pedidonota = :NOTA ORDER BY i.numeroitem, i.pk_itempedidonota"),
                   pedidoNota);
}

TSqlComando TNotaEletronicaBarueriDAO::SqlRetencoes(int pedidoNota)
{
    // Returns the IR, COFINS, PIS and CSLL amounts stored for the note.
    return BrPorNota(QStringLiteral("SELECT pn.pk_pedidonota, i.vlrir, i.vlrcofins, i.vlrpis, i.vlrcsll "
                                  "FROM PedidoNotaImposto i "
                                  "JOIN pedidonota pn ON i.pk_pedidonotaimposto = pn.fk_pedidonotaimposto "
                                  "WHERE pn.pk_pedidonota = :NOTA"),
                   pedidoNota);
}

TSqlComando TNotaEletronicaBarueriDAO::SqlFatura(int pedidoNota)
{
    // Installments come ordered by due date, with the receivable's key breaking ties.
    return BrPorNota(QStringLiteral("SELECT p.numero, r.valorparcela, pg.descricao FROM finCRec r "
                                  "JOIN pedidonota p ON r.fk_origemDocId = p.pk_pedidonota AND r.fk_origemDoc = 215 "
                                  "JOIN fatcondpagto pg ON p.fk_condpagto = pg.pk_condpagto "
                                  "WHERE p.pk_pedidonota = :NOTA ORDER BY r.dtvencimento, r.pk_crec"),
                   pedidoNota);
}

TSqlComando TNotaEletronicaBarueriDAO::SqlMensagens(int pedidoNota)
{
    // Only messages with Obs = '0', in their stored order.
    return BrPorNota(QStringLiteral("SELECT mensagem FROM PEDIDONOTAMENSAGEM WHERE Obs = '0' AND Fk_PedidoNota = :NOTA "
                                  "ORDER BY ordem, pk_pedidonotamensagem"),
                   pedidoNota);
}

TSqlComando TNotaEletronicaBarueriDAO::SqlPkNotaEletronica(qint64 rps, const QString& serie)
{
    TSqlComando c;
    // Ordered by key, so the lowest NotaEletronica key for that number comes first.
    c.Sql = QStringLiteral("SELECT e.PK_NOTAELETRONICA FROM NotaEletronica e "
                           "JOIN PedidoNota p ON e.fk_PedidoNota = p.Pk_PedidoNota "
                           "JOIN Nota n ON p.Pk_PedidoNota = n.Pk_PedidoNota "
                           "WHERE p.numero = :NUMERO AND p.Fk_Empresa = :EMPRESA AND n.fk_SerieNota = :SERIE "
                           "ORDER BY e.PK_NOTAELETRONICA");
    // The number is compared as text padded to six digits, e.g. RPS 42 becomes "000042". A number
    // longer than six digits is left as it is.
    c.Params.insert(QStringLiteral("NUMERO"), QString::number(rps).rightJustified(6, QLatin1Char('0')));
    c.Params.insert(QStringLiteral("EMPRESA"), BrEmpresaSessao());
    c.Params.insert(QStringLiteral("SERIE"), serie);
    return c;
}

TSqlComando TNotaEletronicaBarueriDAO::SqlContadorRemessa(int empresa)
{
    TSqlComando c;
    // The lock makes another transaction wait before it can read the same counter, until this one
    // ends.
    c.Sql = QStringLiteral("SELECT ULTIMA FROM NFSEBARUERIREMESSA WHERE FK_EMPRESA = :EMPRESA WITH LOCK");
    c.Params.insert(QStringLiteral("EMPRESA"), empresa);
    return c;
}

TSqlComando TNotaEletronicaBarueriDAO::SqlGravaContadorRemessa(int empresa, int ultima, bool existe)
{
    TSqlComando c;
    // existe picks UPDATE for a row that the read found and INSERT for a company without one.
    c.Sql = existe ? QStringLiteral("UPDATE NFSEBARUERIREMESSA SET ULTIMA = :ULTIMA WHERE FK_EMPRESA = :EMPRESA")
                   : QStringLiteral("INSERT INTO NFSEBARUERIREMESSA (FK_EMPRESA, ULTIMA) VALUES (:EMPRESA, :ULTIMA)");
    c.Params.insert(QStringLiteral("EMPRESA"), empresa);
    c.Params.insert(QStringLiteral("ULTIMA"), ultima);
    return c;
}
