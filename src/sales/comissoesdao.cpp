/*
 * Builds the statements of the commission work. Percentage lookups run at once: GetPercSQL returns
 * the first row's PERCCOMISSAO. The Sql methods only return a TSqlComando (text plus named values)
 * for the caller to open, covering the note and item commission bases, payment lists, reports,
 * bonus rules and empty sets to append new lines to. Shared helpers give the session company, the
 * DATAINI/DATAFIM pair and the optional seller range. Optional filters are spliced into the text
 * through arg only as fixed fragments, and caller values enter only as named parameters.
 */
#include "comissoesdao.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "session.h"

#include <QStringList>
#include <QVariant>

namespace comissoesdao {

// The origin kind of the titles a note's billing creates.
constexpr int kOrigemNota = 215;

// Gives 0 when the session has no company, or its set is inactive or empty; statements then filter
// on company 0.
int EmpresaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return empresa && empresa->Active() && !empresa->IsEmpty() ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas) : 0;
}

// Both ends of a period, as the DATAINI and DATAFIM parameters most statements below share.
QVariantMap Periodo(const QDate& dataIni, const QDate& dataFim)
{
    return {{QStringLiteral("DATAINI"), dataIni}, {QStringLiteral("DATAFIM"), dataFim}};
}

// "AND <coluna> BETWEEN :VENDEDORINI AND :VENDEDORFIM" when a first salesman is given.
QString FaixaVendedor(const QString& coluna, qint64 vendedorIni, qint64 vendedorFim, QVariantMap& params)
{
    // A first seller of 0 means no range at all, whatever vendedorFim holds, and params stays
    // untouched. Example: 5 and 9 on column IV.FK_VENDEDOR give " AND IV.FK_VENDEDOR BETWEEN
    // :VENDEDORINI AND :VENDEDORFIM", with the two values added as parameters.
    if (vendedorIni == 0)
        return QString();
    params.insert(QStringLiteral("VENDEDORINI"), vendedorIni);
    params.insert(QStringLiteral("VENDEDORFIM"), vendedorFim);
    return QStringLiteral(" AND %1 BETWEEN :VENDEDORINI AND :VENDEDORFIM").arg(coluna);
}

// The columns both commission reports and the payment lists show of a line.
const QString kColunasComissao = QStringLiteral(
    "COM.PK_COMISSAO, COM.FK_PRODUTO, COM.DATACOBRANCA, COM.VALORCOBRANCA, COM.VALORBASECOMISSAO, "
    "COM.PERCCOMISSAO, COM.VALORCOMISSAO, COM.FK_VENDEDOR, COM.DATAGERACAO, COM.HORAGERACAO, "
    "COM.DATAVENCIMENTO, COM.PARCELA, COM.OBSERVACAO, COM.FK_EMPRESA");

} // namespace comissoesdao

// Reads only the first row; no row, or a null PERCCOMISSAO, gives a default-constructed
// TKxDecimal. The query lives only for this call.
TKxDecimal TComissoesDAO::GetPercSQL(const TSqlComando& sql)
{
    std::unique_ptr<TKxDataSet> query = sql.CriaQuery();
    query->Open();
    if (query->IsEmpty())
        return TKxDecimal();
    TKxField* campo = query->FieldByName(QStringLiteral("PERCCOMISSAO"));
    return campo->IsNull() ? TKxDecimal() : campo->AsBCD();
}

// The product's COMISSAO column is renamed PERCCOMISSAO so GetPercSQL reads every lookup by one
// name.
TKxDecimal TComissoesDAO::GetPercProduto(const QString& Produto)
{
    return GetPercSQL({QStringLiteral("SELECT COMISSAO AS PERCCOMISSAO FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO"),
                       {{QStringLiteral("PRODUTO"), Produto}}});
}

// The rate of a product in one UF; no row for that pair gives the default value.
TKxDecimal TComissoesDAO::GetPercProdutoUF(const QString& Produto, const QString& UF)
{
    return GetPercSQL({QStringLiteral("SELECT PERCCOMISSAO FROM FATCOMISSAOUFPRODUTO "
                                      "WHERE FK_PRODUTO = :PRODUTO AND FK_UF = :UF"),
                       {{QStringLiteral("PRODUTO"), Produto}, {QStringLiteral("UF"), UF}}});
}

// A rate set for this seller and product pair only.
TKxDecimal TComissoesDAO::GetPercProdutoVendedor(const QString& Produto, qint64 Vendedor)
{
    return GetPercSQL({QStringLiteral("SELECT PERCCOMISSAO FROM FATCOMISSAOVENDEDORPRODUTO "
                                      "WHERE FK_PRODUTO = :PRODUTO AND FK_CLIFOR = :VENDEDOR"),
                       {{QStringLiteral("PRODUTO"), Produto}, {QStringLiteral("VENDEDOR"), Vendedor}}});
}

// Looks the payment condition up among the adjustment rows of one commission table.
TKxDecimal TComissoesDAO::GetPercCondPagto(qint64 ComissaoCondPagto, qint64 CondPagto)
{
    return GetPercSQL({QStringLiteral("SELECT PERCCOMISSAO FROM FATCOMISSAOCONDPAGTOADJ "
                                      "WHERE FK_COMISSAOCONDPAGTO = :TABELA AND FK_CONDPAGTO = :CONDPAGTO"),
                       {{QStringLiteral("TABELA"), ComissaoCondPagto}, {QStringLiteral("CONDPAGTO"), CondPagto}}});
}

