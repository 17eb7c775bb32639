#include "enviarboletodao.h"

#include "empresa.h"
#include "runtimesession.h"
#include "session.h"

#include <QDir>

namespace enviarboletodao {

const QString Joins = QStringLiteral(
    " FROM fincRec crec"
    " INNER JOIN allCliFor cli ON cli.pk_clifor = crec.fk_cliFor"
    " LEFT JOIN allEndCliFor en ON en.fk_cliFor = cli.pk_cliFor"
    " INNER JOIN allMunicipio mun ON mun.pk_municipio = en.fk_municipio"
    " INNER JOIN allContaCorrente cc ON cc.pk_contaCorrente = cRec.fk_contaCorrente"
    " INNER JOIN allAgenciaBancaria ab ON ab.pk_agenciaBancaria = cc.fk_agenciaBancaria"
    " INNER JOIN allBancos b ON b.pk_bancos = ab.fk_banco");

// The default address, billing first: ((Cobranca and default) or default).
const QString CondicaoEndereco =
    QStringLiteral("((E.Cobranca = '1' AND E.EndDefault = '1') OR E.EndDefault = '1') AND E.Fk_CliFor = cRec.Fk_CliFor");

qint64 EmpresaDaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

QString ValorDaConta(const QString& coluna, const QString& numero)
{
    TSqlComando comando{QStringLiteral("SELECT ") + coluna
                            + QStringLiteral(" FROM AllContaCorrente WHERE Numero = :NUMERO"),
                        {{QStringLiteral("NUMERO"), numero}}};
    const QVariant valor = comando.PrimeiroValor();
    return valor.isValid() && !valor.isNull() ? valor.toString() : QString();
}

}  // namespace enviarboletodao

QString TEnviarBoletoDAO::AssuntoMail(const QString& numero)
{
    return enviarboletodao::ValorDaConta(QStringLiteral("AssuntoMail"), numero);
}

QString TEnviarBoletoDAO::CorpoMail(const QString& numero)
{
    return enviarboletodao::ValorDaConta(QStringLiteral("CorpoMail"), numero);
}

QString TEnviarBoletoDAO::UmEnderecoPorCliente(TKxServerType servidor)
{
    using enviarboletodao::CondicaoEndereco;
    if (servidor == KxConOracle)
        return QStringLiteral(" AND en.PK_EndCliFor = (SELECT PK_EndCliFor FROM (SELECT E.PK_EndCliFor "
                              "FROM AllEndCliFor E WHERE ")
               + CondicaoEndereco + QStringLiteral(" ORDER BY E.Cobranca DESC) WHERE RowNum <= 1)");
    return QStringLiteral(" AND en.PK_EndCliFor = (SELECT FIRST 1 E.PK_EndCliFor FROM AllEndCliFor E WHERE ")
           + CondicaoEndereco + QStringLiteral(" ORDER BY E.Cobranca DESC)");
}

TSqlComando TEnviarBoletoDAO::SelecionaTitulos(const QString& tipoData, qint64 contaCorrente,
                                               const QDate& dataInicial, const QDate& dataFinal,
                                               const QString& condicao, bool incluirComNossoNumero)
{
    return SelecionaTitulos(tipoData, contaCorrente, dataInicial, dataFinal, condicao, incluirComNossoNumero,
                            enviarboletodao::EmpresaDaSessao(), GetDefaultConnection()->ServerType());
}

