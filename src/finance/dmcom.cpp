#include "dmcom.h"

#include "kxdataset.h"
#include "kxdatasource.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

TKxDataSet* Consulta(QObject* owner, const char* nome, const QString& sql)
{
    auto* dataSet = new TKxDataSet(owner);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    dataSet->SetCommandUpperCase(true);
    dataSet->SetCommandText(sql);
    return dataSet;
}

TKxDataSource* Fonte(QObject* owner, const char* nome, TKxDataSet* dataSet)
{
    auto* source = new TKxDataSource(owner);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    // Controls never start an edit by themselves: the record navigator does.
    source->AutoEdit = false;
    return source;
}

}  // namespace

TDmCom::TDmCom(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("DmCom"));
    qEmpresa = Consulta(this, "qEmpresa", QStringLiteral("SELECT * FROM ALLEMPRESAS WHERE PK_EMPRESAS = :PK_EMPRESAS"));
    qSelEmpresa = Consulta(this, "qSelEmpresa",
                           QStringLiteral("SELECT PK_EMPRESAS, NOME AS NOMEEMPRESA, NOMEEMPRESA NOME, FK_PREFERENCIA, "
                                          "FK_UF, FK_MUNICIPIO \r\nFROM VIEWALLEMPRESAS"));
    DsEmpresa = Fonte(this, "DsEmpresa", qEmpresa);
    DsSelEmpresa = Fonte(this, "DsSelEmpresa", qSelEmpresa);
}

TDmCom::~TDmCom() = default;

TDmCom* DmCom()
{
    static QPointer<TDmCom> instance;
    if (!instance)
        instance = new TDmCom(QCoreApplication::instance());
    return instance;
}