// The client's own commission rate, from its ALLCLIFOR row.
TKxDecimal TComissoesDAO::GetPercCliente(qint64 Cliente)
{
    return GetPercSQL({QStringLiteral("SELECT PERCCOMISSAO FROM ALLCLIFOR WHERE PK_CLIFOR = :CLIENTE"),
                       {{QStringLiteral("CLIENTE"), Cliente}}});
}

// The seller's rate, from its FATCLIFORVEND row.
TKxDecimal TComissoesDAO::GetPercVendedor(qint64 Vendedor)
{
    return GetPercSQL({QStringLiteral("SELECT PERCCOMISSAO FROM FATCLIFORVEND WHERE FK_CLIFOR = :VENDEDOR"),
                       {{QStringLiteral("VENDEDOR"), Vendedor}}});
}

// Rows are ordered by item key, so when several items of the price table match the activity and
// group, the lowest-keyed one gives the rate.
TKxDecimal TComissoesDAO::GetPercTabPreco(qint64 Atividade, qint64 TabPreco, qint64 GrupoProd)
{
    return GetPercSQL({QStringLiteral("SELECT I.PERCCOMISSAO FROM COMISSOESTABPRECOITEM I "
                                      "INNER JOIN COMISSOESTABPRECO T ON T.PK_COMISSOESTABPRECO = I.FK_COMISSOESTABPRECO "
                                      "WHERE I.FK_ATIVIDADEEMPRESA = :ATIVIDADE AND T.FK_TABPRECO = :TABPRECO "
                                      "AND I.FK_GRUPOPROD = :GRUPOPROD ORDER BY I.PK_COMISSOESTABPRECOITEM"),
                       {{QStringLiteral("ATIVIDADE"), Atividade},
                        {QStringLiteral("TABPRECO"), TabPreco},
                        {QStringLiteral("GRUPOPROD"), GrupoProd}}});
}

// Product kind, costs and base percentage of one product key.
TSqlComando TComissoesDAO::SqlDadosProduto(const QString& Produto)
{
    return {QStringLiteral("SELECT PRODUTOSERVICO, PRECOCUSTO, PRECOCUSTOREVENDA, PERCBASECOMISSAO FROM FATPRODUTO "
                           "WHERE PK_PRODUTO = :PRODUTO"),
            {{QStringLiteral("PRODUTO"), Produto}}};
}

// The column aliases are the captions the list shows; only lines of the session company appear, in
// key order.
TSqlComando TComissoesDAO::SqlComissoesEmpresa()
{
    return {QStringLiteral("SELECT COM.PK_COMISSAO AS \"Código\", COM.DATACOBRANCA AS \"Data emissão\", "
                           "COM.FK_VENDEDOR AS \"vendedor\", VD.NOME AS \"Nome do vendedor\", "
                           "COM.VALORCOMISSAO AS \"valor comissão\", COM.REFERENCIA AS \"referencia\" "
                           "FROM COMISSAO COM INNER JOIN ALLCLIFOR VD ON VD.PK_CLIFOR = COM.FK_VENDEDOR "
                           "WHERE COM.FK_EMPRESA = :EMPRESA ORDER BY COM.PK_COMISSAO"),
            {{QStringLiteral("EMPRESA"), comissoesdao::EmpresaSessao()}}};
}

