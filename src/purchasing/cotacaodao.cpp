#include "cotacaodao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxsql.h"
#include "erpinfo.h"
#include "runtimesession.h"

#include <QStringList>

namespace {

template <class T>
QString ListaInteiros(const QList<T>& valores)
{
    if (valores.isEmpty())
        return QStringLiteral("-1");  // matches nothing
    QStringList partes;
    for (T valor : valores)
        partes << QString::number(valor);
    return partes.join(QLatin1Char(','));
}

} // namespace

TSqlComando TCotacaoDAO::SQLConsultaCotacoes(int empresa, const QList<int>& status)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT COT.PK_COTACAO AS \"Código\", COMP.NOME AS \"Comprador\", COT.CRIACAO AS \"Criação\", "
        "ST.DESCRICAO AS \"Status\" "
        "FROM COTACAO COT "
        "INNER JOIN COTACAOSTATUS ST ON (ST.PK_COTACAOSTATUS = COT.FK_COTACAOSTATUS) "
        "LEFT JOIN FATCOMPRADOR COMP ON (COMP.PK_COMPRADOR = COT.FK_COMPRADOR) "
        "WHERE COT.FK_EMPRESA = :EMPRESA");
    if (!status.isEmpty())
        comando.Sql += QStringLiteral(" AND COT.FK_COTACAOSTATUS IN (%1)").arg(ListaInteiros(status));
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    return comando;
}

TSqlComando TCotacaoDAO::SQLProgramacaoSCCotacao(qint64 cotacao)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT PSC.PK_SCITEMPROGENTREGA, PSC.FK_SCITEM, PCI.PK_COTACAOITEMPROGENTREGA, PCI.FK_COTACAOITEM, "
        "LNK.QUANTIDADE AS \"qtdFat\" "
        "FROM SCITEMPROGENTREGA PSC "
        "INNER JOIN SCITEMPROGENTLINK LNK ON (LNK.FK_SCITEMPROGENTREGA = PSC.PK_SCITEMPROGENTREGA) "
        "INNER JOIN COTACAOITEMPROGENTREGA PCI ON (PCI.PK_COTACAOITEMPROGENTREGA = LNK.FK_COTACAOITEMPROGENTREGA) "
        "INNER JOIN COTACAOITEM CI ON (CI.PK_COTACAOITEM = PCI.FK_COTACAOITEM) "
        "INNER JOIN COTACAO COT ON (COT.PK_COTACAO = CI.FK_COTACAO) "
        "WHERE COT.PK_COTACAO = :COTACAO");
    comando.Params.insert(QStringLiteral("COTACAO"), cotacao);
    return comando;
}

TSqlComando TCotacaoDAO::SQLPendenteFornecedor(int empresa, qint64 cotacao, int fornecedor)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT SUM(PROG.QUANTIDADE - (PROG.QUANTIDADEENTREGUE + PROG.QUANTIDADETRAMITE)) AS \"quantPendente\", "
        "SUM(PROG.QUANTIDADEENTREGUE + PROG.QUANTIDADETRAMITE) AS \"quantidadeEntregue\", "
        "CI.FK_PRODUTO, CI.DESCRICAO, CI.DESCRICAORED, TOM.VALORUNITARIO AS \"Valor\", "
        "CAST(0 AS DECIMAL(14,5)) AS \"quantAtender\", CI.FK_UNIDADEFISICA, TOM.DESCONTO, TOM.ENCARGOFINAN, "
        "CI.PK_COTACAOITEM "
        "FROM COTACAOTOMADAPROG PROG "
        "INNER JOIN COTACAOTOMADA TOM ON (TOM.PK_COTACAOTOMADA = PROG.FK_COTACAOTOMADA) "
        "INNER JOIN COTACAOITEM CI ON (CI.PK_COTACAOITEM = TOM.FK_COTACAOITEM) "
        "INNER JOIN COTACAO COT ON (COT.PK_COTACAO = CI.FK_COTACAO) "
        "INNER JOIN FATPRODUTO P ON (P.PK_PRODUTO = CI.FK_PRODUTO) "
        "WHERE COT.FK_EMPRESA = :EMPRESA AND TOM.FK_CLIFOR = :FORNECEDOR "
        "AND PROG.QUANTIDADETRAMITE < PROG.QUANTIDADE AND TOM.VENCEDOR = '1'");
    if (cotacao > 0) {
        comando.Sql += QStringLiteral(" AND COT.PK_COTACAO = :COTACAO");
        comando.Params.insert(QStringLiteral("COTACAO"), cotacao);
    }
    comando.Sql += QStringLiteral(
        " GROUP BY CI.FK_PRODUTO, CI.DESCRICAO, CI.DESCRICAORED, CI.FK_UNIDADEFISICA, CI.PK_COTACAOITEM, "
        "TOM.DESCONTO, TOM.ENCARGOFINAN, TOM.VALORUNITARIO ORDER BY CI.PK_COTACAOITEM");
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    comando.Params.insert(QStringLiteral("FORNECEDOR"), fornecedor);
    return comando;
}

