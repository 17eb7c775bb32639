/*
 * Builds the data module of the account-movement and transfer screens: two editing queries read by
 * their key, two look-ups of situations and document kinds, one data source each, and AfterInsert
 * handlers that fill the defaults of a new row. Cria and Fonte make every data set and source a
 * child of the module, so they live and die with it. DmFinMovCtaCorr hands out one instance, owned
 * by the application.
 */
#include "dmfinmovctacorr.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "runtimesession.h"

#include <QCoreApplication>
#include <QPointer>

TdmFinMovCtaCorr::TdmFinMovCtaCorr(QObject* owner)
    : QObject(owner)
{
    // The object name lets the module be found by name among the application's children.
    setObjectName(QStringLiteral("dmFinMovCtaCorr"));

    qMovCtaCorr = Cria("qMovCtaCorr",
                       QStringLiteral("SELECT * FROM FINMOVCTACORR\r\nWHERE PK_MOVCTACORR=:PK_MOVCTACORR"), true);
    qSelFinSituacaoMovCtaCorr = Cria("qSelFinSituacaoMovCtaCorr",
                                     QStringLiteral("SELECT PK_SITUACAOMOVCTACORR, DESCRICAO\r\n"
                                                    "FROM FINSITUACAOMOVCTACORR"),
                                     false);
    // Only active document kinds of type A, P or R are offered.
    qSelFinTipoDocMovCtaCorr = Cria("qSelFinTipoDocMovCtaCorr",
                                    QStringLiteral("SELECT PK_TIPODOC, DESCRICAO, TIPO\r\nFROM FINTIPODOC\r\n"
                                                   "WHERE ATIVO = 1 AND TIPO IN('A','P','R')"),
                                    false);
    qTransCta = Cria("qTransCta", QStringLiteral("SELECT * FROM FINTRANSCTA\r\nWHERE PK_TRANSCTA=:PK_TRANSCTA"), true);

    // The handlers pass the data set on, so the same defaults can be applied to any data set with
    // these fields.
    qMovCtaCorr->AfterInsert = [this](TKxClientDataSet*) { qMovCtaCorrAfterInsert(qMovCtaCorr); };
    qTransCta->AfterInsert = [this](TKxClientDataSet*) { qTransCtaAfterInsert(qTransCta); };

    dsMovCtaCorr = Fonte("dsMovCtaCorr", qMovCtaCorr);
    dsSelFinSituacaoMovCtaCorr = Fonte("dsSelFinSituacaoMovCtaCorr", qSelFinSituacaoMovCtaCorr);
    dsSelFinTipoDocMovCtaCorr = Fonte("dsSelFinTipoDocMovCtaCorr", qSelFinTipoDocMovCtaCorr);
    dsTransCta = Fonte("dsTransCta", qTransCta);
}

TdmFinMovCtaCorr::~TdmFinMovCtaCorr() = default;

// The four data sets in declaration order, the look-ups between the two editing queries.
QVector<TKxDataSet*> TdmFinMovCtaCorr::DataSets() const
{
    return {qMovCtaCorr, qSelFinSituacaoMovCtaCorr, qSelFinTipoDocMovCtaCorr, qTransCta};
}

void TdmFinMovCtaCorr::qMovCtaCorrAfterInsert(TKxDataSet* dataSet)
{
    // The user and company come from the session; the movement date is the server's DATE through
    // the data set's connection, not the local clock.
    const TERPInfo* info = RunTimeSession()->GetERPInfo();
    dataSet->FieldByName(QStringLiteral("DtMovto"))->SetValue(dataSet->Connection()->DATE());
    dataSet->FieldByName(QStringLiteral("FK_Usuarios"))->SetAsInteger(info->IdCooperador);
    dataSet->FieldByName(QStringLiteral("FK_Empresas"))->SetAsInteger(info->IdEmpresa);
    dataSet->FieldByName(QStringLiteral("FK_OrigemDoc"))->SetAsInteger(1000);
    dataSet->FieldByName(QStringLiteral("FK_TipoDoc"))->SetAsInteger(1000);
    dataSet->FieldByName(QStringLiteral("TipoMovto"))->SetAsString(QStringLiteral("C"));
    dataSet->FieldByName(QStringLiteral("FK_Indice"))->SetAsString(QStringLiteral("R$"));
    dataSet->FieldByName(QStringLiteral("FK_Situacao"))->SetAsInteger(1);
    // A row typed by hand starts as reconciled.
    dataSet->FieldByName(QStringLiteral("Conciliado"))->SetValue(1);
}

void TdmFinMovCtaCorr::qTransCtaAfterInsert(TKxDataSet* dataSet)
{
    dataSet->FieldByName(QStringLiteral("DATATRANSF"))->SetValue(dataSet->Connection()->DATE());
    dataSet->FieldByName(QStringLiteral("FK_INDICE"))->SetAsString(QStringLiteral("R$"));
    dataSet->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdEmpresa);
    dataSet->FieldByName(QStringLiteral("FK_Situacao"))->SetAsInteger(1);
}

// Commands are upper-cased by the data set; refreshCache is true only for the two editing queries
// read by key and false for the look-ups.
TKxDataSet* TdmFinMovCtaCorr::Cria(const char* nome, const QString& sql, bool refreshCache)
{
    auto* dataSet = new TKxDataSet(this);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    dataSet->SetCommandUpperCase(true);
    dataSet->SetCommandText(sql);
    dataSet->SetRefreshCache(refreshCache);
    return dataSet;
}

TKxDataSource* TdmFinMovCtaCorr::Fonte(const char* nome, TKxDataSet* dataSet)
{
    auto* source = new TKxDataSource(this);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    // Every source of this module has AutoEdit off, so a bound control never starts an edit by
    // itself.
    source->AutoEdit = false;
    return source;
}

TdmFinMovCtaCorr* DmFinMovCtaCorr()
{
    // Same single-instance rule as the other modules: remade after destruction on the next call.
    static QPointer<TdmFinMovCtaCorr> instance;
    if (!instance)
        instance = new TdmFinMovCtaCorr(QCoreApplication::instance());
    return instance;
}
