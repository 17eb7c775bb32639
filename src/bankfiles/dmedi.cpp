/*
 * Builds the EDI module's data sets and the sources that bind them to screens, and hands out one
 * program-wide instance. The constructor creates seven data sets through Cria and wraps five of
 * them through Fonte; the two company lists, qSelPagForDef and qSelCNABDef, get no source. Every
 * object is a child of the module, so it is destroyed with it. The single-record queries start
 * with their key parameter at -1, so the parameter has a value before any record is chosen.
 */
#include "dmedi.h"

#include "kxdataset.h"
#include "kxdatasource.h"

#include <QCoreApplication>
#include <QPointer>

TdmEDI::TdmEDI(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("dmEDI"));
    // The single-record queries are built with refreshCache on and the lists with it off.
    qPagForDef = Cria("qPagForDef", QStringLiteral("SELECT * FROM FINPAGFORDEF WHERE PK_PAGFORDEF = :PK_PAGFORDEF"),
                      true);
    qPagForDef->SetParamByName(QStringLiteral("PK_PAGFORDEF"), -1);
    qSelPagForDef = Cria("qSelPagForDef",
                         QStringLiteral("SELECT PK_PAGFORDEF, DESCRICAO FROM FINPAGFORDEF "
                                        "WHERE FK_EMPRESAS = :FK_EMPRESAS ORDER BY DESCRICAO"),
                         false);
    qSelEDILayout = Cria("qSelEDILayout",
                         QStringLiteral("SELECT PK_EDILAYOUT, DESCRICAO AS DESCR, FK_EDITIPO FROM ALLEDILAYOUT "
                                        "ORDER BY DESCRICAO"),
                         false);
    qSelEDITipo = Cria("qSelEDITipo", QStringLiteral("SELECT * FROM ALLEDITIPO ORDER BY PK_EDITIPO"), false);
    qEDILayout = Cria("qEDILayout", QStringLiteral("SELECT * FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :PK_EDILAYOUT"),
                      true);
    qEDILayout->SetParamByName(QStringLiteral("PK_EDILAYOUT"), -1);
    qCNABDef = Cria("qCNABDef", QStringLiteral("SELECT * FROM FINCNABDEF WHERE PK_CNABDEF = :PK_CNABDEF"), true);
    qCNABDef->SetParamByName(QStringLiteral("PK_CNABDEF"), -1);
    qSelCNABDef = Cria("qSelCNABDef",
                       QStringLiteral("SELECT PK_CNABDEF, DESCRICAO, NROBANCO FROM FINCNABDEF "
                                      "WHERE FK_EMPRESAS = :FK_EMPRESAS ORDER BY DESCRICAO"),
                       false);

    dsPagForDef = Fonte("dsPagForDef", qPagForDef);
    dsSelEDILayout = Fonte("dsSelEDILayout", qSelEDILayout);
    dsSelEDITipo = Fonte("dsSelEDITipo", qSelEDITipo);
    dsEDILayout = Fonte("dsEDILayout", qEDILayout);
    dsCNABDef = Fonte("dsCNABDef", qCNABDef);
}

TdmEDI::~TdmEDI() = default;

QVector<TKxDataSet*> TdmEDI::DataSets() const
{
    // Every data set made by the constructor, in construction order; the sources are not included.
    return {qPagForDef, qSelPagForDef, qSelEDILayout, qSelEDITipo, qEDILayout, qCNABDef, qSelCNABDef};
}

TKxDataSet* TdmEDI::Cria(const char* nome, const QString& sql, bool refreshCache)
{
    auto* dataSet = new TKxDataSet(this);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    dataSet->SetCommandUpperCase(true);
    dataSet->SetCommandText(sql);
    // Only this flag differs between the single-record queries and the lists.
    dataSet->SetRefreshCache(refreshCache);
    return dataSet;
}

TKxDataSource* TdmEDI::Fonte(const char* nome, TKxDataSet* dataSet)
{
    auto* source = new TKxDataSource(this);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    // No source made here has AutoEdit on.
    source->AutoEdit = false;
    return source;
}

TdmEDI* DmEDI()
{
    // A QPointer becomes null when the object it points to is destroyed, so a call after the
    // module is gone builds a new one instead of returning a dangling pointer. With no application
    // object, the instance is made without an owner.
    static QPointer<TdmEDI> instance;
    if (!instance)
        instance = new TdmEDI(QCoreApplication::instance());
    return instance;
}
