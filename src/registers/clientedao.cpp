/*
 * Builds the client statements as TSqlComando values, SQL text plus named parameters, without
 * running them. For credit data it chooses between the client's own limit and a per-company limit
 * table, depending on the company's commercial preference, and may bind the head office's key
 * instead. The seller portfolio splices either a parameter or the server's date function into its
 * text. The other statements are fixed text with at most one bound value.
 */
#include "clientedao.h"

#include "config.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

TSqlComando TClienteDAO::SqlDadosCredito(qint64 cliFor)
{
    // Reads the session company and the general configuration on every call, then delegates to the
    // three-argument form.
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return SqlDadosCredito(cliFor, empresa,
                           GetConfigGeral()->GetValue(QStringLiteral("LimiteCreditoPorMatriz")).toString());
}

TSqlComando TClienteDAO::SqlDadosCredito(qint64 cliFor, TEmpresa* empresa, const QString& limitePorMatriz)
{
    TSqlComando comando;
    comando.Params.insert(QStringLiteral("PK_CLIFOR"), cliFor);
    // A null, inactive or empty company means no preference is read, which falls through to the
    // client's own limit.
    TPrefComercial* preferencia =
        empresa && empresa->Active() && !empresa->IsEmpty() ? empresa->GetPrefComercial() : nullptr;
    // The per-company path needs an active, non-empty preference with UtilizarLimiteCreditoEmpresa
    // set; anything else reads allclifor.limiteCredito.
    const bool porEmpresa = preferencia && preferencia->Active() && !preferencia->IsEmpty() &&
                            preferencia->GetFieldAsBoolean(TPrefComercial::UtilizarLimiteCreditoEmpresa);
    if (!porEmpresa) {
        comando.Sql = QStringLiteral("SELECT cf.fk_condPagto, cf.limiteCredito, cp.descricao, cf.DataCadastro "
                                     "FROM allclifor cf LEFT JOIN fatcondPagto cp ON cp.pk_condPagto = cf.fk_condPagto "
                                     "WHERE cf.pk_clifor = :PK_CLIFOR");
        return comando;
    }
    // Any parameter text other than "0" after trimming, even an empty one, turns on the head
    // office lookup. For example, "1" with fk_matriz 12 binds PK_EMPRESAS 12, while "0", or a null
    // or non-positive fk_matriz, keeps the company's own key.
    qint64 limiteDa = empresa->GetFieldAsLargeInt(TEmpresa::PK_Empresas);
    // A head office without a head office of its own keeps its own limit.
    if (limitePorMatriz.trimmed() != QLatin1String("0") && !empresa->IsFieldNull(TEmpresa::fk_matriz) &&
        empresa->GetFieldAsLargeInt(TEmpresa::fk_matriz) > 0)
        limiteDa = empresa->GetFieldAsLargeInt(TEmpresa::fk_matriz);
    // The LM condition sits in WHERE rather than in the join, which is why the left join still
    // drops a client with no limit row for that company.
    comando.Sql = QStringLiteral("SELECT cf.fk_condPagto, lm.limiteCredito, cp.descricao, cf.DataCadastro "
                                 "FROM allclifor cf LEFT JOIN fatcondPagto cp ON cp.pk_condPagto = cf.fk_condPagto "
                                 "LEFT JOIN ALLCLIFORLIMITECREDITO LM ON LM.PK_CLIFOR = cf.pk_clifor "
                                 "WHERE cf.pk_clifor = :PK_CLIFOR AND LM.PK_EMPRESAS = :PK_EMPRESAS");
    comando.Params.insert(QStringLiteral("PK_EMPRESAS"), limiteDa);
    return comando;
}

