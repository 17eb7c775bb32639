#include "findatamodule.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "runtimesession.h"
#include "session.h"

namespace findatamodule {

TKxDataSet* Consulta(QObject* owner, const char* nome, const QString& sql, bool refreshCache)
{
    auto* dataSet = new TKxDataSet(owner);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    dataSet->SetConnection(GetDefaultConnection());
    dataSet->SetCommandUpperCase(true);
    dataSet->SetCommandText(sql);
    dataSet->SetRefreshCache(refreshCache);
    return dataSet;
}

TKxDataSource* Fonte(QObject* owner, const char* nome, TKxDataSet* dataSet)
{
    auto* source = new TKxDataSource(owner);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    return source;
}

int EmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

} // namespace findatamodule
