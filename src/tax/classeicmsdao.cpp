/*
 * Each function returns fixed SQL over the class table, its rate rows (FATCLASSEICMSALIQ) and its
 * origin-destination rows (FATCLASSEICMSORIGDEST). Only UsadaEmProduto runs anything: it opens its
 * own query and reads the result.
 */
#include "classeicmsdao.h"

#include "kxdataset.h"

#include <memory>

QString TClasseICMSDAO::GetSelectPesquisa()
{
    // The quoted aliases keep the spaces in the column names the search result carries.
    return QStringLiteral("SELECT PK_CLASSEICMS AS CODIGO, DESCRICAO, REDUCAOENTRADA AS \"REDUZ ENTRADA\", "
                          "REDUCAOSAIDA AS \"REDUZ SAIDA\" FROM FATCLASSEICMS");
}

QString TClasseICMSDAO::GetSelectClasse()
{
    return QStringLiteral("SELECT *  FROM  FATCLASSEICMS WHERE PK_CLASSEICMS = :PK_CLASSEICMS");
}

QString TClasseICMSDAO::GetSelectAliquotas()
{
    // Rate rows come sorted by FK_UF. The origin-destination rows below come sorted by
    // FK_UFORIGEM.
    return QStringLiteral("SELECT * FROM FATCLASSEICMSALIQ WHERE FK_CLASSEICMS =  :PK_CLASSEICMS ORDER BY FK_UF");
}

QString TClasseICMSDAO::GetSelectOrigDest()
{
    return QStringLiteral(
        "SELECT * FROM FATCLASSEICMSORIGDEST WHERE FK_CLASSEICMS =  :PK_CLASSEICMS ORDER BY FK_UFORIGEM");
}

QString TClasseICMSDAO::GetSelectTodasClasses()
{
    return QStringLiteral("SELECT *  FROM  FATCLASSEICMS");
}

QString TClasseICMSDAO::GetSelectTodasAliquotas()
{
    return QStringLiteral("SELECT * FROM FATCLASSEICMSALIQ ORDER BY FK_UF");
}

QString TClasseICMSDAO::GetSelectTodasOrigDest()
{
    return QStringLiteral("SELECT * FROM FATCLASSEICMSORIGDEST ORDER BY FK_UFORIGEM");
}

QString TClasseICMSDAO::GetSelectClasseVazia()
{
    // The -1 key filter is meant to match no row, so the opened set carries the table's columns
    // and nothing else.
    return QStringLiteral("SELECT *  FROM  FATCLASSEICMS where pk_classeicms = -1");
}

QString TClasseICMSDAO::GetSelectAliquotaVazia()
{
    return QStringLiteral("SELECT * FROM FATCLASSEICMSALIQ where pk_classeicmsaliq = -1");
}

QString TClasseICMSDAO::GetSelectOrigDestVazia()
{
    return QStringLiteral("SELECT * FROM FATCLASSEICMSORIGDEST where pk_classeicmsorigdest = -1");
}

QString TClasseICMSDAO::GetSelectUsoEmProduto()
{
    // FIRST 1 stops at the first product found, since only existence is asked.
    return QStringLiteral("SELECT FIRST 1 PK_PRODUTO FROM FATPRODUTO WHERE FK_CLASSEICMS = :PK_CLASSEICMS");
}

bool TClasseICMSDAO::UsadaEmProduto(int classe)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(GetSelectUsoEmProduto()));
    query->SetRefreshCache(false);
    query->SetParamByName(QStringLiteral("PK_CLASSEICMS"), classe);
    query->Open();
    // True when at least one product references the class. An empty result means no product does.
    return !query->IsEmpty();
}