// Item-level commission base: one row per sold item, per seller share of that item, per mark of
// the share and per title of the note. So two items with one share each, each share with marks 1
// and 2, over three titles give at least twelve rows. Only notes of status 2 emitted in the period
// count. IVP is a left join, so a share with no marks still appears with a null PARCELA.
TSqlComando TComissoesDAO::SqlItensNotasComissao(int Empresa, qint64 VendedorIni, qint64 VendedorFim,
                                                 const QDate& DataIni, const QDate& DataFim)
{
    QVariantMap params = comissoesdao::Periodo(DataIni, DataFim);
    params.insert(QStringLiteral("EMPRESA"), Empresa);
    params.insert(QStringLiteral("ORIGEM"), comissoesdao::kOrigemNota);
    // The seller range filters the item share's seller. The contract columns fill only for an item
    // linked to a contract whose charge has a positive number and falls due on the title's due
    // date.
    const QString vendedor =
        comissoesdao::FaixaVendedor(QStringLiteral("IV.FK_VENDEDOR"), VendedorIni, VendedorFim, params);
    // Only the titles the note's own billing created: another origin's title
    // may carry the same id.
    return {QStringLiteral(
                "SELECT NS.NUMERO, NS.PERCDESCONTO AS PERCDESCONTONOTA, NS.PK_PEDIDONOTA AS ID_PEDIDONOTA, "
                "NS.FK_CONDPAGTO, NS.FK_CLIFOR, NS.TOTALGERAL, NS.TOTALDESCONTOITEM, PO.TOTALGERALFINANCEIRO, "
                "NS.DATAEMISSAO, NSI.FK_GRUPOPROD, NS.FK_TABPRECO, NS.DATAGERACAO, NS.PERCENCARGOFINAN, "
                "NSI.PK_ITEMNOTA, NSI.PK_ITEMPEDIDONOTA, NSI.PERCDESCONTO AS PERCDESCONTOITEM, NSI.FK_PRODUTO, "
                "NSI.VLRUNITARIO, NSI.QUANTIDADE, NSI.ALIQICMS, NSI.VLRIR, NSI.VLRISS, NSI.VLRINSS, NSI.ALIQPIS, "
                "NSI.ALIQCOFINS, IV.FK_VENDEDOR, VD.FK_ATIVIDADEEMPRESA, IV.FK_ITEMPEDIDONOTA, IV.PERCCOMISSAO, "
                "IV.PERCBASECOMISSAO, IV.VALORFIXOCOMISSAO, IV.ESCOPOCOMISSAO, IV.VALORITEM AS COMISSAOPELOVALORITEM, "
                "IV.OBSERVACAO, IVP.PARCELA, NSI.VLRSUBST, NSI.VLRIPI, NSI.VLRDIFAL, NSI.VLRFUNDOPOBREZA, "
                "IVP.FK_ITEMPEDIDONOTAVENDEDOR, CFV.FK_COMISSAOCONDPAGTO, CR.NUMDOCTO AS NUMERODOCUMENTO, "
                "CR.VALORPARCELA, CR.DTVENCIMENTO AS DATAVENCIMENTO, CR.PK_CREC, CT.NUMEROCONTRATO, "
                "CIC.NUMEROPARCELA, PO.NUMERO AS NUMEROPEDIDO, PD.SEUPEDIDO "
                "FROM VIEW_NOTASAIDA NS "
                "INNER JOIN FINCREC CR ON CR.FK_ORIGEMDOCID = NS.PK_PEDIDONOTA AND CR.FK_ORIGEMDOC = :ORIGEM "
                "INNER JOIN VIEW_NOTASAIDAITEM NSI ON NSI.FK_PEDIDONOTA = NS.PK_PEDIDONOTA "
                "INNER JOIN FATPRODUTO PROD ON PROD.PK_PRODUTO = NSI.FK_PRODUTO "
                "LEFT JOIN ITEMPEDIDONOTALINK IPL ON IPL.FK_ITEMNOTA = NSI.PK_ITEMNOTA "
                "LEFT JOIN ITEMPEDIDONOTA IPO ON IPO.PK_ITEMPEDIDONOTA = IPL.FK_ITEMPEDIDO "
                "LEFT JOIN PEDIDONOTA PO ON PO.PK_PEDIDONOTA = IPO.FK_PEDIDONOTA "
                "LEFT JOIN PEDIDO PD ON PD.PK_PEDIDONOTA = PO.PK_PEDIDONOTA "
                "INNER JOIN ITEMPEDIDONOTAVENDEDOR IV ON IV.FK_ITEMPEDIDONOTA = NSI.PK_ITEMPEDIDONOTA "
                "INNER JOIN ALLCLIFOR VD ON VD.PK_CLIFOR = IV.FK_VENDEDOR "
                "INNER JOIN FATCLIFORVEND CFV ON CFV.FK_CLIFOR = IV.FK_VENDEDOR "
                "LEFT JOIN ITEMPEDIDONOTAVENDEDORPARC IVP ON IVP.FK_ITEMPEDIDONOTAVENDEDOR = IV.PK_PEDIDONOTAVENDEDOR "
                "LEFT JOIN CONTRATOITEMNOTALINK CINL ON CINL.FK_ITEMNOTA = NSI.PK_ITEMNOTA "
                "LEFT JOIN CONTRATOITEM CI ON CI.PK_CONTRATOITEM = CINL.FK_CONTRATOITEM "
                "LEFT JOIN CONTRATOITEMCOBRANCA CIC ON CIC.FK_ITEMCOBRANCA = CI.PK_CONTRATOITEM "
                "AND CIC.NUMEROPARCELA > 0 AND CIC.DATACOBRANCA = CR.DTVENCIMENTO "
                "LEFT JOIN CONTRATO CT ON CT.PK_CONTRATO = CI.FK_CONTRATO "
                "WHERE NS.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM AND NS.FK_EMPRESA = :EMPRESA "
                "AND NS.FK_NOTASAIDASTATUS = 2%1 "
                "ORDER BY NS.NUMERO, IV.FK_VENDEDOR, NSI.PK_ITEMPEDIDONOTA, IVP.PARCELA, CR.DTVENCIMENTO, CR.PK_CREC")
                .arg(vendedor),
            params};
}