TSqlComando TCotacaoDAO::SQLCentrosCustoItens(const QList<qint64>& itens)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
                      "SELECT CUSTO.FK_CENTROCUSTO, SUM(CUSTO.QUANTIDADE) AS QUANTIDADE "
                      "FROM COTACAOITEM CI "
                      "INNER JOIN SCITEMLINKCOTACAOITEM LNK ON (LNK.FK_COTACAOITEM = CI.PK_COTACAOITEM) "
                      "INNER JOIN SCITEMCUSTO CUSTO ON (CUSTO.FK_SCITEM = LNK.FK_SCITEM) "
                      "WHERE CI.PK_COTACAOITEM IN (%1) "
                      "GROUP BY CUSTO.FK_CENTROCUSTO")
                      .arg(ListaInteiros(itens));
    return comando;
}

TSqlComando TCotacaoDAO::SQLFornecedorProgramacao(int empresa, qint64 cotacao, int fornecedor)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT DISTINCT TOM.FK_CLIFOR, CF.NOME, CF.FK_CONDPAGTO "
        "FROM COTACAOTOMADAPROG PROG "
        "INNER JOIN COTACAOTOMADA TOM ON (TOM.PK_COTACAOTOMADA = PROG.FK_COTACAOTOMADA) "
        "INNER JOIN COTACAOITEM CI ON (CI.PK_COTACAOITEM = TOM.FK_COTACAOITEM) "
        "INNER JOIN COTACAO COT ON (COT.PK_COTACAO = CI.FK_COTACAO) "
        "INNER JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = TOM.FK_CLIFOR) "
        "WHERE COT.FK_EMPRESA = :EMPRESA AND TOM.FK_CLIFOR = :FORNECEDOR");
    if (cotacao > 0) {
        comando.Sql += QStringLiteral(" AND COT.PK_COTACAO = :COTACAO");
        comando.Params.insert(QStringLiteral("COTACAO"), cotacao);
    }
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    comando.Params.insert(QStringLiteral("FORNECEDOR"), fornecedor);
    return comando;
}

TSqlComando TCotacaoDAO::SQLFornecedores(bool todos, const QString& produto, const QString& parteNome)
{
    TSqlComando comando;
    if (todos) {
        comando.Sql = QStringLiteral(
            "SELECT CF.PK_CLIFOR AS \"Codigo\", CF.NOME AS \"Fornecedor\" FROM ALLCLIFOR CF "
            "WHERE CF.FORNECEDOR = '1'");
    } else {
        comando.Sql = QStringLiteral(
            "SELECT CF.PK_CLIFOR AS \"Codigo\", CF.NOME AS \"Fornecedor\" FROM FATFORNECEDORPRODUTO FP "
            "INNER JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = FP.FK_CLIFOR) "
            "WHERE FP.FK_PRODUTO = :PRODUTO AND CF.FORNECEDOR = '1'");
        comando.Params.insert(QStringLiteral("PRODUTO"), produto);
    }
    if (!parteNome.isEmpty()) {
        // The part is a value: a quote or a wildcard in it is searched for as typed.
        comando.Sql += QStringLiteral(" AND POSITION(:NOME IN CF.NOME) > 0");
        comando.Params.insert(QStringLiteral("NOME"), parteNome);
    }
    return comando;
}

