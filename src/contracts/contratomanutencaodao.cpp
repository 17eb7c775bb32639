/*
 * Builds the SQL the contract screens and runs use. Most methods return the query and its named
 * parameters as a TSqlComando without running it. ProximoNumero and the two payment-term lookups
 * read their value at once. The billing queries share one builder, Faturaveis, which fixes the
 * billable-item conditions and adds the optional filters. The client list and the billing run then
 * add their own columns, conditions and order. GetSQLConsulta and GetSQLDespesasExtras take the
 * company from the session instead of a parameter.
 */
#include "contratomanutencaodao.h"

#include "kxconnection.h"
#include "runtimesession.h"

QString TContratoManutencaoDAO::ProximoNumero(int empresa)
{
    // The generator name is the fixed prefix plus the company number, so each company counts on
    // its own. For example, company 3 uses NEXTPEDIDOCONTRATO3.
    const qint64 valor =
        GetDefaultConnection()->GenId(QStringLiteral("NEXTPEDIDOCONTRATO") + QString::number(empresa), 1);
    // Zero-padded to six digits, so 42 becomes 000042. A value above 999999 keeps all its digits,
    // because the field width only pads.
    return QStringLiteral("%1").arg(valor, 6, 10, QLatin1Char('0'));
}

TSqlComando TContratoManutencaoDAO::GetSQLReajustesMes(int empresa, const QDate& primeiroDia, const QDate& ultimoDia)
{
    // BETWEEN includes both ends, so the caller passes the first and last day of the month. Rows
    // with the same date come newest key first.
    return {QStringLiteral("SELECT C.PK_CONTRATO, C.NUMEROCONTRATO, C.FK_CLIFOR, CF.NOME, R.PK_CONTRATOITEMREAJUSTE, "
                           "R.DATAREAJUSTE, R.ATIVO, R.FK_CONTRATOITEM "
                           "FROM CONTRATOITEMREAJUSTE R "
                           "JOIN CONTRATOITEM I ON I.PK_CONTRATOITEM = R.FK_CONTRATOITEM "
                           "JOIN CONTRATO C ON C.PK_CONTRATO = I.FK_CONTRATO "
                           "LEFT JOIN ALLCLIFOR CF ON CF.PK_CLIFOR = C.FK_CLIFOR "
                           "WHERE R.ATIVO = '1' AND C.FK_EMPRESA = :EMPRESA "
                           "AND R.DATAREAJUSTE BETWEEN :INICIO AND :FIM "
                           "ORDER BY R.DATAREAJUSTE DESC, R.PK_CONTRATOITEMREAJUSTE DESC"),
            {{QStringLiteral("EMPRESA"), empresa},
             {QStringLiteral("INICIO"), primeiroDia},
             {QStringLiteral("FIM"), ultimoDia}}};
}

TSqlComando TContratoManutencaoDAO::GetSQLTabelaPreco(int tabela, const QString& produto)
{
    // The join adds no column. It only drops prices whose table row is missing.
    return {QStringLiteral("SELECT PV.DESCONTOMAXIMO FROM FATPRECOVENDA PV "
                           "JOIN FATTABPRECO T ON T.PK_TABPRECO = PV.FK_TABPRECO "
                           "WHERE PV.FK_TABPRECO = :TABELA AND PV.FK_PRODUTO = :PRODUTO"),
            {{QStringLiteral("TABELA"), tabela}, {QStringLiteral("PRODUTO"), produto}}};
}