// Note-level commission base: the note's header totals and taxes, one row per seller share of the
// note, per mark of the share and per title. A share without marks keeps a null PARCELA.
TSqlComando TComissoesDAO::SqlNotasComissao(int Empresa, qint64 VendedorIni, qint64 VendedorFim,
                                            const QDate& DataIni, const QDate& DataFim)
{
    QVariantMap params = comissoesdao::Periodo(DataIni, DataFim);
    params.insert(QStringLiteral("EMPRESA"), Empresa);
    params.insert(QStringLiteral("ORIGEM"), comissoesdao::kOrigemNota);
    // The range filters the note share's seller; the order subquery takes the order linked to the
    // note item with the lowest key.
    const QString vendedor =
        comissoesdao::FaixaVendedor(QStringLiteral("PV.FK_VENDEDOR"), VendedorIni, VendedorFim, params);
    // The order a note was billed from: the first one its items name, so that
    // a note of several items still gives one row per title and share.
    return {QStringLiteral(
                "SELECT NS.NUMERO, NS.PERCDESCONTO AS PERCDESCONTONOTA, NS.PK_PEDIDONOTA AS ID_PEDIDONOTA, "
                "NS.FK_CONDPAGTO, NS.FK_CLIFOR, NS.TOTALGERAL, NS.TOTALDESCONTOITEM, PO.TOTALGERALFINANCEIRO, "
                "NS.DATAEMISSAO, NS.FK_TABPRECO, NS.DATAGERACAO, NS.PERCENCARGOFINAN, NS.VLRSUBST, NS.VLRICMS, "
                "NS.VLRIPI, NS.VLRIR, NS.VLRISS, NS.VLRINSS, NS.VLRPIS, NS.VLRCOFINS, NS.TIPOFRETE, NS.VLRFRETE, "
                "PV.FK_VENDEDOR, VD.FK_ATIVIDADEEMPRESA, PV.FK_PEDIDONOTA, PV.PERCCOMISSAO, PV.PERCBASECOMISSAO, "
                "PV.VALORFIXOCOMISSAO, PV.ESCOPOCOMISSAO, PV.OBSERVACAO, PVP.PARCELA, PVP.FK_PEDIDONOTAVENDEDOR, "
                "CFV.FK_COMISSAOCONDPAGTO, CR.NUMDOCTO AS NUMERODOCUMENTO, CR.VALORPARCELA, "
                "CR.DTVENCIMENTO AS DATAVENCIMENTO, CR.PK_CREC, PO.NUMERO AS NUMEROPEDIDO, PD.SEUPEDIDO "
                "FROM VIEW_NOTASAIDA NS "
                "INNER JOIN FINCREC CR ON CR.FK_ORIGEMDOCID = NS.PK_PEDIDONOTA AND CR.FK_ORIGEMDOC = :ORIGEM "
                "LEFT JOIN PEDIDONOTA PO ON PO.PK_PEDIDONOTA = (SELECT FIRST 1 IPO.FK_PEDIDONOTA "
                "FROM ITEMPEDIDONOTA INO INNER JOIN ITEMPEDIDONOTALINK IPL ON IPL.FK_ITEMNOTA = INO.PK_ITEMPEDIDONOTA "
                "INNER JOIN ITEMPEDIDONOTA IPO ON IPO.PK_ITEMPEDIDONOTA = IPL.FK_ITEMPEDIDO "
                "WHERE INO.FK_PEDIDONOTA = NS.PK_PEDIDONOTA ORDER BY INO.PK_ITEMPEDIDONOTA) "
                "LEFT JOIN PEDIDO PD ON PD.PK_PEDIDONOTA = PO.PK_PEDIDONOTA "
                "INNER JOIN PEDIDONOTAVENDEDOR PV ON PV.FK_PEDIDONOTA = NS.PK_PEDIDONOTA "
                "INNER JOIN ALLCLIFOR VD ON VD.PK_CLIFOR = PV.FK_VENDEDOR "
                "INNER JOIN FATCLIFORVEND CFV ON CFV.FK_CLIFOR = PV.FK_VENDEDOR "
                "LEFT JOIN PEDIDONOTAVENDEDORPARC PVP ON PVP.FK_PEDIDONOTAVENDEDOR = PV.PK_PEDIDONOTAVENDEDOR "
                "WHERE NS.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM AND NS.FK_EMPRESA = :EMPRESA "
                "AND NS.FK_NOTASAIDASTATUS = 2%1 "
                "ORDER BY NS.NUMERO, PV.FK_VENDEDOR, NS.PK_PEDIDONOTA, PVP.PARCELA, CR.DTVENCIMENTO, CR.PK_CREC")
                .arg(vendedor),
            params};
}

// PorNota picks lines linked to whole notes or lines linked to note items. Both fragments end on
// PN, so the company filter reads the note's company rather than the line's. Only sellers whose
// payment mode is '2' are listed, and lines are ordered by seller, instalment and key.
TSqlComando TComissoesDAO::SqlComissoesEmissaoAPagar(bool PorNota, qint64 VendedorIni, qint64 VendedorFim,
                                                     const QDate& DataIni, const QDate& DataFim)
{
    QVariantMap params = comissoesdao::Periodo(DataIni, DataFim);
    params.insert(QStringLiteral("EMPRESA"), comissoesdao::EmpresaSessao());
    // Each fragment ends in a space because it is spliced straight before INNER JOIN.
    const QString origem = PorNota
        ? QStringLiteral("INNER JOIN COMISSAONOTALINK CNL ON CNL.FK_COMISSAO = COM.PK_COMISSAO "
                         "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = CNL.FK_PEDIDONOTA ")
        : QStringLiteral("INNER JOIN COMISSAOITEMNOTALINK CINL ON CINL.FK_COMISSAO = COM.PK_COMISSAO "
                         "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.PK_ITEMPEDIDONOTA = CINL.FK_ITEMPEDIDONOTA "
                         "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA ");
    const QString vendedor =
        comissoesdao::FaixaVendedor(QStringLiteral("COM.FK_VENDEDOR"), VendedorIni, VendedorFim, params);
    // A line a payable title already pays is not offered for payment again.
    return {QStringLiteral("SELECT COM.*, CFV.PAGTOCOMISSAO, PN.TOTALGERALFINANCEIRO FROM COMISSAO COM %1"
                           "INNER JOIN FATCLIFORVEND CFV ON CFV.FK_CLIFOR = COM.FK_VENDEDOR "
                           "LEFT JOIN COMISSAOLINKCPAG LINK ON LINK.FK_COMISSAO = COM.PK_COMISSAO "
                           "WHERE PN.FK_EMPRESA = :EMPRESA AND COM.DATACOBRANCA BETWEEN :DATAINI AND :DATAFIM "
                           "AND CFV.PAGTOCOMISSAO = '2' AND LINK.FK_CPAG IS NULL%2 "
                           "ORDER BY COM.FK_VENDEDOR, COM.PARCELA, COM.PK_COMISSAO")
                .arg(origem, vendedor),
            params};
}