TSqlComando TClienteDAO::SqlClientesVendedor(qint64 cooperador, const QDate& data)
{
    TSqlComando comando;
    // With an invalid date the server function is written into the text twice and DATA is never
    // bound. With a valid date, :DATA appears twice and is bound once below.
    const QString dia = data.isValid() ? QStringLiteral(":DATA") : QStringLiteral("KX_CURRENT_DATE()");
    // A null start or end leaves the assignment open on that side, so a row with both null counts
    // on any date.
    comando.Sql = QStringLiteral("SELECT DISTINCT fvc.fk_clifor, acf.nome, fvc.fk_vendedor, fvc.datainicio, "
                                 "fvc.datatermino, fvc.pk_vendedorcliente FROM fatvendedorcliente fvc "
                                 "INNER JOIN allclifor acf ON acf.pk_clifor = fvc.fk_clifor "
                                 "WHERE (acf.cliente = '1' OR acf.precliente = '1') "
                                 "AND (fvc.datainicio IS NULL OR fvc.datainicio <= ") +
                  dia + QStringLiteral(") AND (fvc.datatermino IS NULL OR fvc.datatermino >= ") + dia +
                  QStringLiteral(") AND fvc.fk_vendedor IN (SELECT v.pk_clifor FROM allclifor v "
                                 "WHERE v.vendedor = '1' AND v.fk_cooperadorvendedor = :FK_COOPERADOR)");
    comando.Params.insert(QStringLiteral("FK_COOPERADOR"), cooperador);
    // DATA is added only when the text uses it, keeping placeholders and parameters in step.
    if (data.isValid())
        comando.Params.insert(QStringLiteral("DATA"), data);
    return comando;
}

TSqlComando TClienteDAO::SqlVendedoresCooperador(qint64 cooperador)
{
    // Only records flagged as sellers are returned.
    return {QStringLiteral("SELECT PK_CLIFOR FROM ALLCLIFOR WHERE FK_COOPERADORVENDEDOR = :FK_COOPERADOR "
                           "AND vendedor = '1'"),
            {{QStringLiteral("FK_COOPERADOR"), cooperador}}};
}

TSqlComando TClienteDAO::SqlClientePorReferencia(const QString& referencia)
{
    // The cast gives the parameter its own wide text type instead of taking it from the REFERENCIA
    // column.
    return {QStringLiteral("SELECT PK_CLIFOR, TIPOPESSOA FROM ALLCLIFOR "
                           "WHERE REFERENCIA = CAST(:REFERENCIA AS VARCHAR(8191)) AND CLIENTE = '1'"),
            {{QStringLiteral("REFERENCIA"), referencia}}};
}

TSqlComando TClienteDAO::SqlNomeCliFor(qint64 cliFor)
{
    return {QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :PK_CLIFOR"),
            {{QStringLiteral("PK_CLIFOR"), cliFor}}};
}

TSqlComando TClienteDAO::SqlConferenciaImportacao()
{
    // The CAST gives ERRO a text type 255 wide, so the result carries a column the import check
    // can write into.
    return {QStringLiteral(
                "SELECT C.PK_CLIFOR AS Codigo, C.NOME, C.REFERENCIA, C.CPF, C.FK_ATIVIDADEEMPRESA, C.FONE, "
                "C.TIPOPESSOA, E.CNPJ_CPF, E.CEP, E.BAIRRO, E.ENDERECO, E.NUMERO, E.FK_UF, E.IE, M.MUNICIPIO, "
                "M.CODIBGE, P.NOMEPAIS, A.DESCRICAO, CAST('' AS VARCHAR(255)) AS ERRO "
                "FROM ALLCLIFOR C "
                "LEFT JOIN ALLENDCLIFOR E ON E.FK_CLIFOR = C.PK_CLIFOR "
                "LEFT JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO "
                "LEFT JOIN ALLPAIS P ON P.PK_PAIS = E.FK_PAIS "
                "LEFT JOIN ALLATIVIDADEEMPRESA A ON A.PK_ATIVIDADEEMPRESA = C.FK_ATIVIDADEEMPRESA "
                "WHERE C.CLIENTE = '1' OR C.FORNECEDOR = '1'"),
            {}};
}