TSqlComando TEnviarBoletoDAO::SelecionaTitulos(const QString& tipoData, qint64 contaCorrente,
                                               const QDate& dataInicial, const QDate& dataFinal,
                                               const QString& condicao, bool incluirComNossoNumero,
                                               qint64 empresa, TKxServerType servidor)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT cli.nome, cli.cpf, cRec.Fk_CliFor, cRec.numDocto, cRec.dtEmissao, cRec.dtVencimento, "
        "cRec.pk_cRec, cRec.Fk_situacao, cRec.numBancario, cRec.valorParcela, cc.Numero AS numeroConta, "
        "cc.Digito AS digitoConta, cc.CodigoCedente, cc.Carteira, cc.Convenio, ab.numeroAgencia AS numeroAgencia, "
        "ab.digito AS digitoAgencia, b.pk_bancos AS numeroBanco, b.localdepagamento, crec.Descricao, "
        "crec.NumBancario, crec.VALORDESCONTO, cRec.fk_contaCorrente, en.*, mun.*");
    comando.Sql += enviarboletodao::Joins;
    const QString data = tipoData == QLatin1String("V") ? QStringLiteral("cRec.dtVencimento")
                                                        : QStringLiteral("cRec.dtEmissao");
    comando.Sql += QStringLiteral(" WHERE ") + data + QStringLiteral(" >= :DATAINICIAL AND ") + data
                   + QStringLiteral(" <= :DATAFINAL");
    comando.Params.insert(QStringLiteral("DATAINICIAL"), dataInicial);
    comando.Params.insert(QStringLiteral("DATAFINAL"), dataFinal);
    if (contaCorrente != 0) {
        comando.Sql += QStringLiteral(" AND cRec.fk_contacorrente = :CONTACORRENTE");
        comando.Params.insert(QStringLiteral("CONTACORRENTE"), contaCorrente);
    }
    comando.Sql += QStringLiteral(" AND cRec.fk_Situacao IN (1,2,4,5) AND cRec.fk_empresas = :EMPRESA");
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    if (!incluirComNossoNumero)
        comando.Sql += QStringLiteral(" AND ( (cRec.numBancario IS NULL) OR (cRec.numBancario = '') )");
    comando.Sql += UmEnderecoPorCliente(servidor);
    if (!condicao.isEmpty())
        comando.Sql += condicao;
    comando.Sql += QStringLiteral(" ORDER BY NUMDOCTO");
    return comando;
}

TSqlComando TEnviarBoletoDAO::SelecionaTitulosRegistro(qint64 contaCorrente, const QDate& dataInicial,
                                                       const QDate& dataFinal)
{
    return SelecionaTitulosRegistro(contaCorrente, dataInicial, dataFinal, enviarboletodao::EmpresaDaSessao());
}

TSqlComando TEnviarBoletoDAO::SelecionaTitulosRegistro(qint64 contaCorrente, const QDate& dataInicial,
                                                       const QDate& dataFinal, qint64 empresa)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT cli.nome, cli.cpf, cli.tipopessoa, cRec.Fk_CliFor, cRec.numDocto, cRec.dtEmissao, "
        "cRec.dtVencimento, cRec.pk_cRec, cRec.Fk_situacao, cRec.numBancario, cRec.valorParcela, "
        "cc.Numero AS numeroConta, cc.Digito AS digitoConta, cc.CodigoCedente, cc.Carteira, cc.Convenio, "
        "cc.Client_Id, cc.Client_Secret, cc.Chave, ab.numeroAgencia AS numeroAgencia, "
        "ab.digito AS digitoAgencia, b.pk_bancos AS numeroBanco, b.localdepagamento, crec.Descricao, "
        "crec.NumBancario, crec.VALORDESCONTO, crec.PercJurosApartir AS PercJuros, "
        "crec.ValorMultaApartir AS vlrMulta, en.*, mun.*");
    comando.Sql += enviarboletodao::Joins;
    comando.Sql += QStringLiteral(" WHERE cRec.dtEmissao BETWEEN :DATAINICIAL AND :DATAFINAL"
                                  " AND cRec.fk_contacorrente = :CONTACORRENTE AND cRec.fk_Situacao = 1"
                                  " AND cRec.fk_empresas = :EMPRESA");
    comando.Sql += UmEnderecoPorCliente(KxConFireBiard);
    comando.Sql += QStringLiteral(" ORDER BY cli.nome");
    comando.Params.insert(QStringLiteral("DATAINICIAL"), dataInicial);
    comando.Params.insert(QStringLiteral("DATAFINAL"), dataFinal);
    comando.Params.insert(QStringLiteral("CONTACORRENTE"), contaCorrente);
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    return comando;
}

QString TEnviarBoletoDAO::PastaBoletos(const QString& pastaTemporaria, int empresa)
{
    const QString base = pastaTemporaria.trimmed().isEmpty() ? QDir::tempPath() : pastaTemporaria.trimmed();
    return QDir(base).filePath(QStringLiteral("Emp%1").arg(empresa));
}
