#include "cotacaodao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxsql.h"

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
        "CI.FK_PRODUTO, CI.DESCRICAO, CI.DESCRICAORED, SUM(TOM.VALORUNITARIO) AS \"Valor\", "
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
        "TOM.DESCONTO, TOM.ENCARGOFINAN");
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