// Lists lines whose linked receivable title was settled in the period, within that title's
// company, and that have no payable title linked; ordered by seller and line due date.
TSqlComando TComissoesDAO::SqlComissoesRecebidasAPagar(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni,
                                                       const QDate& DataFim)
{
    QVariantMap params = comissoesdao::Periodo(DataIni, DataFim);
    params.insert(QStringLiteral("EMPRESA"), comissoesdao::EmpresaSessao());
    const QString vendedor =
        comissoesdao::FaixaVendedor(QStringLiteral("COM.FK_VENDEDOR"), VendedorIni, VendedorFim, params);
    return {QStringLiteral("SELECT COM.*, CR.DTLIQUIDACAO FROM COMISSAO COM "
                           "INNER JOIN COMISSAOLINKCREC LCR ON LCR.FK_COMISSAO = COM.PK_COMISSAO "
                           "INNER JOIN FINCREC CR ON CR.PK_CREC = LCR.FK_CREC "
                           "LEFT JOIN COMISSAOLINKCPAG LINK ON LINK.FK_COMISSAO = COM.PK_COMISSAO "
                           "WHERE LINK.FK_CPAG IS NULL AND CR.DTLIQUIDACAO BETWEEN :DATAINI AND :DATAFIM "
                           "AND CR.FK_EMPRESAS = :EMPRESA%1 "
                           "ORDER BY COM.FK_VENDEDOR, COM.DATAVENCIMENTO, COM.PK_COMISSAO")
                .arg(vendedor),
            params};
}

// -1, not 0, means every seller. COALESCE keeps sellers with a null payment mode, so only mode '5'
// is dropped. The left joins give one row per adjustment of the seller's condition table, or one
// row of nulls when it has none.
TSqlComando TComissoesDAO::SqlVendedoresComissao(qint64 Vendedor)
{
    QVariantMap params;
    QString vendedor;
    if (Vendedor != -1) {
        vendedor = QStringLiteral(" AND CFV.FK_CLIFOR = :VENDEDOR");
        params.insert(QStringLiteral("VENDEDOR"), Vendedor);
    }
    return {QStringLiteral("SELECT CFV.*, CP.PK_COMISSAOCONDPAGTO, ADJ.PK_COMISSAOCONDPAGTOADJ, ADJ.FK_CONDPAGTO "
                           "FROM FATCLIFORVEND CFV "
                           "LEFT JOIN FATCOMISSAOCONDPAGTO CP ON CP.PK_COMISSAOCONDPAGTO = CFV.FK_COMISSAOCONDPAGTO "
                           "LEFT JOIN FATCOMISSAOCONDPAGTOADJ ADJ ON ADJ.FK_COMISSAOCONDPAGTO = CP.PK_COMISSAOCONDPAGTO "
                           "WHERE COALESCE(CFV.PAGTOCOMISSAO, '') <> '5'%1 ORDER BY CFV.FK_CLIFOR, ADJ.FK_CONDPAGTO")
                .arg(vendedor),
            params};
}

// Yields the title only while its situation is 10; an empty set otherwise.
TSqlComando TComissoesDAO::SqlTituloLiquidado(qint64 PkCRec)
{
    return {QStringLiteral("SELECT * FROM FINCREC WHERE PK_CREC = :CREC AND FK_SITUACAO = 10"),
            {{QStringLiteral("CREC"), PkCRec}}};
}

// Unites two halves of the same select. The first takes lines whose linked title was settled in
// the period without a settlement document of type 143; the second takes lines generated in the
// period. UNION drops rows that both halves return. Unlike the other statements, the seller range
// is always applied here, so 0 and 0 select only seller 0.
TSqlComando TComissoesDAO::SqlRelatorioComissoes(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni,
                                                 const QDate& DataFim)
{
    QVariantMap params = comissoesdao::Periodo(DataIni, DataFim);
    params.insert(QStringLiteral("EMPRESA"), comissoesdao::EmpresaSessao());
    params.insert(QStringLiteral("VENDEDORINI"), VendedorIni);
    params.insert(QStringLiteral("VENDEDORFIM"), VendedorFim);
    params.insert(QStringLiteral("ORIGEM"), comissoesdao::kOrigemNota);
    // The reference gets " NF: " and the note number when the title came from a note of origin
    // kOrigemNota whose trimmed number is neither empty nor "0".
    const QString parte = QStringLiteral(
        "SELECT %1, CASE WHEN PNT.NUMERO IS NOT NULL AND TRIM(PNT.NUMERO) NOT IN ('', '0') "
        "THEN COM.REFERENCIA || ' NF: ' || TRIM(PNT.NUMERO) ELSE COM.REFERENCIA END AS REFERENCIA, "
        "VD.PK_CLIFOR, VD.NOME, CR.FK_CLIFOR, CR.PK_CREC, CR.NUMDOCTO, CR.DTVENCIMENTO, CR.DTLIQUIDACAO, "
        "CR.DTEMISSAO, CR.DESCRICAO, CR.DTBASEPAGAMENTOCOMISSAO, CR.FK_ORIGEMDOCID, CR.FK_SITUACAO, "
        "CFV.PAGTOCOMISSAO, 0 AS IMPRIME, 0 AS COB "
        "FROM COMISSAO COM INNER JOIN ALLCLIFOR VD ON VD.PK_CLIFOR = COM.FK_VENDEDOR "
        "INNER JOIN COMISSAOLINKCREC LCR ON LCR.FK_COMISSAO = COM.PK_COMISSAO "
        "INNER JOIN FINCREC CR ON CR.PK_CREC = LCR.FK_CREC "
        "LEFT JOIN PEDIDONOTA PNT ON PNT.PK_PEDIDONOTA = CR.FK_ORIGEMDOCID AND CR.FK_ORIGEMDOC = :ORIGEM "
        "LEFT JOIN FATCLIFORVEND CFV ON CFV.FK_CLIFOR = COM.FK_VENDEDOR "
        "WHERE COM.FK_VENDEDOR BETWEEN :VENDEDORINI AND :VENDEDORFIM AND CR.FK_EMPRESAS = :EMPRESA AND %2");
    // Both halves take the same column list, which UNION needs in order to line them up.
    const QString liquidados = parte.arg(
        comissoesdao::kColunasComissao,
        QStringLiteral("CR.DTLIQUIDACAO BETWEEN :DATAINI AND :DATAFIM AND NOT EXISTS (SELECT 1 "
                       "FROM FINCRECDOCBAIXALINK BL INNER JOIN FINCRECDOCBAIXA BX "
                       "ON BX.PK_CRECDOCBAIXA = BL.FK_CRECDOCBAIXA WHERE BL.FK_CREC = CR.PK_CREC "
                       "AND BX.FK_TIPODOC = 143)"));
    const QString gerados =
        parte.arg(comissoesdao::kColunasComissao, QStringLiteral("COM.DATAGERACAO BETWEEN :DATAINI AND :DATAFIM"));
    // Salesman (column 8), then the line's key.
    return {liquidados + QStringLiteral(" UNION ") + gerados + QStringLiteral(" ORDER BY 8, 1"), params};
}

