/*
 * Maps product cost centres onto FatCCProduto and finds the default one for a company.
 * LocalizaPadrao runs the search built by SqlLocalizaPadrao, first for default rows and then for
 * any row, and loads the single key it finds into this object.
 */
#include "produtocentrocusto.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "runtimesession.h"

#include <memory>

TProdutoCentroCusto::TProdutoCentroCusto(QObject* owner)
    : TBusiness(owner)
{
}

TProdutoCentroCusto::~TProdutoCentroCusto() = default;

void TProdutoCentroCusto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatCCProduto"));
    info->KeyField = QStringLiteral("PK_CCProduto");
    AddFields({QStringLiteral("pk_ccProduto"), QStringLiteral("fk_centroCusto")});
}

QString TProdutoCentroCusto::SqlLocalizaPadrao(TKxServerType serverType, bool somentePadrao)
{
    // Ordered so that one row is always the same row: the company's own first.
    const QString consulta =
        QStringLiteral("SELECT PK_CCPRODUTO FROM FATCCPRODUTO "
                       "WHERE (FK_EMPRESAS = :EMPRESA OR FK_EMPRESAS = :MATRIZ) AND FK_PRODUTO = :PRODUTO") +
        (somentePadrao ? QStringLiteral(" AND PADRAO = '1'") : QString()) +
        QStringLiteral(" ORDER BY CASE WHEN FK_EMPRESAS = :EMPRESA THEN 0 ELSE 1 END, PK_CCPRODUTO");
    // Oracle numbers rows before it orders them: the limit goes outside.
    if (serverType == KxConOracle)
        return QStringLiteral("SELECT PK_CCPRODUTO FROM (") + consulta + QStringLiteral(") WHERE ROWNUM <= 1");
    // Other servers take the FIRST form: the first six characters, "SELECT", become "SELECT FIRST
    // 1", giving "SELECT FIRST 1 PK_CCPRODUTO FROM ...".
    return QString(consulta).replace(0, 6, QStringLiteral("SELECT FIRST 1"));
}

bool TProdutoCentroCusto::LocalizaPadrao(int empresa, const QString& produto)
{
    TEmpresa* sessao = RunTimeSession()->GetSession()->GetEmpresa();
    // Without a head office MATRIZ is null, and FK_EMPRESAS = NULL matches no row, so only the
    // company's own rows count.
    const QVariant matriz =
        sessao->Active() && !sessao->IsEmpty() && !sessao->IsFieldNull(TEmpresa::fk_matriz)
            ? QVariant(sessao->GetFieldAsInteger(TEmpresa::fk_matriz))
            : QVariant();
    // The object's own connection is used when it has one, else the default; the statement is
    // shaped for that connection's server.
    TKxConnection* connection = GetInternalDataSet() && GetInternalDataSet()->Connection()
                                    ? GetInternalDataSet()->Connection()
                                    : TKxConnection::GetDefault();
    QVariant chave;
    // The first pass takes only rows with PADRAO = '1'. If it finds nothing, the second pass takes
    // any row of the company or its head office.
    for (bool somentePadrao : {true, false}) {
        std::unique_ptr<TKxDataSet> query(new TKxDataSet());
        query->SetConnection(connection);
        query->SetCommandText(SqlLocalizaPadrao(connection->ServerType(), somentePadrao));
        query->SetParamByName(QStringLiteral("EMPRESA"), empresa);
        query->SetParamByName(QStringLiteral("MATRIZ"), matriz);
        query->SetParamByName(QStringLiteral("PRODUTO"), produto);
        query->Open();
        if (!query->IsEmpty()) {
            chave = query->Fields(0)->AsInteger();
            break;
        }
    }
    if (!chave.isValid())
        return false;
    // The found key is added to the object's rows and then located; the result is false if either
    // step fails.
    return AddByPk(chave) && LocatePK(chave);
}
