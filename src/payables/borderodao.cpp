#include "borderodao.h"

namespace borderodao {

// Columns every row gives the wizard and the page.
const char* const kColunas =
    " cp.fk_contacorrente, cp.fk_indice, cp.fk_empresas, cp.numdocto, cp.numbordero, cp.valorparcela, "
    "cp.valorpago, cp.fk_clifor, cp.dtprevisaopag, cp.dtvencimento, cp.dtemissao, cp.descricao, "
    "baixa.fk_contacorrente AS FK_CONTACORRENTEBAIXA, baixa.DtPagamento, baixa.ValorDoctoPag, "
    "baixa.ValorJurosPag, baixa.ValorMultaPag, baixa.ValorOutrosAcres AS ValorOutrosAcresPag, "
    "baixa.ValorDesconto AS ValorDescontoPag, baixa.ValorAbatimento AS ValorAbatimentoPag, "
    "baixa.ValorOutrasDeduc AS ValorOutrasDeducPag, baixa.ValorAdiantamento, cli.nome, agencia.fk_banco, "
    "conta.numero, conta.digito, cp.pk_cpag, "
    "(COALESCE(cp.valorparcela, 0) - COALESCE(cp.valorpago, 0)) AS VALORPAGAR ";

} // namespace borderodao

TSqlComando TBorderoDAO::SqlTitulos(qint64 empresa, const TFiltroBordero& filtro, bool oracle)
{
    QVariantMap params{{QStringLiteral("EMPRESA"), empresa}};
    QString sql = QStringLiteral("SELECT DISTINCT") + QLatin1String(borderodao::kColunas) +
                  QStringLiteral("FROM fincpag cp "
                                 "JOIN fincpagdocbaixalink lk ON lk.fk_cpag = cp.pk_cpag "
                                 "JOIN fincpagdocbaixa baixa ON baixa.pk_cpagdocbaixa = lk.fk_cpagdocbaixa "
                                 "JOIN allclifor cli ON cli.pk_clifor = cp.fk_clifor "
                                 "LEFT JOIN allcontacorrente conta ON conta.pk_contacorrente = baixa.fk_contacorrente "
                                 "LEFT JOIN allagenciabancaria agencia "
                                 "ON agencia.pk_agenciabancaria = conta.fk_agenciabancaria "
                                 "WHERE cp.FK_Empresas = :EMPRESA");
    if (!filtro.porEmissao)
        sql += QStringLiteral(" and baixa.fk_situacao = 22");
    const QDate ini = filtro.porEmissao ? filtro.emissaoInicial : filtro.pagamentoInicial;
    const QDate fim = filtro.porEmissao ? filtro.emissaoFinal : filtro.pagamentoFinal;
    if (ini.isValid() && fim.isValid())
        sql += QStringLiteral(" and (baixa.DtPagamento between :DTINI and :DTFIM)");
    else if (ini.isValid())
        sql += QStringLiteral(" and (baixa.DtPagamento >= :DTINI)");
    else if (fim.isValid())
        sql += QStringLiteral(" and (baixa.DtPagamento <= :DTFIM)");
    if (ini.isValid())
        params.insert(QStringLiteral("DTINI"), ini);
    if (fim.isValid())
        params.insert(QStringLiteral("DTFIM"), fim);
    if (filtro.cliFor > 0) {
        sql += QStringLiteral(" and (cli.pk_clifor = :CLIFOR)");
        params.insert(QStringLiteral("CLIFOR"), filtro.cliFor);
    }
    if (!filtro.banco.trimmed().isEmpty()) {
        sql += QStringLiteral(" and agencia.fk_banco = :BANCO");
        params.insert(QStringLiteral("BANCO"), filtro.banco.trimmed());
    }
    if (!filtro.numDocto.trimmed().isEmpty()) {
        sql += QStringLiteral(" and cp.numdocto = :NUMDOCTO");
        params.insert(QStringLiteral("NUMDOCTO"), filtro.numDocto.trimmed());
    }
    sql += QStringLiteral(" ORDER BY baixa.DtPagamento, cp.NumDocto");
    if (oracle)
        sql = QStringLiteral("SELECT DISTINCT * FROM (") + sql.mid(int(qstrlen("SELECT DISTINCT"))).prepend(
                  QStringLiteral("SELECT")) + QStringLiteral(")");
    return TSqlComando{sql, params};
}

TSqlComando TBorderoDAO::SqlReimpressao(qint64 empresa, qint64 cheque)
{
    return TSqlComando{
        QStringLiteral("SELECT DISTINCT") + QLatin1String(borderodao::kColunas) +
            QStringLiteral("FROM fincheque cq "
                           "JOIN fincpagchequelink chl ON chl.fk_cpagcheque = cq.pk_cheque "
                           "JOIN fincpagdocbaixa baixa ON baixa.pk_cpagdocbaixa = chl.fk_cpagdocbaixa "
                           "JOIN fincpagdocbaixalink lk ON lk.fk_cpagdocbaixa = baixa.pk_cpagdocbaixa "
                           "JOIN fincpag cp ON cp.pk_cpag = lk.fk_cpag "
                           "JOIN allclifor cli ON cli.pk_clifor = cp.fk_clifor "
                           "LEFT JOIN allcontacorrente conta ON conta.pk_contacorrente = baixa.fk_contacorrente "
                           "LEFT JOIN allagenciabancaria agencia "
                           "ON agencia.pk_agenciabancaria = conta.fk_agenciabancaria "
                           "WHERE cp.FK_Empresas = :EMPRESA and baixa.fk_situacao in (9,10) "
                           "and cq.pk_cheque = :CHEQUE ORDER BY baixa.DtPagamento, cp.NumDocto"),
        {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CHEQUE"), cheque}}};
}

TSqlComando TBorderoDAO::SqlBancoDaConta(qint64 conta)
{
    return TSqlComando{QStringLiteral("SELECT DISTINCT a.fk_banco, a.numeroagencia, a.digito, c.numero, c.digito "
                                      "FROM allcontacorrente c JOIN allagenciabancaria a "
                                      "ON a.pk_agenciabancaria = c.fk_agenciabancaria "
                                      "WHERE c.pk_contacorrente = :CONTA"),
                       {{QStringLiteral("CONTA"), conta}}};
}