TSqlComando TCotacaoDAO::SQLCotacoesProduto(int empresa, qint64 cotacao, int fornecedor, const QString& produto,
                                            bool qualquerFornecedor)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT COT.PK_COTACAO, COT.CRIACAO, CF.PK_CLIFOR, CF.NOME, TOM.QUANTIDADE, TOM.VALORUNITARIO, "
        "TOM.QUANTIDADE * TOM.VALORUNITARIO AS \"Valor_Total\" "
        "FROM COTACAOTOMADA TOM "
        "INNER JOIN COTACAOITEM CI ON (CI.PK_COTACAOITEM = TOM.FK_COTACAOITEM) "
        "INNER JOIN COTACAO COT ON (COT.PK_COTACAO = CI.FK_COTACAO) "
        "INNER JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = TOM.FK_CLIFOR) "
        "WHERE COT.FK_EMPRESA = :EMPRESA AND CI.FK_PRODUTO = :PRODUTO AND COT.PK_COTACAO <> :COTACAO");
    if (!qualquerFornecedor) {
        comando.Sql += QStringLiteral(" AND TOM.FK_CLIFOR = :FORNECEDOR");
        comando.Params.insert(QStringLiteral("FORNECEDOR"), fornecedor);
    }
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    comando.Params.insert(QStringLiteral("PRODUTO"), produto);
    comando.Params.insert(QStringLiteral("COTACAO"), cotacao);
    return comando;
}

TSqlComando TCotacaoDAO::SQLCondPagtoFornecedor(qint64 cotacao, int fornecedor)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT FK_CONDPAGTO FROM COTACAOFORNECEDOR WHERE FK_COTACAO = :COTACAO AND FK_CLIFOR = :FORNECEDOR");
    comando.Params = {{QStringLiteral("COTACAO"), cotacao}, {QStringLiteral("FORNECEDOR"), fornecedor}};
    return comando;
}

QString TCotacaoDAO::SQLCondicoesPagamento()
{
    return QStringLiteral("SELECT PK_CONDPAGTO, DESCRICAO FROM FATCONDPAGTO ORDER BY PK_CONDPAGTO");
}

TSqlComando TCotacaoDAO::SQLComparativoProduto(qint64 cotacao, const QString& produto)
{
    // G = Q*V + Q*V*I/100; VlrTotal = G - G*D/100 + E, every step numeric(14,4).
    const QString g = QStringLiteral(
        "CAST(CAST(TOM.QUANTIDADE * TOM.VALORUNITARIO AS NUMERIC(14,4)) + "
        "CAST(CAST(CAST(TOM.QUANTIDADE * TOM.VALORUNITARIO AS NUMERIC(14,4)) * COALESCE(CF.IPIENTRADA, 0) "
        "AS NUMERIC(14,4)) / 100 AS NUMERIC(14,4)) AS NUMERIC(14,4))");
    TSqlComando comando;
    comando.Sql = QStringLiteral(
                      "SELECT FIRST 5 COT.PK_COTACAO AS Pk, COT.NUMERO AS Numero, COMP.NOME AS Comprador, "
                      "FORN.NOME AS Fornecedor, FORN.PK_CLIFOR AS Cod_Fornecedor, CI.FK_PRODUTO AS Cod_Prod, "
                      "P.DESCRICAO AS Desc_Produto, TOM.QUANTIDADE AS Qtd, TOM.VALORUNITARIO AS VlrUnit, "
                      "CF.IPIENTRADA AS AliqIpi, TOM.DESCONTO AS PercDesc, TOM.ENCARGOFINAN AS EncargoFin, "
                      "CAST(CAST(%1 - CAST(CAST(%1 * COALESCE(TOM.DESCONTO, 0) AS NUMERIC(14,4)) / 100 "
                      "AS NUMERIC(14,4)) AS NUMERIC(14,4)) + COALESCE(TOM.ENCARGOFINAN, 0) AS NUMERIC(14,4)) "
                      "AS VlrTotal "
                      "FROM COTACAOTOMADA TOM "
                      "INNER JOIN COTACAOITEM CI ON (CI.PK_COTACAOITEM = TOM.FK_COTACAOITEM) "
                      "INNER JOIN COTACAO COT ON (COT.PK_COTACAO = CI.FK_COTACAO) "
                      "INNER JOIN FATPRODUTO P ON (P.PK_PRODUTO = CI.FK_PRODUTO) "
                      "INNER JOIN ALLCLIFOR FORN ON (FORN.PK_CLIFOR = TOM.FK_CLIFOR) "
                      "LEFT JOIN FATCOMPRADOR COMP ON (COMP.PK_COMPRADOR = COT.FK_COMPRADOR) "
                      "LEFT JOIN FATCLASFISCAL CF ON (CF.PK_CLASFISCAL = P.FK_CLASFISCAL) "
                      "WHERE COT.PK_COTACAO = :COTACAO AND CI.FK_PRODUTO = :PRODUTO")
                      .arg(g);
    comando.Params = {{QStringLiteral("COTACAO"), cotacao}, {QStringLiteral("PRODUTO"), produto}};
    return comando;
}

