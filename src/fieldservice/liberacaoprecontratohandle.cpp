/*
 * Backs the release of pre-contracts. It builds the statements that list pre-contracts and their
 * items, weighs item prices against the price table's tolerance and the user's authorisations, and
 * checks that each marked pre-contract has its required data. Last, it turns the marked
 * pre-contracts into contracts. Libera checks nothing itself, so VerificaAlcada and
 * VerificaPreContratos have to run before it. Every member is static and shares only the default
 * connection and the session's company and authorisation objects.
 */
#include "liberacaoprecontratohandle.h"

#include "checkautorizacao.h"
#include "empresa.h"
#include "limitecreditohandle.h"
#include "prefcomercial.h"

#include "kxconnection.h"
#include "kxsql.h"
#include "runtimesession.h"

namespace liberacaoprecontrato {

// Null or invalid gives a default-constructed TKxDecimal, and a TKxDecimal passes through. Any
// other value is parsed from its string form.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return {};
    if (valor.canConvert<TKxDecimal>() && valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    TKxDecimal::TryParse(valor.toString(), &d);
    return d;
}

// A value made only of spaces counts as empty, like a null.
bool Vazio(const QVariant& valor)
{
    return valor.isNull() || !valor.isValid() || valor.toString().trimmed().isEmpty();
}

QString EmBranco(const QString& rotulo)
{
    return QStringLiteral("O campo ") + rotulo + QStringLiteral(" não pode estar em branco!");
}

// Credit limits apply only when the session company is open and its commercial preferences are
// open with the flag set. Any missing piece means no credit check.
bool UtilizaLimiteCredito()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa || !empresa->Active() || empresa->IsEmpty())
        return false;
    TPrefComercial* preferencia = empresa->GetPrefComercial();
    return preferencia && preferencia->Active() && !preferencia->IsEmpty()
           && preferencia->GetFieldAsBoolean(TPrefComercial::utilizarLimiteCredito);
}

} // namespace liberacaoprecontrato

TSqlComando TLiberacaoPreContratoHandle::SqlPreContratos(int empresa, const QDate& inicial, const QDate& final)
{
    // The kind 'P' is fixed and the status is bound from StatusPreContrato. Both issue dates are
    // inclusive.
    return {QStringLiteral(
                "SELECT CC.PK_CONTRATOSERVICO,CC.NUMERO,CC.EMISSAO,CC.TOTALCONTRATOSERVICO,CC.FK_CLIFOR,"
                "CC.FK_STATUSCONTRATOSERVICO,\r\nSCS.DESCRICAO,CF.NOMERESUMIDO,CC.FK_TABPRECO\r\n"
                "FROM FATCONTRATOSERVICO CC\r\n"
                "JOIN FATSTATUSCONTRATOSERVICO  SCS ON (SCS.PK_STATUSCONTRATOSERVICO = CC.FK_STATUSCONTRATOSERVICO)\r\n"
                "JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = CC.FK_CLIFOR)\r\n"
                "WHERE CC.FK_EMPRESAS = :PK_EMPRESAS\r\n"
                "AND CC.TIPOCONTRATOSERVICO = 'P'\r\n"
                "AND CC.FK_STATUSCONTRATOSERVICO = (:FK_STATUSCONTRATOSERVICO)\r\n"
                "AND CC.EMISSAO >= :DATAINICIAL\r\n"
                "AND CC.EMISSAO <= :DATAFINAL\r\n"
                "ORDER BY CC.NUMERO"),
            {{QStringLiteral("PK_EMPRESAS"), empresa},
             {QStringLiteral("FK_STATUSCONTRATOSERVICO"), StatusPreContrato},
             {QStringLiteral("DATAINICIAL"), inicial},
             {QStringLiteral("DATAFINAL"), final}}};
}

TSqlComando TLiberacaoPreContratoHandle::SqlItens(qint64 contrato)
{
    return {QStringLiteral("SELECT CSI.NUMEROITEM,CSI.FK_PRODUTO,CSI.QTDE,CSI.FATOR,CSI.QTDEDIAS,\r\n"
                           "CSI.PRECOUNITARIO,PRUNITARIOREAL,DATAINICIOVALIDADE,DATAFINALVALIDADE,P.DESCRICAORED,\r\n"
                           "CSI.FK_CONTRATOSERVICO,CSI.PK_CONTRATOSERVICOITEM\r\n"
                           "FROM FATCONTRATOSERVICOITEM CSI\r\n"
                           "JOIN FATPRODUTO P ON (P.PK_PRODUTO = CSI.FK_PRODUTO)\r\n"
                           "WHERE CSI.FK_CONTRATOSERVICO = :PK_CONTRATOSERVICO\r\n"
                           "ORDER BY CSI.NUMEROITEM"),
            {{QStringLiteral("PK_CONTRATOSERVICO"), contrato}}};
}

