/*
 * Builds the company statements as text plus named parameters, leaving execution to the caller.
 */
#include "empresadao.h"

QString TEmpresaDAO::SqlLogotipo()
{
    // Only the text is returned here; the caller must bind PK_EMPRESAS itself.
    return QStringLiteral("SELECT logotipo FROM allempresas WHERE pk_empresas = :PK_EMPRESAS");
}

TSqlComando TEmpresaDAO::SqlPreferencia(qint64 empresa)
{
    return {QStringLiteral("SELECT fk_preferencia FROM allempresas WHERE pk_empresas = :PK_EMPRESAS"),
            {{QStringLiteral("PK_EMPRESAS"), empresa}}};
}

TSqlComando TEmpresaDAO::SqlEmpresas(qint64 empresa)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT pk_empresas as \"Codigo\", nomeempresa as \"Nome\" FROM allempresas ");
    // A key of 0 or below adds neither the filter nor the parameter. For example, 0 lists every
    // company, while 7 adds the WHERE clause with PK_EMPRESAS = 7.
    if (empresa > 0) {
        comando.Sql += QStringLiteral(" WHERE pk_empresas = :PK_EMPRESAS");
        comando.Params.insert(QStringLiteral("PK_EMPRESAS"), empresa);
    }
    return comando;
}

TSqlComando TEmpresaDAO::SqlEmpresaMesmoCnpj(const QString& cnpj, qint64 empresa)
{
    // The company's own key is excluded, so editing a company never reports itself. The CNPJ is
    // trimmed and cast to VARCHAR(100) for a text comparison.
    return {QStringLiteral("SELECT pk_empresas, nomeempresa FROM allempresas "
                           "WHERE cnpj = CAST(:CNPJ AS VARCHAR(100)) AND pk_empresas <> :PK_EMPRESAS"),
            {{QStringLiteral("CNPJ"), cnpj.trimmed()}, {QStringLiteral("PK_EMPRESAS"), empresa}}};
}