TSqlComando TCotacaoDAO::SQLItemEmTramite(qint64 cotacaoItem)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT CI.PK_COTACAOITEM FROM COTACAOITEM CI WHERE CI.PK_COTACAOITEM = :ITEM AND EXISTS "
        "(SELECT 1 FROM COTACAOITEMPROGENTREGA E WHERE E.FK_COTACAOITEM = CI.PK_COTACAOITEM "
        "AND E.QUANTIDADETRAMITE > 0)");
    comando.Params.insert(QStringLiteral("ITEM"), cotacaoItem);
    return comando;
}

TSqlComando TCotacaoDAO::SQLOperacaoFisicaMacro(const QString& macro)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT FIRST 1 FK_OPERFISICA FROM FATMACRO WHERE PK_MACRO = :MACRO");
    comando.Params.insert(QStringLiteral("MACRO"), macro);
    return comando;
}

QString TCotacaoDAO::SQLClassificacoesProduto()
{
    return QStringLiteral(
        "SELECT CF.PK_CLASFISCAL AS \"Classificação\", CF.DESCRICAO AS \"Descrição\", CF.IPIENTRADA AS \"IPI\" "
        "FROM FATPRODUTOCLASSFISCAL PCF "
        "INNER JOIN FATCLASFISCAL CF ON (CF.PK_CLASFISCAL = PCF.FK_CLASFISCAL) "
        "WHERE PCF.FK_PRODUTO = :Fk_produto "
        "UNION "
        "SELECT CF.PK_CLASFISCAL, CF.DESCRICAO, CF.IPIENTRADA "
        "FROM FATPRODUTO P "
        "INNER JOIN FATCLASFISCAL CF ON (CF.PK_CLASFISCAL = P.FK_CLASFISCAL) "
        "WHERE P.PK_PRODUTO = :Fk_produto");
}

QString TCotacaoDAO::SQLStatus()
{
    return QStringLiteral("SELECT PK_COTACAOSTATUS, DESCRICAO FROM COTACAOSTATUS");
}

int TCotacaoDAO::CompradorPadrao()
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 PK_COMPRADOR FROM FATCOMPRADOR WHERE ATIVO = '1' AND PADRAO = '1' "
                       "ORDER BY PK_COMPRADOR"));
    return linhas.isEmpty() ? 0 : int(kxsql::Key(linhas[0][0]));
}

std::unique_ptr<TKxDataSet> TCotacaoDAO::AbreStatus()
{
    TSqlComando comando;
    comando.Sql = SQLStatus();
    std::unique_ptr<TKxDataSet> dataSet = comando.CriaQuery();
    dataSet->Open();
    return dataSet;
}