TSqlComando TContratoManutencaoDAO::GetSQLConsulta(qint64 cliente, const QString& registro, const QVector<int>& status)
{
    TSqlComando comando;
    QString sql = QStringLiteral(
        "SELECT CF.NOME AS \"Nome do Cliente\", CU.NOME AS \"Nome do Cliente em uso\", "
        "CS.FK_CLIFOR AS \"Cód Cliente\", CS.NUMEROCONTRATO AS \"Número Contrato\", "
        "CS.PK_CONTRATO AS \"Código\", CS.PK_CONTRATO, CS.DATAINICIOVALIDADE AS \"Início\", "
        "CS.DATAFINALVALIDADE AS \"Término\", CS.FK_CONTRATOSTATUS AS \"Código do Status\", "
        "UPPER(ST.DESCRICAO) AS \"Descrição do Status\", CS.SEUPEDIDO AS \"Seu Pedido\", "
        "(SELECT MAX(LS.DATA) FROM CONTRATOLOGSTATUS LS WHERE LS.FK_CONTRATO = CS.PK_CONTRATO) "
        "AS \"Data modificação\" "
        "FROM CONTRATO CS "
        "INNER JOIN ALLCLIFOR CF ON CF.PK_CLIFOR = CS.FK_CLIFOR "
        "LEFT JOIN ALLCLIFOR CU ON CU.PK_CLIFOR = CS.FK_CLIENTEEMUSO "
        "LEFT JOIN CONTRATOSTATUS ST ON ST.PK_CONTRATOSTATUS = CS.FK_CONTRATOSTATUS "
        "WHERE CS.FK_EMPRESA = :EMPRESA");
    // The company always comes from the session, never from the caller.
    comando.Params.insert(QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa);
    if (cliente != 0) {
        sql += QStringLiteral(" AND CS.FK_CLIFOR = :CLIENTE");
        comando.Params.insert(QStringLiteral("CLIENTE"), cliente);
    }
    // A blank or spaces-only number adds no condition. Otherwise the trimmed number must match
    // exactly.
    if (!registro.trimmed().isEmpty()) {
        // A contract holding the licence in several items is listed once.
        sql += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM CONTRATOITEM CI "
            "INNER JOIN CONTRATOITEMPRODLTREGISTRO CIR ON CIR.FK_CONTRATOITEM = CI.PK_CONTRATOITEM "
            "INNER JOIN PRODUTOLOTEREGISTRO PLR ON PLR.PK_PRODUTOLOTEREGISTRO = CIR.FK_PRODUTOLOTEREGISTRO "
            "WHERE CI.FK_CONTRATO = CS.PK_CONTRATO AND PLR.REGISTRO = :REGISTRO)");
        comando.Params.insert(QStringLiteral("REGISTRO"), registro.trimmed());
    }
    // Status codes are written into the SQL as integers joined by OR. For example, {3, 6} adds "
    // AND (CS.FK_CONTRATOSTATUS = 3 OR CS.FK_CONTRATOSTATUS = 6)". An empty list keeps every
    // status.
    if (!status.isEmpty()) {
        QStringList condicoes;
        for (int codigo : status)
            condicoes << QStringLiteral("CS.FK_CONTRATOSTATUS = %1").arg(codigo);
        sql += QStringLiteral(" AND (") + condicoes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    sql += QStringLiteral(" ORDER BY CF.NOME");
    comando.Sql = sql;
    return comando;
}

TSqlComando TContratoManutencaoDAO::GetSQLContratosCliente(qint64 empresa, qint64 cliente)
{
    return {QStringLiteral("SELECT PK_CONTRATO FROM CONTRATO WHERE FK_CLIFOR = :CLIENTE AND FK_EMPRESA = :EMPRESA"),
            {{QStringLiteral("CLIENTE"), cliente}, {QStringLiteral("EMPRESA"), empresa}}};
}

TSqlComando TContratoManutencaoDAO::GetSQLModalidadeServico()
{
    return {QStringLiteral("SELECT PK_MODALIDADESERVICO AS \"Código\", DESCRICAO AS \"Descrição\" "
                           "FROM MODALIDADESERVICO ORDER BY DESCRICAO"),
            {}};
}

TSqlComando TContratoManutencaoDAO::GetSQLItensRemessa(qint64 empresa, const QString& numero)
{
    // Only contracts at status 3 and products of kind 'P' are returned. CI.* brings every item
    // column after the three named ones.
    return {QStringLiteral("SELECT PROD.PK_PRODUTO, PROD.DESCRICAO, CTR.PK_CONTRATO, CI.* "
                           "FROM CONTRATO CTR "
                           "INNER JOIN CONTRATOITEM CI ON CI.FK_CONTRATO = CTR.PK_CONTRATO "
                           "INNER JOIN FATPRODUTO PROD ON PROD.PK_PRODUTO = CI.FK_PRODUTO "
                           "WHERE CTR.FK_EMPRESA = :EMPRESA AND CTR.NUMEROCONTRATO = :NUMERO "
                           "AND CTR.FK_CONTRATOSTATUS = 3 AND PROD.PRODUTOSERVICO = 'P'"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("NUMERO"), numero}}};
}

