#include "nfsecubataodao.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "session.h"

#include <QVariant>

namespace {

TSqlComando CbPorNota(const QString& sql, int pedidoNota)
{
    TSqlComando c;
    c.Sql = sql;
    c.Params.insert(QStringLiteral("NOTA"), pedidoNota);
    return c;
}

} // namespace

TSqlComando TNFSeCubataoDAO::SqlNotas(const QString& serie, const QDate& de, const QDate& ate)
{
    TSqlComando c;
    c.Sql = QStringLiteral(
        "SELECT n.pk_pedidonota, pn.numero, n.numerorecibo, n.dataemissao, s.serie, c.cpf, c.nome, e.cep, "
        "COALESCE(e.endereco, '') || ', ' || COALESCE(e.numero, '') AS Ender, e.bairro, m.municipio, m.CodIbge, "
        "m.fk_uf, c.email, pn.totalservico, pn.totalgeral, pni.vlrcofins, pni.vlrpis, pni.vlrir, pni.vlrinss, "
        "pni.vlrcsll, c.tipopessoa, pni.VlrIss, pni.VLRISSRETIDO, "
        "CASE WHEN c.tipopessoa = 'F' THEN c.rg ELSE e.ie END AS rg, "
        "COALESCE(cf.RECEBEEMAILRESUMOFAT, '0') AS RecebeResumo "
        "FROM Nota n "
        "JOIN NotaSaida ns ON ns.pk_pedidonota = n.pk_pedidonota "
        "JOIN PedidoNota pn ON pn.pk_pedidonota = n.pk_pedidonota "
        "JOIN pedidonotaimposto pni ON pni.pk_pedidonotaimposto = pn.fk_pedidonotaimposto "
        "JOIN AllCliFor c ON c.pk_clifor = pn.fk_clifor "
        "JOIN allendclifor e ON pn.fk_endcomercial = e.pk_endclifor "
        "JOIN fatserienota s ON s.pk_serienota = n.fk_serienota "
        "JOIN allmunicipio m ON m.pk_municipio = e.fk_municipio "
        "LEFT JOIN allcliforconfig cf ON cf.pk_clifor = c.pk_clifor "
        "WHERE ns.fk_notasaidastatus = 2 AND pn.Fk_Empresa = :EMPRESA AND s.pk_serienota = :SERIE "
        "AND n.dataemissao BETWEEN :DE AND :ATE "
        "ORDER BY n.numerorecibo, pn.numero");
    c.Params.insert(QStringLiteral("EMPRESA"),
                    RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas));
    c.Params.insert(QStringLiteral("SERIE"), serie);
    c.Params.insert(QStringLiteral("DE"), de);
    c.Params.insert(QStringLiteral("ATE"), ate);
    return c;
}

TSqlComando TNFSeCubataoDAO::SqlItens(int pedidoNota)
{
    return CbPorNota(QStringLiteral("SELECT i.numeroitem, i.quantidade, i.fk_unidadefisica, i.vlrunitario, i.totalbruto, "
                                  "i.descricao, i.TotalLiquido, p.AliqTributos FROM ItemPedidoNota i "
                                  "JOIN FatProduto p ON i.Fk_Produto = p.Pk_Produto WHERE i.fk_pedidonota = :NOTA "
                                  "ORDER BY i.numeroitem, i.pk_itempedidonota"),
                   pedidoNota);
}

TSqlComando TNFSeCubataoDAO::SqlItensResumo(int pedidoNota)
{
    return CbPorNota(QStringLiteral("SELECT SUM(i.quantidade) AS quantidade, i.fk_unidadefisica, p.descricao, "
                                  "SUM(i.TotalLiquido) AS totalliquido, p.AliqTributos FROM ItemPedidoNota i "
                                  "JOIN FatProduto p ON i.Fk_Produto = p.Pk_Produto WHERE i.fk_pedidonota = :NOTA "
                                  "GROUP BY i.fk_unidadefisica, p.descricao, p.AliqTributos "
                                  "ORDER BY p.descricao, i.fk_unidadefisica, p.AliqTributos"),
                   pedidoNota);
}

TSqlComando TNFSeCubataoDAO::SqlTitulos(int pedidoNota)
{
    return CbPorNota(QStringLiteral("SELECT r.numdocto, r.dtvencimento, r.valorparcela FROM finCRec r "
                                  "WHERE r.fk_origemDoc = 215 AND r.fk_origemDocId = :NOTA "
                                  "ORDER BY r.dtvencimento, r.pk_crec"),
                   pedidoNota);
}

TSqlComando TNFSeCubataoDAO::SqlImpostosTitulos(int pedidoNota)
{
    return CbPorNota(QStringLiteral("SELECT i.descricao, SUM(ir.valor) AS Vlr FROM FinCRecImposto ir "
                                  "JOIN FinImposto i ON ir.fk_imposto = i.pk_imposto "
                                  "JOIN FinCRec r ON ir.fk_crec = r.pk_crec "
                                  "WHERE r.fk_origemdoc = 215 AND r.fk_origemdocid = :NOTA GROUP BY i.descricao"),
                   pedidoNota);
}

qint64 TNFSeCubataoDAO::GetIRAcumulado(int pedidoNota)
{
    const auto q = CbPorNota(QStringLiteral("SELECT SUM(i.vlrir) AS IR FROM impostorendaacum i "
                                          "JOIN notasaida n ON i.fk_pedidonota = n.pk_pedidonota "
                                          "WHERE i.fk_pedidonotaretida = :NOTA AND i.Status = 'R'"),
                           pedidoNota)
                       .CriaQuery();
    q->Open();
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("IR"))->AsCurrency();
}