TSqlComando TCotacaoDAO::SQLPedidosCotacao(qint64 cotacao)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT DISTINCT PN.DATAGERACAO AS DATA, PN.NUMERO AS NUMERO, KX_SUBSTR(CF.NOME, 1, 50) AS DESCRICAO, "
        "PN.PK_PEDIDONOTA AS PK "
        "FROM COTACAOITEM CI "
        "INNER JOIN COTACAOITEMLINKITEMPEDIDO LNK ON (LNK.FK_COTACAOITEM = CI.PK_COTACAOITEM) "
        "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.PK_ITEMPEDIDONOTA = LNK.FK_ITEMPEDIDONOTA) "
        "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA) "
        "INNER JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = PN.FK_CLIFOR) "
        "WHERE CI.FK_COTACAO = :COTACAO");
    comando.Params.insert(QStringLiteral("COTACAO"), cotacao);
    return comando;
}

namespace {

// The remark a supplier gets: its own, else the quotation's when it is to be sent.
const char* const kObservacao =
    "COALESCE(CFORN.OBS, CASE WHEN COT.ENVIAROBS = '1' THEN COT.OBS END) AS OBSERVACAO";

} // namespace

TSqlComando TCotacaoDAO::SQLCabecalhoPlanilha(qint64 cotacao, int fornecedor)
{
    // One row per supplier with offers in the quotation; the contact and the
    // supplier row are taken once, so a second default contact repeats nothing.
    TSqlComando comando;
    comando.Sql = QStringLiteral(
                      "SELECT CF.PK_CLIFOR AS FK_CLIFOR, CF.NOME AS Fornecedor, COT.PK_COTACAO AS Numero, "
                      "COMP.NOME AS Comprador, CF.CPF AS CNPJ, CT.FONE AS Telefone, CF.EMAIL AS Email, "
                      "COT.CRIACAO AS Data, CFORN.FK_CONDPAGTO, CFORN.ENCARGOFINAN, CFORN.PERCDESCGERAL, %1 "
                      "FROM COTACAO COT "
                      "INNER JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = :FORNECEDOR) "
                      "LEFT JOIN FATCOMPRADOR COMP ON (COMP.PK_COMPRADOR = COT.FK_COMPRADOR) "
                      "LEFT JOIN ALLCONTATOCLIFOR CT ON (CT.PK_CONTATOCLIFOR = (SELECT MIN(C2.PK_CONTATOCLIFOR) "
                      "FROM ALLCONTATOCLIFOR C2 WHERE C2.FK_CLIFOR = CF.PK_CLIFOR AND C2.PADRAO = '1')) "
                      "LEFT JOIN COTACAOFORNECEDOR CFORN ON (CFORN.PK_COTACAOFORNECEDOR = "
                      "(SELECT MIN(F2.PK_COTACAOFORNECEDOR) FROM COTACAOFORNECEDOR F2 "
                      "WHERE F2.FK_COTACAO = COT.PK_COTACAO AND F2.FK_CLIFOR = CF.PK_CLIFOR)) "
                      "WHERE COT.PK_COTACAO = :COTACAO AND EXISTS (SELECT 1 FROM COTACAOITEM CI "
                      "INNER JOIN COTACAOTOMADA TOM ON (TOM.FK_COTACAOITEM = CI.PK_COTACAOITEM) "
                      "WHERE CI.FK_COTACAO = COT.PK_COTACAO AND TOM.FK_CLIFOR = CF.PK_CLIFOR)")
                      .arg(QLatin1String(kObservacao));
    comando.Params = {{QStringLiteral("COTACAO"), cotacao}, {QStringLiteral("FORNECEDOR"), fornecedor}};
    return comando;
}

