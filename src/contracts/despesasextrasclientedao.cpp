/*
 * Builds the register's search over despesasExtrasCliente with captioned columns and no
 * parameters.
 */
#include "despesasextrasclientedao.h"

TSqlComando TDespesasExtrasClienteDAO::SqlPesquisa()
{
    return {QStringLiteral("SELECT pk_despesasExtrasCliente AS \"código\", fk_empresa AS \"empresa\", "
                           "fk_cliFor AS \"cliente\", dataDespesa AS \"data\", valor AS \"valor\" "
                           "FROM despesasExtrasCliente"),
            {}};
}