bool TLiberacaoPreContratoHandle::PrecoNaTolerancia(qint64 tabPreco, const QString& produto, const TKxDecimal& preco)
{
    using liberacaoprecontrato::Decimal;
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT TOLERANCIAMAX, TOLERANCIAMIN, PRECO FROM FATPRECOVENDA "
                                     "WHERE FK_PRODUTO = :PRODUTO AND FK_TABPRECO = :TABPRECO"),
                      {{QStringLiteral("PRODUTO"), produto.trimmed()}, {QStringLiteral("TABPRECO"), tabPreco}});
    // A product missing from the price table is accepted at any price.
    if (linhas.isEmpty())
        return true;
    const TKxDecimal cem = TKxDecimal::FromInt(100);
    const TKxDecimal tabela = Decimal(linhas[0][2]);
    // Example: table price 100 with minimum tolerance 5 and maximum 10 gives bounds 95 and 110. A
    // price of 94.99 is then out, and 110 is in.
    const TKxDecimal inferior = (tabela - Decimal(linhas[0][1]) / cem * tabela).Rescaled(4);
    const TKxDecimal superior = ((Decimal(linhas[0][0]) / cem + TKxDecimal::FromInt(1)) * tabela).Rescaled(4);
    return inferior <= preco && preco <= superior;
}

void TLiberacaoPreContratoHandle::VerificaAlcada(qint64 contrato, qint64 tabPreco, QSet<QString>& naoAutorizados,
                                                 QSet<QString>& solicitados)
{
    using liberacaoprecontrato::Decimal;
    const TSqlComando itens = SqlItens(contrato);
    TCheckAutorizacao* autorizacao = CheckAutorizacao();
    // Handles each item of the contract, keyed by its contract item key as text.
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), itens.Sql, itens.Params)) {
        const QString produto = kxsql::Text(linha[1]).trimmed();
        const TKxDecimal preco = Decimal(linha[5]);
        const qint64 item = kxsql::Key(linha[11]);
        const QString chave = QString::number(item);
        // An item goes to naoAutorizados only when its price is out of tolerance and the
        // authorisation check fails. Because of the && order, an item already listed skips the
        // authorisation call.
        if (!PrecoNaTolerancia(tabPreco, produto, preco) && !naoAutorizados.contains(chave)
            && !autorizacao->Autorizado(item, TipoDocumento, Atividade, preco.ToDouble()))
            naoAutorizados.insert(chave);
        // Pending requests are recorded for every item, whether or not its price is within
        // tolerance.
        if (!solicitados.contains(chave) && autorizacao->Solicitado(item, TipoDocumento, Atividade, preco))
            solicitados.insert(chave);
    }
}