TSqlComando TCotacaoDAO::SQLItensPlanilha(qint64 cotacao, int fornecedor)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT P.PK_PRODUTO AS CodProduto, P.DESCRICAO AS Descricao, TOM.QUANTIDADE AS Qtd, "
        "CI.FK_UNIDADEFISICA AS UN, TOM.VALORUNITARIO AS VlrUnit, "
        "TOM.QUANTIDADE * TOM.VALORUNITARIO AS VlrSubTot, TOM.QUANTIDADE * TOM.VALORUNITARIO AS VlrTot, "
        "CAST(TOM.QUANTIDADE * CAST(COALESCE(CLF.IPIENTRADA, 0) * TOM.VALORUNITARIO / 100 AS NUMERIC(18,8)) "
        "AS NUMERIC(14,8)) AS IPI, "
        "CLF.IPIENTRADA AS AlqIpi, TOM.ALIQICMS "
        "FROM COTACAOITEM CI "
        "INNER JOIN COTACAOTOMADA TOM ON (TOM.FK_COTACAOITEM = CI.PK_COTACAOITEM AND TOM.FK_CLIFOR = :FORNECEDOR) "
        "INNER JOIN FATPRODUTO P ON (P.PK_PRODUTO = CI.FK_PRODUTO) "
        "LEFT JOIN FATCLASFISCAL CLF ON (CLF.PK_CLASFISCAL = P.FK_CLASFISCAL) "
        "WHERE CI.FK_COTACAO = :COTACAO "
        "ORDER BY CI.NUMEROITEM, CI.PK_COTACAOITEM, TOM.PK_COTACAOTOMADA");
    comando.Params = {{QStringLiteral("COTACAO"), cotacao}, {QStringLiteral("FORNECEDOR"), fornecedor}};
    return comando;
}

namespace {

// The joins the report and its list share: the offers of the quotations with
// their items, products, suppliers and the suppliers' rows of the quotation.
const char* const kFromRelatorio =
    "FROM COTACAO COT "
    "INNER JOIN COTACAOITEM CI ON (CI.FK_COTACAO = COT.PK_COTACAO) "
    "INNER JOIN FATPRODUTO P ON (P.PK_PRODUTO = CI.FK_PRODUTO) "
    "INNER JOIN COTACAOTOMADA TOM ON (TOM.FK_COTACAOITEM = CI.PK_COTACAOITEM) "
    "INNER JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = TOM.FK_CLIFOR) "
    "INNER JOIN ALLEMPRESAS EMP ON (EMP.PK_EMPRESAS = COT.FK_EMPRESA) "
    "LEFT JOIN FATCOMPRADOR COMP ON (COMP.PK_COMPRADOR = COT.FK_COMPRADOR) "
    "LEFT JOIN FATCLASFISCAL CLF ON (CLF.PK_CLASFISCAL = P.FK_CLASFISCAL) "
    "LEFT JOIN COTACAOFORNECEDOR CFORN ON (CFORN.PK_COTACAOFORNECEDOR = "
    "(SELECT MIN(F2.PK_COTACAOFORNECEDOR) FROM COTACAOFORNECEDOR F2 "
    "WHERE F2.FK_COTACAO = COT.PK_COTACAO AND F2.FK_CLIFOR = TOM.FK_CLIFOR)) ";

} // namespace

