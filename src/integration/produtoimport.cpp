/*
 * Binds the product-import mapping to table FatProdutoImport with a generated key,
 * pk_ProdutoImport, makes product and CFOP required, and supplies the mapping screen's search SQL.
 */
#include "produtoimport.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "runtimesession.h"
#include "session.h"

TProdutoImport::TProdutoImport(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(fk_produto);
    SetRequired(fk_cfop);
}

TProdutoImport::~TProdutoImport() = default;

void TProdutoImport::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatProdutoImport"));
    info->KeyField = QStringLiteral("pk_ProdutoImport");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_ProdutoImport"), QStringLiteral("fk_empresa"), QStringLiteral("fk_produto"),
               QStringLiteral("fk_cfop"), QStringLiteral("fk_operfisica"), QStringLiteral("fk_centrocusto")});
}

void TProdutoImport::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    // After the base handling of an insert, the company is filled from the session's company,
    // replacing any value set before.
    if (code == beAfterInsert)
        SetFieldAsInteger(fk_empresa,
                          RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas));
}

TSqlComando TProdutoImportDAO::SqlPesquisa()
{
    TSqlComando sql;
    // Columns get display captions as aliases, and there is no WHERE, so rows of every company are
    // listed.
    sql.Sql = QStringLiteral(
        "SELECT PK_PRODUTOIMPORT AS \"código\", FK_PRODUTO AS \"Produto\", FK_CFOP AS \"CFOP\", "
        "FK_OPERFISICA AS \"Operação Física\", FK_CENTROCUSTO AS \"Centro de Custo\" FROM FATPRODUTOIMPORT");
    return sql;
}
