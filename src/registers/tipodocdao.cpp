/*
 * Builds the query of the financial document kinds with quoted captions as column names, filtered
 * to one key when a key is given.
 */
#include "tipodocdao.h"

TSqlComando TTipoDocDAO::SqlTipoDoc(int chave)
{
    TSqlComando comando{QStringLiteral("SELECT FTD.pk_tipodoc AS \"Código\", FTD.tipo AS \"Tipo\", "
                                       "FTD.descricao AS \"Descrição\", FTD.ativo AS \"Ativo\", "
                                       "FTD.formapagto AS \"Forma Pagamento\", FTD.taxaoperadora AS \"TaxaOperadora\", "
                                       "FTD.diapagoperadora AS \"DiaPagtoOperadora\", "
                                       "FTD.qtddiasparacred AS \"DiasParaCredito\", "
                                       "FTD.geramovtoctacorr AS \"GeraMovCtaCorrente\", "
                                       "FTD.cartaocredito AS \"CartaoCredito\" "
                                       "FROM fintipodoc FTD"),
                        {}};
    // Zero means no filter: no WHERE and no parameter, so every row comes back; any other value,
    // negative included, binds :PK_TIPODOC.
    if (chave != 0) {
        comando.Sql += QStringLiteral(" WHERE FTD.pk_tipodoc = :PK_TIPODOC");
        comando.Params.insert(QStringLiteral("PK_TIPODOC"), chave);
    }
    return comando;
}
