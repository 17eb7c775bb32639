#include "ecflistadao.h"

#include "kxconnection.h"
#include "kxsql.h"

QString TECFListaDAO::GetSQLConfiguracoes()
{
    return QStringLiteral("SELECT C.PK_CONFIGIMPORT AS Codigo, C.FK_EMPRESAS, C.FK_CFOP, C.FK_CFOPSUBST, "
                          "E.NOMEEMPRESA AS Empresa, F.DESCRICAO AS CFOP FROM ECFCONFIGIMPORT C "
                          "INNER JOIN ALLEMPRESAS E ON (E.PK_EMPRESAS = C.FK_EMPRESAS) "
                          "INNER JOIN FATCFOP F ON (F.PK_CFOP = C.FK_CFOP)");
}

TSqlComando TECFListaDAO::GetSQLNumeroMaquina(const QString& mfd)
{
    return {QStringLiteral("SELECT NUMEROMAQUINA FROM ECFLISTA WHERE CODMFD = :MFD"),
            {{QStringLiteral("MFD"), mfd}}};
}

TSqlComando TECFListaDAO::GetSQLConfiguracaoMaquina(const QString& mfd)
{
    return {QStringLiteral("SELECT C.FK_EMPRESAS, C.FK_CFOP, C.FK_CFOPSUBST, L.NUMEROMAQUINA FROM ECFCONFIGIMPORT C "
                           "INNER JOIN ECFLISTA L ON (L.FK_CONFIGIMPORT = C.PK_CONFIGIMPORT) WHERE L.CODMFD = :MFD"),
            {{QStringLiteral("MFD"), mfd}}};
}

TSqlComando TECFListaDAO::GetSQLMaquinasComSerie(const QString& mfd, int pkProprio)
{
    return {QStringLiteral("SELECT COUNT(*) QTD FROM ECFLISTA L "
                           "INNER JOIN ECFCONFIGIMPORT C ON (C.PK_CONFIGIMPORT = L.FK_CONFIGIMPORT) "
                           "WHERE L.CODMFD = :MFD AND L.PK_ECFLISTA <> :PK"),
            {{QStringLiteral("MFD"), mfd}, {QStringLiteral("PK"), pkProprio}}};
}

int TECFListaDAO::PesqEmpresaMaq(const QString& mfd, int pkProprio)
{
    const TSqlComando c = GetSQLMaquinasComSerie(mfd, pkProprio);
    const auto linhas = kxsql::Select(GetDefaultConnection(), c.Sql, c.Params);
    return linhas.isEmpty() ? 0 : linhas.first().value(0).toInt();
}

QString TECFListaDAO::ValidaMaquina(const QString& primeiroMapa, const QString& mfd, int pkProprio)
{
    if (primeiroMapa.trimmed() == QLatin1String("0"))
        return QStringLiteral("O número do primeiro mapa deve ser preenchido");
    if (mfd.trimmed().isEmpty())
        return QStringLiteral("Código Inválido");
    // A serial names one machine, new or edited: the import takes its configuration by it.
    if (PesqEmpresaMaq(mfd.trimmed(), pkProprio) > 0)
        return QStringLiteral("Máquina já cadastrada");
    return QString();
}

QString TECFListaDAO::ValidaConfiguracao(const QString& cfop, const QString& cfopSubst, int empresa,
                                         const QString& mfd)
{
    if (cfop.trimmed().isEmpty())
        return QStringLiteral("CFO inválido");
    if (cfopSubst.trimmed().isEmpty())
        return QStringLiteral("CFO Sub inválido");
    if (empresa <= 0)
        return QStringLiteral("Empresa inválida");
    if (mfd.trimmed().isEmpty())
        return QStringLiteral("Código Inválido");
    return QString();
}
