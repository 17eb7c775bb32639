/*
 * Builds the SQL for the fiscal stock books. The stock counts and their items come back as plain
 * text. The P7 inventory and P3 movement books come back as a statement plus named parameters in a
 * TSqlComando. The inventory handle reads the P7 and P3 columns back by position, so reordering a
 * select list shifts every index there. P3 also checks its group list and turns it into a literal
 * IN filter, falling back to a bound product range when the list holds no codes.
 */
#include "inventariodao.h"

#include "kxexception.h"

#include <QStringList>

// The counts take only keys, written as numbers; everything else is bound.

QString TInventarioDao::GetSqlContagens(int empresa, int status)
{
    // QString::arg fills %1 and %2 from ints, so only digits and a minus sign reach the text.
    // Counts reach the company through their stock place and come back in key order.
    return QStringLiteral("SELECT C.PK_CONTAGEMESTOQUE AS \"ID\", C.DESCRICAO, C.DATAGERACAO AS \"Data Geração\" "
                          "FROM CONTAGEMESTOQUE C JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = C.FK_LOCALESTQ "
                          "WHERE L.FK_EMPRESAS = %1 AND C.STATUS = %2 ORDER BY C.PK_CONTAGEMESTOQUE")
        .arg(empresa)
        .arg(status);
}

QString TInventarioDao::GetSqlItensContagem(int contagem)
{
    // Items come back in item key order, each with its three counts side by side but only the
    // first responsible and date.
    return QStringLiteral("SELECT I.FK_PRODUTO, I.RESPONSAVEL1, I.DATACONTAGEM1, I.CONTAGEM1, I.CONTAGEM2, "
                          "I.CONTAGEM3 FROM CONTAGEMESTOQUEITEM I WHERE I.FK_CONTAGEMESTOQUE = %1 "
                          "ORDER BY I.PK_CONTAGEMESTOQUEITEM")
        .arg(contagem);
}