TSqlComando TContratoManutencaoDAO::GetSQLItensRemessaProdutos(qint64 empresa, const QString& numero,
                                                               const QStringList& produtos)
{
    // The product filter is appended to the base query, so it inherits the same company, number,
    // status and kind conditions.
    TSqlComando comando = GetSQLItensRemessa(empresa, numero);
    QStringList marcas;
    // Blank entries are skipped and do not use up a parameter number, so the names stay
    // consecutive. For example, ["A", " ", "B"] gives :PRODUTO0 and :PRODUTO1.
    for (const QString& produto : produtos) {
        if (produto.trimmed().isEmpty())
            continue;
        const QString nome = QStringLiteral("PRODUTO%1").arg(marcas.size());
        marcas << QLatin1Char(':') + nome;
        comando.Params.insert(nome, produto.trimmed());
    }
    // When no product is non-blank, the base query is returned without a product filter.
    if (!marcas.isEmpty())
        comando.Sql += QStringLiteral(" AND PROD.PK_PRODUTO IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    return comando;
}

TSqlComando TContratoManutencaoDAO::GetSQLLotesProduto(const QString& produto)
{
    return {QStringLiteral("SELECT PK_PRODUTOLOTE FROM PRODUTOLOTE WHERE FK_PRODUTO = :PRODUTO"),
            {{QStringLiteral("PRODUTO"), produto}}};
}

// --- contract billing

const QString TContratoManutencaoDAO::TabelaSelecao = QStringLiteral("CONTRATOFATURARSEL");

namespace contratomanutencaodao {

// The joins and conditions the client list and the billing run share.
TSqlComando Faturaveis(const QString& colunas, int empresa, const QDate& data, const TFiltroFaturamento& filtro)
{
    // colunas is pasted into the SQL as given. DISTINCT removes the extra rows the item join
    // makes, one per billable item of a contract. An item is skipped while suspended: a suspension
    // ending on the date itself still excludes it, because the end must fall before :DATA.
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT DISTINCT ") + colunas +
                  QStringLiteral(
                      " FROM CONTRATO ctr "
                      "INNER JOIN ALLCLIFOR cli ON cli.pk_clifor = ctr.fk_clifor "
                      "INNER JOIN CONTRATOITEM item ON item.fk_contrato = ctr.pk_contrato "
                      "INNER JOIN FATPRODUTO prod ON prod.pk_produto = item.fk_produto "
                      "WHERE ctr.fk_empresa = :EMPRESA "
                      "AND ctr.fk_contratostatus IN (1,2,3,6,7,8) "
                      "AND (ctr.datafinalvalidade IS NULL OR ctr.datafinalvalidade >= :DATA "
                      "OR COALESCE(ctr.contratonaoexpira, '0') = '1') "
                      "AND item.situacao = 'A' "
                      "AND (item.datainiciosuspensaocobranca IS NULL OR item.dataterminosuspensaocobranca < :DATA) "
                      "AND (item.datafinalvalidade IS NULL OR item.datafinalvalidade >= :DATA)");
    // One DATA parameter serves every date comparison above.
    comando.Params = {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DATA"), data}};
    // filtra appends a condition only for a positive key; 0 or a negative value leaves the filter
    // out. All three calls below pass literal column and parameter names.
    const auto filtra = [&](qint64 valor, const char* coluna, const char* nome) {
        if (valor <= 0)
            return;
        comando.Sql += QStringLiteral(" AND %1 = :%2").arg(QLatin1String(coluna), QLatin1String(nome));
        comando.Params.insert(QString::fromLatin1(nome), valor);
    };
    filtra(filtro.pk_GrupoProd, "prod.fk_grupoprod", "GRUPO");
    filtra(filtro.pk_contratoTipo, "ctr.fk_contratotipo", "TIPO");
    filtra(filtro.fk_periodocobranca, "item.fk_periodocobranca", "PERIODO");
    return comando;
}

} // namespace contratomanutencaodao

TSqlComando TContratoManutencaoDAO::GetSQLClientesFaturar(int empresa, const QDate& data,
                                                          const TFiltroFaturamento& filtro)
{
    // faturar is a constant empty CHAR(1) column. ORDER BY 2, 4 sorts by client name, then
    // contract number.
    TSqlComando comando = contratomanutencaodao::Faturaveis(
        QStringLiteral("cli.pk_clifor, cli.nome, ctr.pk_contrato, ctr.numerocontrato, "
                       "CAST('' AS CHAR(1)) AS faturar"),
        empresa, data, filtro);
    comando.Sql += QStringLiteral(" ORDER BY 2, 4");
    return comando;
}

TSqlComando TContratoManutencaoDAO::GetSQLContratosFaturar(int empresa, const QDate& data,
                                                           const TFiltroFaturamento& filtro, bool selecionados,
                                                           const QString& letraInicial, const QString& letraFinal)
{
    TSqlComando comando = contratomanutencaodao::Faturaveis(
        QStringLiteral("cli.pk_clifor, cli.nome, ctr.pk_contrato, ctr.fk_contratotipo, ctr.numerocontrato, "
                       "ctr.geranotacontrato"),
        empresa, data, filtro);
    // Keeps only the contracts found in the selection table, by key.
    if (selecionados)
        comando.Sql += QStringLiteral(" AND ctr.pk_contrato IN (SELECT s.pk_contrato FROM ") + TabelaSelecao +
                       QStringLiteral(" s)");
    // Both letters must be non-blank, or neither bound applies. Only the first character of each
    // is used, so "Alfa" and "Carlos" select names starting from A through C.
    if (!letraInicial.trimmed().isEmpty() && !letraFinal.trimmed().isEmpty()) {
        comando.Sql += QStringLiteral(" AND KX_SUBSTR(cli.nome, 1, 1) >= :LETRAINICIAL "
                                      "AND KX_SUBSTR(cli.nome, 1, 1) <= :LETRAFINAL");
        comando.Params.insert(QStringLiteral("LETRAINICIAL"), letraInicial.trimmed().left(1));
        comando.Params.insert(QStringLiteral("LETRAFINAL"), letraFinal.trimmed().left(1));
    }
    // One row per contract, a client's contracts together and in number order.
    comando.Sql += QStringLiteral(" ORDER BY 2, 1, 5, 3");
    return comando;
}

TSqlComando TContratoManutencaoDAO::GetSQLDespesasExtras(qint64 cliente, const QDate& data)
{
    // COBRADO = '0' keeps only unbilled rows. The cast drops the time, so every expense on the
    // date itself is included.
    return {QStringLiteral("SELECT * FROM DESPESASEXTRASCLIENTE WHERE FK_CLIFOR = :CLIENTE AND FK_EMPRESA = :EMPRESA "
                           "AND CAST(DATADESPESA AS DATE) <= :DATA AND COBRADO = '0' "
                           "ORDER BY DATADESPESA, PK_DESPESASEXTRASCLIENTE"),
            {{QStringLiteral("CLIENTE"), cliente},
             {QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa},
             {QStringLiteral("DATA"), data}}};
}

qint64 TContratoManutencaoDAO::GetCondPagtoEspecial()
{
    // FIRST 1 with ORDER BY takes the lowest key among the matching terms.
    const QVariant valor =
        TSqlComando{QStringLiteral("SELECT FIRST 1 PK_CONDPAGTO FROM FATCONDPAGTO WHERE FK_CONDPAGTOESPEC = 5 "
                                   "ORDER BY PK_CONDPAGTO"),
                    {}}
            .PrimeiroValor();
    // No row and a NULL key both give 0.
    return valor.isValid() && !valor.isNull() ? valor.toLongLong() : 0;
}

qint64 TContratoManutencaoDAO::GetCondPagtoVista()
{
    // The description is upper-cased before LIKE, so "Vista" or "vista" also matches.
    const QVariant valor =
        TSqlComando{QStringLiteral("SELECT FIRST 1 PK_CONDPAGTO FROM FATCONDPAGTO "
                                   "WHERE UPPER(DESCRICAO) LIKE '%VISTA%' ORDER BY PK_CONDPAGTO"),
                    {}}
            .PrimeiroValor();
    // As in GetCondPagtoEspecial, no row or a NULL key gives 0.
    return valor.isValid() && !valor.isNull() ? valor.toLongLong() : 0;
}