// Name of any client or supplier row, by key.
TSqlComando TComissoesDAO::SqlNomeCliFor(qint64 Pk)
{
    return {QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :PK"), {{QStringLiteral("PK"), Pk}}};
}

// The title's due date and value, with the sum of its taxes other than kind 1; COALESCE gives 0
// for a title with no such taxes.
TSqlComando TComissoesDAO::SqlParcelaTitulo(qint64 PkCRec)
{
    return {QStringLiteral("SELECT CR.DTVENCIMENTO, CR.VALORPARCELA, (SELECT COALESCE(SUM(I.VALOR), 0) "
                           "FROM FINCRECIMPOSTO I WHERE I.FK_CREC = CR.PK_CREC AND I.FK_IMPOSTO <> 1) AS IMPOSTO "
                           "FROM FINCREC CR WHERE CR.PK_CREC = :CREC"),
            {{QStringLiteral("CREC"), PkCRec}}};
}

// Seller, item and note of each item-linked line whose note, read through the NOTA table, was
// emitted in the period.
TSqlComando TComissoesDAO::SqlComissoesItensGeradas(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni,
                                                    const QDate& DataFim)
{
    QVariantMap params = comissoesdao::Periodo(DataIni, DataFim);
    const QString vendedor =
        comissoesdao::FaixaVendedor(QStringLiteral("COM.FK_VENDEDOR"), VendedorIni, VendedorFim, params);
    return {QStringLiteral("SELECT COM.FK_VENDEDOR, CINL.FK_ITEMPEDIDONOTA, PN.PK_PEDIDONOTA FROM COMISSAO COM "
                           "INNER JOIN COMISSAOITEMNOTALINK CINL ON CINL.FK_COMISSAO = COM.PK_COMISSAO "
                           "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.PK_ITEMPEDIDONOTA = CINL.FK_ITEMPEDIDONOTA "
                           "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA "
                           "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                           "WHERE N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM%1")
                .arg(vendedor),
            params};
}

// The same for lines linked to whole notes; FK_PEDIDONOTA and PK_PEDIDONOTA carry the same key
// here.
TSqlComando TComissoesDAO::SqlComissoesNotasGeradas(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni,
                                                    const QDate& DataFim)
{
    QVariantMap params = comissoesdao::Periodo(DataIni, DataFim);
    const QString vendedor =
        comissoesdao::FaixaVendedor(QStringLiteral("COM.FK_VENDEDOR"), VendedorIni, VendedorFim, params);
    return {QStringLiteral("SELECT COM.FK_VENDEDOR, CNL.FK_PEDIDONOTA, PN.PK_PEDIDONOTA FROM COMISSAO COM "
                           "INNER JOIN COMISSAONOTALINK CNL ON CNL.FK_COMISSAO = COM.PK_COMISSAO "
                           "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = CNL.FK_PEDIDONOTA "
                           "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                           "WHERE N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM%1")
                .arg(vendedor),
            params};
}

// Keeps history rows whose validity overlaps the period: starting no later than its end and ending
// no earlier than its start. So a history from day 20 of one month to day 10 of the next overlaps
// a period covering the second month. RegraBonus 0 means every rule.
TSqlComando TComissoesDAO::SqlRegrasBonusPeriodo(qint64 VendedorIni, qint64 VendedorFim, qint64 RegraBonus,
                                                 const QDate& DataIni, const QDate& DataFim)
{
    QVariantMap params = comissoesdao::Periodo(DataIni, DataFim);
    QString filtros;
    if (RegraBonus != 0) {
        filtros += QStringLiteral(" AND R.PK_REGRABONUS = :REGRABONUS");
        params.insert(QStringLiteral("REGRABONUS"), RegraBonus);
    }
    filtros += comissoesdao::FaixaVendedor(QStringLiteral("RI.FK_VENDEDOR"), VendedorIni, VendedorFim, params);
    return {QStringLiteral("SELECT R.PK_REGRABONUS, RI.FK_VENDEDOR, RH.DATAINICIO, RH.DATAFIM FROM REGRABONUS R "
                           "INNER JOIN REGRABONUSITEM RI ON RI.FK_REGRABONUS = R.PK_REGRABONUS "
                           "INNER JOIN REGRABONUSITEMHIST RH ON RH.FK_REGRABONUSITEM = RI.PK_REGRABONUSITEM "
                           "WHERE RH.DATAINICIO <= :DATAFIM AND RH.DATAFIM >= :DATAINI%1 "
                           "ORDER BY R.PK_REGRABONUS, RI.FK_VENDEDOR, RH.DATAINICIO")
                .arg(filtros),
            params};
}

// Notes of status 2 or 3 whose exit date falls in the period count toward the base when the rule
// item's seller has a share in the note. RegraBonus 0 means every rule.
TSqlComando TComissoesDAO::SqlBonusVendedores(qint64 VendedorIni, qint64 VendedorFim, int Tipo, qint64 RegraBonus,
                                              const QDate& DataIni, const QDate& DataFim)
{
    QVariantMap params = comissoesdao::Periodo(DataIni, DataFim);
    QString filtros;
    if (RegraBonus != 0) {
        filtros += QStringLiteral(" AND R.PK_REGRABONUS = :REGRABONUS");
        params.insert(QStringLiteral("REGRABONUS"), RegraBonus);
    }
    filtros += comissoesdao::FaixaVendedor(QStringLiteral("RI.FK_VENDEDOR"), VendedorIni, VendedorFim, params);
    // Tipo 2 matches on FK_PRODUTO and any other value on FK_GRUPOPROD; Tipo 1 gives "AND
    // I.FK_GRUPOPROD = RI.FK_GRUPOPROD ". The arg call below fills %1 with the column, %2 with the
    // filters and %3 with the restriction. The restriction ends in a space so it can sit before
    // AND EXISTS, and WHERE 1 = 1 lets filters that start with AND follow even when empty.
    const QString coluna = Tipo == 2 ? QStringLiteral("FK_PRODUTO") : QStringLiteral("FK_GRUPOPROD");
    // All sales (kind 0) count every item of the salesman's notes; the other
    // kinds only the items of the rule item's group or product.
    const QString restricao = Tipo == 0 ? QString() : QStringLiteral("AND I.%1 = RI.%1 ").arg(coluna);
    // The base is summed in a subquery: a salesman with two shares in one note
    // still counts its items once.
    return {QStringLiteral("SELECT RI.FK_VENDEDOR, VD.NOME, RI.META, RI.PK_REGRABONUSITEM, "
                           "RI.PERCBONUS AS PERCCOMISSAO, RI.VALORFIXO, CFV.DIAPAGAMENTOCOMISSAO, RI.%1, "
                           "(SELECT COALESCE(SUM(I.TOTALLIQUIDO), 0) FROM VIEW_NOTASAIDAITEM I "
                           "INNER JOIN VIEW_NOTASAIDA NS ON NS.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                           "WHERE NS.FK_NOTASAIDASTATUS IN (2, 3) AND NS.DATASAIDA BETWEEN :DATAINI AND :DATAFIM "
                           "%3AND EXISTS (SELECT 1 FROM PEDIDONOTAVENDEDOR PV "
                           "WHERE PV.FK_PEDIDONOTA = NS.PK_PEDIDONOTA AND PV.FK_VENDEDOR = RI.FK_VENDEDOR)) "
                           "AS VALORBASECOMISSAO "
                           "FROM REGRABONUSITEM RI INNER JOIN REGRABONUS R ON R.PK_REGRABONUS = RI.FK_REGRABONUS "
                           "INNER JOIN ALLCLIFOR VD ON VD.PK_CLIFOR = RI.FK_VENDEDOR "
                           "LEFT JOIN FATCLIFORVEND CFV ON CFV.FK_CLIFOR = RI.FK_VENDEDOR "
                           "WHERE 1 = 1%2 ORDER BY RI.FK_VENDEDOR, RI.PK_REGRABONUSITEM")
                .arg(coluna, filtros, restricao),
            params};
}

// Every line whose commission value is 0, of any company.
TSqlComando TComissoesDAO::SqlComissoesZeradas()
{
    return {QStringLiteral("SELECT * FROM COMISSAO WHERE VALORCOMISSAO = 0"), {}};
}

// Totals the lines per seller and note emitted in the period for the session company; PorNota
// picks note-linked or item-linked lines. FiltraVendedor is separate from the key, so any key, 0
// included, can be filtered on.
TSqlComando TComissoesDAO::SqlComissaoPorNota(bool FiltraVendedor, qint64 Vendedor, bool PorNota,
                                              const QDate& DataIni, const QDate& DataFim)
{
    QVariantMap params = comissoesdao::Periodo(DataIni, DataFim);
    params.insert(QStringLiteral("EMPRESA"), comissoesdao::EmpresaSessao());
    const QString origem = PorNota
        ? QStringLiteral("INNER JOIN COMISSAONOTALINK CNL ON CNL.FK_COMISSAO = COM.PK_COMISSAO "
                         "INNER JOIN VIEW_NOTASAIDA PN ON PN.PK_PEDIDONOTA = CNL.FK_PEDIDONOTA ")
        : QStringLiteral("INNER JOIN COMISSAOITEMNOTALINK CINL ON CINL.FK_COMISSAO = COM.PK_COMISSAO "
                         "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.PK_ITEMPEDIDONOTA = CINL.FK_ITEMPEDIDONOTA "
                         "INNER JOIN VIEW_NOTASAIDA PN ON PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA ");
    QString vendedor;
    if (FiltraVendedor) {
        vendedor = QStringLiteral(" AND COM.FK_VENDEDOR = :VENDEDOR");
        params.insert(QStringLiteral("VENDEDOR"), Vendedor);
    }
    return {QStringLiteral("SELECT COM.FK_VENDEDOR AS \"Código\", VD.NOME AS \"Nome\", PN.NUMERO AS \"Nota\", "
                           "PN.PK_PEDIDONOTA AS ID_NOTA, SUM(COM.VALORCOMISSAO) AS COMISSAO FROM COMISSAO COM %1"
                           "INNER JOIN ALLCLIFOR VD ON VD.PK_CLIFOR = COM.FK_VENDEDOR "
                           "WHERE PN.FK_EMPRESA = :EMPRESA AND PN.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM%2 "
                           "GROUP BY COM.FK_VENDEDOR, VD.NOME, PN.NUMERO, PN.PK_PEDIDONOTA "
                           "ORDER BY COM.FK_VENDEDOR, PN.NUMERO")
                .arg(origem, vendedor),
            params};
}

// Item-linked lines of one note and one seller, within the session company, in key order.
TSqlComando TComissoesDAO::SqlComissoesDaNota(qint64 PkNota, qint64 Vendedor)
{
    return {QStringLiteral("SELECT COM.REFERENCIA, COM.VALORCOMISSAO, VD.NOME FROM COMISSAO COM "
                           "INNER JOIN COMISSAOITEMNOTALINK CINL ON CINL.FK_COMISSAO = COM.PK_COMISSAO "
                           "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.PK_ITEMPEDIDONOTA = CINL.FK_ITEMPEDIDONOTA "
                           "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA "
                           "INNER JOIN ALLCLIFOR VD ON VD.PK_CLIFOR = COM.FK_VENDEDOR "
                           "WHERE PN.PK_PEDIDONOTA = :NOTA AND COM.FK_VENDEDOR = :VENDEDOR "
                           "AND PN.FK_EMPRESA = :EMPRESA ORDER BY COM.PK_COMISSAO"),
            {{QStringLiteral("NOTA"), PkNota},
             {QStringLiteral("VENDEDOR"), Vendedor},
             {QStringLiteral("EMPRESA"), comissoesdao::EmpresaSessao()}}};
}

// Key -1 selects no row, leaving an empty set with the table's columns to append a new line to;
// the three link statements below work the same way.
TSqlComando TComissoesDAO::SqlNovaComissao()
{
    return {QStringLiteral("SELECT * FROM COMISSAO WHERE PK_COMISSAO = -1"), {}};
}

TSqlComando TComissoesDAO::SqlNovoLinkCRec()
{
    return {QStringLiteral("SELECT * FROM COMISSAOLINKCREC WHERE PK_COMISSAOLINKCREC = -1"), {}};
}

TSqlComando TComissoesDAO::SqlNovoLinkItemNota()
{
    return {QStringLiteral("SELECT * FROM COMISSAOITEMNOTALINK WHERE PK_COMISSAOITEMNOTALINK = -1"), {}};
}

TSqlComando TComissoesDAO::SqlNovoLinkNota()
{
    return {QStringLiteral("SELECT * FROM COMISSAONOTALINK WHERE PK_COMISSAONOTALINK = -1"), {}};
}

// MIN without GROUP BY gives one row even when the share has no marks; PARCELA is null then.
TSqlComando TComissoesDAO::SqlMenorParcelaVendedorNota(qint64 PkPedidoNotaVendedor)
{
    return {QStringLiteral("SELECT MIN(PARCELA) AS PARCELA FROM PEDIDONOTAVENDEDORPARC "
                           "WHERE FK_PEDIDONOTAVENDEDOR = :VENDEDOR"),
            {{QStringLiteral("VENDEDOR"), PkPedidoNotaVendedor}}};
}

// The same for the marks of an item share.
TSqlComando TComissoesDAO::SqlMenorParcelaVendedorItem(qint64 PkItemPedidoNotaVendedor)
{
    return {QStringLiteral("SELECT MIN(PARCELA) AS PARCELA FROM ITEMPEDIDONOTAVENDEDORPARC "
                           "WHERE FK_ITEMPEDIDONOTAVENDEDOR = :VENDEDOR"),
            {{QStringLiteral("VENDEDOR"), PkItemPedidoNotaVendedor}}};
}

// The contract charge number for a line linked to an item of the note, when that item's contract
// charge has a positive number and falls on the given charge date.
TSqlComando TComissoesDAO::SqlParcelaContrato(qint64 PkNota, qint64 PkComissao, const QDate& DataCobranca)
{
    return {QStringLiteral("SELECT CIC.NUMEROPARCELA FROM CONTRATOITEMCOBRANCA CIC "
                           "INNER JOIN CONTRATOITEMNOTALINK CINL ON CINL.FK_CONTRATOITEM = CIC.FK_ITEMCOBRANCA "
                           "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = CINL.FK_ITEMNOTA "
                           "INNER JOIN COMISSAOITEMNOTALINK CL ON CL.FK_ITEMPEDIDONOTA = I.PK_ITEMPEDIDONOTA "
                           "WHERE I.FK_PEDIDONOTA = :NOTA AND CL.FK_COMISSAO = :COMISSAO "
                           "AND CIC.NUMEROPARCELA > 0 AND CIC.DATACOBRANCA = :DATA"),
            {{QStringLiteral("NOTA"), PkNota},
             {QStringLiteral("COMISSAO"), PkComissao},
             {QStringLiteral("DATA"), DataCobranca}}};
}