TSqlComando TInventarioDao::GetSqlModeloP7(int empresa, const QDate& data)
{
    TSqlComando c;
    // Each product-place link of the company gives one row, so a product kept in two places comes
    // twice and the caller sums them. Both subqueries take the latest record on or before :DATA,
    // with the higher key breaking a tie on the same day. A place with no balance yields 0, and a
    // product with no PERM/CO average cost yields null. Products with a blank inventory group are
    // left out, while ones inactivated on the date itself still count.
    c.Sql = QStringLiteral(
        "SELECT P.DESCRICAORED, P.PK_PRODUTO, P.FK_UNIDADEESTOQUE, CF.CLASSIFICACAO, "
        "(SELECT FIRST 1 PM.CUSTOMEDIOUNIT FROM FATPRECOMEDIO PM WHERE PM.TIPOTABELA = 'PERM' "
        "AND PM.FK_EMPRESAS = :EMPRESA AND PM.FK_PRODUTO = P.PK_PRODUTO AND PM.TIPO = 'CO' AND PM.DATA <= :DATA "
        "ORDER BY PM.DATA DESC, PM.PK_PRECOMEDIO DESC) AS VALORUNITARIO, "
        "COALESCE((SELECT FIRST 1 S.SALDO FROM FATSALDOPRODUTO S WHERE S.FK_PRODUTO = P.PK_PRODUTO "
        "AND S.FK_LOCALESTOQUE = L.PK_LOCALESTOQUE AND S.DATA <= :DATA "
        "ORDER BY S.DATA DESC, S.PK_SALDOPRODUTO DESC), 0) AS QUANTIDADE, "
        "G.DESCRICAO AS DECRICAO_GRUPO, P.GRUPOINVENTARIO, T.TIPO "
        "FROM FATPRODUTO P "
        "INNER JOIN FATPRODLOCALEST PL ON (PL.FK_PRODUTO = P.PK_PRODUTO) "
        "INNER JOIN FATLOCALESTOQUE L ON (L.PK_LOCALESTOQUE = PL.FK_LOCALESTOQUE) "
        "LEFT JOIN FATCLASFISCAL CF ON (CF.PK_CLASFISCAL = P.FK_CLASFISCAL) "
        "LEFT JOIN FATGRUPOPROD G ON (G.PK_GRUPOPROD = P.FK_GRUPOPROD) "
        "LEFT JOIN FATLOCALESTOQUETERCEIROS T ON (T.FK_LOCALESTOQUE = L.PK_LOCALESTOQUE) "
        "WHERE COALESCE(TRIM(P.GRUPOINVENTARIO), '') <> '' "
        "AND (P.DATAINATIVADO IS NULL OR P.DATAINATIVADO >= :DATA) "
        "AND L.FK_EMPRESAS = :EMPRESA "
        "ORDER BY P.GRUPOINVENTARIO, CF.CLASSIFICACAO, P.DESCRICAORED");
    // Parameters are bound by name, so :EMPRESA and :DATA need one entry each however often the
    // text uses them.
    c.Params = {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DATA"), data}};
    return c;
}

TSqlComando TInventarioDao::GetSqlModeloP3(int empresa, const QString& produtoInicial, const QString& grupos,
                                           const QString& produtoFinal, const QDate& dataFinal,
                                           const QDate& dataInicial)
{
    // Group codes are one digit each; anything else is refused before it
    // could reach the statement.
    QStringList codigos;
    bool semGrupo = false;
    // SkipEmptyParts drops only empty pieces between commas, so a blank piece such as the middle
    // of "1, ,2" trims to nothing and is refused. Quotes are stripped, so "'1'" and "1" are the
    // same code, while "12" or "A" throws. Repeated codes simply repeat in the IN list.
    for (const QString& parte : grupos.split(u',', Qt::SkipEmptyParts)) {
        QString codigo = parte.trimmed();
        codigo.remove(u'\'');
        if (codigo.size() != 1 || !codigo.at(0).isDigit())
            throw EKxError(QStringLiteral("-Grupo de inventário inválido: %1.").arg(parte.trimmed()));
        // Code 0 stands for products without a group. It stays in the list and also widens the
        // filter to blank groups: "0,3" gives IN ('0', '3') OR a blank GRUPOINVENTARIO.
        if (codigo == QLatin1String("0"))
            semGrupo = true;
        codigos << QStringLiteral("'%1'").arg(codigo);
    }
    QString filtro;
    if (!codigos.isEmpty()) {
        filtro = QStringLiteral(" AND (P.GRUPOINVENTARIO IN (%1)").arg(codigos.join(QStringLiteral(", ")));
        if (semGrupo)
            filtro += QStringLiteral(" OR COALESCE(TRIM(P.GRUPOINVENTARIO), '') = ''");
        filtro += u')';
    } else {
        // With no codes at all (an empty string or commas only), the product keys bound below
        // limit the rows instead, inclusive at both ends.
        filtro = QStringLiteral(" AND P.PK_PRODUTO BETWEEN :PRODUTOINI AND :PRODUTOFIM");
    }
    // Both halves of the UNION share this select list, so their columns line up, and the CASTs
    // give each column one type. ESTOQUE_ANTERIOR is the product's last balance at that place
    // strictly before :DATAINI, or 0. QUANTIDADE takes the entry quantity when it is not zero and
    // the exit quantity otherwise.
    const QString comum = QStringLiteral(
        "CAST(COALESCE((SELECT FIRST 1 S.SALDO FROM FATSALDOPRODUTO S WHERE S.FK_PRODUTO = FME.FK_PRODUTO "
        "AND S.FK_LOCALESTOQUE = FME.FK_LOCALESTOQUE AND S.DATA < :DATAINI ORDER BY S.DATA DESC, "
        "S.PK_SALDOPRODUTO DESC), 0) AS NUMERIC(18,4)) AS ESTOQUE_ANTERIOR, "
        "CAST(COALESCE(TRIM(P.GRUPOINVENTARIO), '') AS VARCHAR(4)) AS PK_GRUPOINVENTARIO, "
        "CAST(P.PK_PRODUTO AS VARCHAR(30)) AS PK_PRODUTO, CAST(P.DESCRICAORED AS VARCHAR(120)) AS DESCRICAO_PRODUTO, "
        "CAST(P.FK_UNIDADEESTOQUE AS VARCHAR(10)) AS UNIDADE_ESTOQUE, "
        "CAST(CF.CLASSIFICACAO AS VARCHAR(20)) AS CLASSIFICACAO_FISCAL, "
        "CAST(FME.DOCUMENTO AS VARCHAR(30)) AS NUMERO, FME.DATA AS DATA, FME.PK_MOVESTOQUE AS LANCAMENTO, "
        "CAST(FME.TIPOLANCAMENTO AS VARCHAR(1)) AS ENTRADA_SAIDA, "
        "CAST(CASE WHEN COALESCE(FME.QUANTENTRADA, 0) <> 0 THEN FME.QUANTENTRADA ELSE COALESCE(FME.QUANTSAIDA, 0) "
        "END AS NUMERIC(18,4)) AS QUANTIDADE, ");
    const QString origem = QStringLiteral(
        " FROM FATMOVESTOQUE FME "
        "INNER JOIN FATPRODUTO P ON (P.PK_PRODUTO = FME.FK_PRODUTO) "
        "INNER JOIN FATLOCALESTOQUE L ON (L.PK_LOCALESTOQUE = FME.FK_LOCALESTOQUE) "
        "LEFT JOIN FATCLASFISCAL CF ON (CF.PK_CLASFISCAL = P.FK_CLASFISCAL) ");
    const QString periodo = QStringLiteral(
        " WHERE L.FK_EMPRESAS = :EMPRESA AND FME.DATA >= :DATAINI AND FME.DATA <= :DATAFIM");
    TSqlComando c;
    // The first half keeps movements tied to an internal control and marks them P. The second
    // keeps movements without one, matched by document number to a note of the company generated
    // in the period, and marks them N. A movement therefore falls in at most one half. The filter
    // begins with AND, so it must follow each WHERE.
    c.Sql = QStringLiteral("SELECT DISTINCT /*MOVIMENTAÇÃO INTERNA*/ ") + comum +
            QStringLiteral("CAST(FME.DESCRICAO AS VARCHAR(60)) AS ESPECIE, CAST('' AS VARCHAR(10)) AS SERIE, "
                           "CAST('' AS VARCHAR(10)) AS FISCAL, CAST(0 AS NUMERIC(18,4)) AS VALOR, "
                           "CAST(0 AS NUMERIC(18,4)) AS IPI, CAST('P' AS VARCHAR(1)) AS PRODUCAO, "
                           "CAST('' AS VARCHAR(400)) AS OBSERVACAO") +
            origem + QStringLiteral("INNER JOIN FATCONTROLEINTERNOADJ ADJ ON (ADJ.PK_CONTROLEINTERNOADJ = "
                                    "FME.FK_CONTROLEINTERNOADJ)") +
            periodo + filtro + QStringLiteral(" UNION SELECT DISTINCT /*MOVIMENTAÇÃO EXTERNA*/ ") + comum +
            QStringLiteral(
                "CAST(FME.DESCRICAO AS VARCHAR(60)) AS ESPECIE, CAST(N.FK_SERIENOTA AS VARCHAR(10)) AS SERIE, "
                "CAST(I.FK_CFOP AS VARCHAR(10)) AS FISCAL, CAST(COALESCE(IMP.BASEIPI, 0) AS NUMERIC(18,4)) AS VALOR, "
                "CAST(COALESCE(IMP.VLRIPI, 0) AS NUMERIC(18,4)) AS IPI, CAST('N' AS VARCHAR(1)) AS PRODUCAO, "
                "CAST('' AS VARCHAR(400)) AS OBSERVACAO") +
            origem +
            QStringLiteral("INNER JOIN PEDIDONOTA PN ON (PN.NUMERO = FME.DOCUMENTO AND PN.FK_EMPRESA = :EMPRESA AND PN.DATAGERACAO >= :DATAINI "
                           "AND PN.DATAGERACAO <= :DATAFIM) "
                           "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                           "LEFT JOIN ITEMPEDIDONOTA I ON (I.FK_PEDIDONOTA = PN.PK_PEDIDONOTA AND "
                           "I.FK_PRODUTO = FME.FK_PRODUTO) "
                           "LEFT JOIN PEDIDONOTAIMPOSTO IMP ON (IMP.PK_PEDIDONOTAIMPOSTO = I.FK_PEDIDONOTAIMPOSTO)") +
            periodo + QStringLiteral(" AND FME.FK_CONTROLEINTERNOADJ IS NULL") + filtro;
    c.Params = {{QStringLiteral("EMPRESA"), empresa},
                {QStringLiteral("DATAINI"), dataInicial},
                {QStringLiteral("DATAFIM"), dataFinal}};
    // The range parameters exist only when the range filter is in the text.
    if (codigos.isEmpty()) {
        c.Params.insert(QStringLiteral("PRODUTOINI"), produtoInicial);
        c.Params.insert(QStringLiteral("PRODUTOFIM"), produtoFinal);
    }
    return c;
}