TSqlComando TCotacaoDAO::SQLRelatorioCotacao(qint64 cotacaoInicial, qint64 cotacaoFinal, bool soVencedores,
                                             bool semValores, bool umFornecedor, qint64 cotacao, int fornecedor,
                                             bool descricaoReduzida)
{
    const QString descricao = descricaoReduzida ? QStringLiteral("P.DESCRICAORED") : QStringLiteral("P.DESCRICAO");
    QString valores;
    if (semValores) {
        const char* const nomes[] = {"VALOR_UNITARIO", "VALOR_TOTAL", "VALOR_FINAL_SUBTOTAL", "VALOR_FINAL_IPI",
                                     "VALOR_FINAL_COM_IPI", "VALOR_FINAL_DESCONTO", "VALOR_TOMADA_DESCONTO",
                                     "PERCENTUAL_ENCARGOS", "VALOR_ENCARGOS", "PERCENTUAL_DESCONTO_GER",
                                     "FORMA_PAGAMENTO", "ALIQICMS", "VALOR_ICMS"};
        QStringList partes;
        for (const char* nome : nomes)
            partes << QStringLiteral("CAST('  ' AS CHAR(2)) AS %1").arg(QLatin1String(nome));
        valores = partes.join(QStringLiteral(", "));
    } else {
        const QString zero = QStringLiteral("CAST(0 AS DECIMAL(15,5))");
        valores = QStringLiteral(
                      "TOM.VALORUNITARIO AS VALOR_UNITARIO, %1 AS VALOR_TOTAL, %1 AS VALOR_FINAL_SUBTOTAL, "
                      "%1 AS VALOR_FINAL_IPI, %1 AS VALOR_FINAL_COM_IPI, %1 AS VALOR_FINAL_DESCONTO, "
                      "TOM.DESCONTO AS VALOR_TOMADA_DESCONTO, CFORN.ENCARGOFINAN AS PERCENTUAL_ENCARGOS, "
                      "%1 AS VALOR_ENCARGOS, CFORN.PERCDESCGERAL AS PERCENTUAL_DESCONTO_GER, "
                      "CP.DESCRICAO AS FORMA_PAGAMENTO, TOM.ALIQICMS AS ALIQICMS, %1 AS VALOR_ICMS")
                      .arg(zero);
    }

    TSqlComando comando;
    comando.Sql =
        QStringLiteral(
            "SELECT COT.PK_COTACAO AS COTACAO_ID, COT.NUMERO AS COTACAO_NUMERO, COT.CRIACAO AS COTACAO_DATA, "
            "CAST(0 AS INTEGER) AS ITEM, CAST(1 AS INTEGER) AS \"TipoRelatorio\", TOM.QUANTIDADE AS ITEM_QTD, "
            "CI.NUMEROITEM, CI.FK_UNIDADEFISICA AS ITEM_UNIDADE, %1 AS ITEM_DESCRICAO, P.PK_PRODUTO AS ITEM_CODIGO, "
            "COALESCE(P.CODIGOALTERNATIVO, ' ') AS ITEM_CODIGO_ALT, "
            "COMP.NOME AS COMPRADOR_NOME, CF.NOME AS FORNECEDOR_NOME, CF.CPF AS FORNECEDOR_CGC, "
            "CF.EMAIL AS FORNECEDOR_EMAIL, CF.RG AS FORNECEDOR_INSCR_ESTAD, CLF.IPIENTRADA AS ITEM_IPI, "
            "COALESCE(EN.ENDERECO || ', ' || EN.NUMERO || ' - ' || EN.COMPLEMENTO, EN.ENDERECO || ', ' || EN.NUMERO, "
            "EN.ENDERECO) AS FORNECEDOR_ENDERECO, EN.FK_UF AS FORNECEDOR_UF, EN.BAIRRO AS FORNECEDOR_BAIRRO, "
            "EN.CEP AS FORNECEDOR_CEP, MUN.MUNICIPIO AS FORNECEDOR_MUNICIPIO, CT.FONE AS FORNECEDOR_TELEFONE, "
            "CT.FAX AS FORNECEDOR_FAX, CT.NOME AS FORNECEDOR_CONTATO, "
            "EMP.PK_EMPRESAS AS EMPRESA_ID, EMP.NOMEEMPRESA AS EMPRESA_NOME, "
            "EMP.NOMEREDUZIDO AS EMPRESA_NOME_REDUZIDO, "
            "(SELECT FIRST 1 US.NOME FROM COTACAOITEM CI2 "
            "LEFT JOIN SCITEMLINKCOTACAOITEM LSC ON (LSC.FK_COTACAOITEM = CI2.PK_COTACAOITEM) "
            "LEFT JOIN SCITEM SCI ON (SCI.PK_SCITEM = LSC.FK_SCITEM) "
            "LEFT JOIN SC ON (SC.PK_SC = SCI.FK_SC) "
            "LEFT JOIN WFCOOPERADOR US ON (US.PK_COOPERADOR = SC.FK_COOPERADOR) "
            "WHERE CI2.FK_COTACAO = COT.PK_COTACAO AND US.NOME IS NOT NULL "
            "ORDER BY SC.PK_SC) AS SOLICITANTE_NOME, "
            "%2, "
            "CAST(' ' AS CHAR(1)) AS FLAG_SOUM, %3, "
            "CASE WHEN TOM.VENCEDOR = '1' THEN '*' ELSE ' ' END AS VENCEDOR "
            "%4"
            "LEFT JOIN FATCONDPAGTO CP ON (CP.PK_CONDPAGTO = CFORN.FK_CONDPAGTO) "
            "LEFT JOIN ALLENDCLIFOR EN ON (EN.PK_ENDCLIFOR = (SELECT MIN(E2.PK_ENDCLIFOR) FROM ALLENDCLIFOR E2 "
            "WHERE E2.FK_CLIFOR = CF.PK_CLIFOR AND E2.ENDDEFAULT = '1' AND E2.COMERCIAL = '1')) "
            "LEFT JOIN ALLMUNICIPIO MUN ON (MUN.PK_MUNICIPIO = EN.FK_MUNICIPIO) "
            "LEFT JOIN ALLCONTATOCLIFOR CT ON (CT.PK_CONTATOCLIFOR = (SELECT MIN(C2.PK_CONTATOCLIFOR) "
            "FROM ALLCONTATOCLIFOR C2 WHERE C2.FK_CLIFOR = CF.PK_CLIFOR AND C2.PADRAO = '1')) "
            "WHERE COT.FK_EMPRESA = :EMPRESA")
            .arg(descricao, valores, QLatin1String(kObservacao), QLatin1String(kFromRelatorio));
    if (umFornecedor) {
        comando.Sql += QStringLiteral(" AND COT.PK_COTACAO = :COTACAO AND TOM.FK_CLIFOR = :FORNECEDOR");
        comando.Params.insert(QStringLiteral("COTACAO"), cotacao);
        comando.Params.insert(QStringLiteral("FORNECEDOR"), fornecedor);
    } else {
        comando.Sql += QStringLiteral(" AND COT.PK_COTACAO BETWEEN :INICIAL AND :FINAL");
        comando.Params.insert(QStringLiteral("INICIAL"), cotacaoInicial);
        comando.Params.insert(QStringLiteral("FINAL"), cotacaoFinal);
    }
    if (soVencedores)
        comando.Sql += QStringLiteral(" AND TOM.VENCEDOR = '1'");
    comando.Sql += QStringLiteral(" ORDER BY COT.PK_COTACAO, CF.NOME, CI.PK_COTACAOITEM, %1").arg(descricao);
    comando.Params.insert(QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa);
    return comando;
}