QString TLiberacaoPreContratoHandle::Pendencia(qint64 cliente, qint64 contrato)
{
    using liberacaoprecontrato::EmBranco;
    using liberacaoprecontrato::Vazio;
    // A party with two commercial addresses gives two rows: the first decides.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral(
            "SELECT CF.PRECLIENTE, CF.NOME, CF.CPF, CF.RG, CS.FK_ENDCOBRANCA, CS.TIPOFRETESAIDA, TIPOFRETEENTRADA, "
            "CS.TIPOFATURAMENTO, CS.DATAINICIOFATURAMENTO, CS.DIAPROXIMOFATURAMENTO, CS.LOCALENTREGA, "
            "CS.ENDERECOENTREGA, CS.BAIRROENTREGA, CS.FK_MUNICIPIO, CS.NUMEROENTREGA, CS.FK_CONTATOCLIFOR, "
            "CS.PERIODOFATURAMENTO, CS.NUMERO, CS.FK_ENDENTREGANOTA, CF.TIPOPESSOA, CF.FK_ATIVIDADEEMPRESA "
            "FROM FATCONTRATOSERVICO CS LEFT JOIN ALLCLIFOR CF ON (CS.FK_CLIFOR = CF.PK_CLIFOR) "
            "LEFT JOIN ALLENDCLIFOR EC ON (CF.PK_CliFor = EC.FK_CLIFOR) AND (EC.COMERCIAL = '1') "
            "WHERE PK_CLIFOR = :CLIENTE AND CS.PK_CONTRATOSERVICO = :CONTRATO"),
        {{QStringLiteral("CLIENTE"), cliente}, {QStringLiteral("CONTRATO"), contrato}});
    // No row means the contract and party do not match, or either is missing.
    if (linhas.isEmpty())
        return QStringLiteral("Pré-Contrato não encontrado !!!");
    const kxsql::TRow& r = linhas[0];
    // The indexes follow the select's column order. A column added to or removed from the query
    // has to be mirrored here.
    enum {
        PRECLIENTE, NOME, CPF, RG, FK_ENDCOBRANCA, TIPOFRETESAIDA, TIPOFRETEENTRADA, TIPOFATURAMENTO,
        DATAINICIOFATURAMENTO, DIAPROXIMOFATURAMENTO, LOCALENTREGA, ENDERECOENTREGA, BAIRROENTREGA, FK_MUNICIPIO,
        NUMEROENTREGA, FK_CONTATOCLIFOR, PERIODOFATURAMENTO, NUMERO, FK_ENDENTREGANOTA, TIPOPESSOA,
        FK_ATIVIDADEEMPRESA
    };
    // nulo only tests for null, so a blank but present value passes. Vazio, used for the text
    // columns, also rejects blanks.
    const auto nulo = [&r](int coluna) { return r[coluna].isNull() || !r[coluna].isValid(); };
    // The billing kind is compared uppercase and trimmed, so 'p' counts as 'P'.
    const QString tipoFaturamento = kxsql::Text(r[TIPOFATURAMENTO]).trimmed().toUpper();
    // The checks run in a fixed order and the first failure is the message returned. A contract
    // missing several fields reports only the first.
    if (Vazio(r[CPF]))
        return EmBranco(QStringLiteral("CPF/CGC"));
    if (nulo(FK_ATIVIDADEEMPRESA))
        return EmBranco(QStringLiteral("Atividade da Empresa"));
    if (nulo(FK_CONTATOCLIFOR))
        return EmBranco(QStringLiteral("Contato"));
    if (nulo(FK_ENDENTREGANOTA))
        return EmBranco(QStringLiteral("Endereço de Entrega da Nota"));
    if (nulo(FK_ENDCOBRANCA))
        return EmBranco(QStringLiteral("Endereço de cobrança"));
    if (nulo(TIPOFRETESAIDA))
        return EmBranco(QStringLiteral("Tipo de frete saida"));
    if (nulo(TIPOFRETEENTRADA))
        return EmBranco(QStringLiteral("Tipo de frete entrada"));
    if (nulo(TIPOFATURAMENTO))
        return QStringLiteral("O tipo de faturamento não pode estar em branco");
    // Period billing ('P') needs the period, and date billing ('D') needs both the start date and
    // the days to the next billing. Any other kind needs neither.
    if (tipoFaturamento == QLatin1String("P") && nulo(PERIODOFATURAMENTO))
        return QStringLiteral("Dia do faturamento não pode estar em branco");
    if (tipoFaturamento == QLatin1String("D") && nulo(DATAINICIOFATURAMENTO))
        return QStringLiteral("Data inicio faturamento nao pode estar em branco");
    if (tipoFaturamento == QLatin1String("D") && nulo(DIAPROXIMOFATURAMENTO))
        return EmBranco(QStringLiteral("Quanto dias para o próximo faturamento"));
    if (Vazio(r[LOCALENTREGA]))
        return EmBranco(QStringLiteral("Local de entrega"));
    if (Vazio(r[ENDERECOENTREGA]))
        return EmBranco(QStringLiteral("Endereço de entrega"));
    if (Vazio(r[NUMEROENTREGA]))
        return QStringLiteral("Numero do endereço de entrega não pode estar em branco");
    if (Vazio(r[BAIRROENTREGA]))
        return EmBranco(QStringLiteral("Bairro de entrega"));
    return {};
}

QString TLiberacaoPreContratoHandle::VerificaPreContratos(int empresa, const QVector<TMarcado>& marcados)
{
    // The company setting is read once for the whole batch.
    const bool limite = liberacaoprecontrato::UtilizaLimiteCredito();
    for (const TMarcado& marcado : marcados) {
        // Stops at the first marked pre-contract with missing data. Earlier ones may already have
        // had their credit checked.
        const QString pendencia = Pendencia(marcado.Cliente, marcado.Contrato);
        if (!pendencia.isEmpty())
            return pendencia;
        if (limite)
            TLimiteCreditoHandle::VerificaLimiteCredito(empresa, marcado.Cliente, marcado.Total);
    }
    return {};
}

void TLiberacaoPreContratoHandle::Libera(const QVector<TMarcado>& marcados)
{
    TKxConnection* conexao = GetDefaultConnection();
    // Inside a caller's transaction the caller commits.
    std::unique_ptr<TKxTransacao> transacao;
    // Opens an own transaction only when the caller has none open.
    if (!conexao->InTransaction())
        transacao = std::make_unique<TKxTransacao>(conexao);
    // Each party loses its pre-client mark and becomes a client, and its contract turns kind 'C'.
    // The contract therefore no longer appears in SqlPreContratos.
    for (const TMarcado& marcado : marcados) {
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE ALLCLIFOR SET PRECLIENTE = NULL, CLIENTE = '1' WHERE PK_CLIFOR = :CLIENTE"),
                    {{QStringLiteral("CLIENTE"), marcado.Cliente}});
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE FATCONTRATOSERVICO SET TIPOCONTRATOSERVICO = 'C' "
                                   "WHERE PK_CONTRATOSERVICO = :CONTRATO"),
                    {{QStringLiteral("CONTRATO"), marcado.Contrato}});
    }
    if (transacao)
        transacao->Commit();
}