TSqlComando TCotacaoDAO::SQLListaRelatorio(bool soVencedores)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT DISTINCT COT.PK_COTACAO AS \"Número\", CF.NOME, P.DESCRICAORED %1"
                                 "WHERE COT.FK_EMPRESA = :EMPRESA")
                      .arg(QLatin1String(kFromRelatorio));
    if (soVencedores)
        comando.Sql += QStringLiteral(" AND TOM.VENCEDOR = '1'");
    comando.Sql += QStringLiteral(" ORDER BY 1, 2, 3");
    comando.Params.insert(QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa);
    return comando;
}

TSqlComando TCotacaoDAO::SQLFornecedoresSelecao(bool doProduto, const QString& produto)
{
    TSqlComando comando;
    if (!doProduto) {
        comando.Sql = QStringLiteral(
            "SELECT PK_CLIFOR AS \"Codigo\", NOME AS \"Fornecedor\" FROM ALLCLIFOR WHERE FORNECEDOR = '1'");
        return comando;
    }
    comando.Sql = QStringLiteral(
        "SELECT FP.FK_CLIFOR AS \"Codigo\", CF.NOME AS \"Fornecedor\" "
        "FROM FATFORNECEDORPRODUTO FP "
        "INNER JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = FP.FK_CLIFOR) "
        "WHERE FP.FK_PRODUTO = :PRODUTO AND CF.FORNECEDOR = '1'");
    comando.Params.insert(QStringLiteral("PRODUTO"), produto);
    return comando;
}

TSqlComando TCotacaoDAO::SQLFornecedorProdutoExiste(int fornecedor, const QString& produto)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT COUNT(*) FROM FATFORNECEDORPRODUTO WHERE FK_CLIFOR = :FORNECEDOR AND FK_PRODUTO = :PRODUTO");
    comando.Params.insert(QStringLiteral("FORNECEDOR"), fornecedor);
    comando.Params.insert(QStringLiteral("PRODUTO"), produto);
    return comando;
}
