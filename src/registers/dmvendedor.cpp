/*
 * Builds the seller and commission data sets and keeps one shared instance of the module. Each
 * query runs on the default connection with upper-cased commands. The seller sets name TDmCli's
 * qVendedor as master, and the condition rows follow their commission table. DmVendedor and
 * CriaDmVendedor share the static pointer, so whichever runs first decides the owner.
 */
#include "dmvendedor.h"

#include "dmcli.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Guarded so it reads null once the instance is destroyed, letting CriaDmVendedor build again.
QPointer<TDmVendedor> s_dmVendedor;

} // namespace

TDmVendedor::TDmVendedor(QObject* owner, TDmCli* dmCli)
    : QObject(owner)
{
    // With no TDmCli given, the program's instance is used, which also creates that module if it
    // does not exist yet.
    TDmCli* cli = dmCli ? dmCli : DmCli();
    auto query = [this](const char* name, const QString& sql, bool keys, TKxDataSet* master) {
        auto* dataSet = new TKxDataSet(this);
        dataSet->SetConnection(TKxConnection::GetDefault());
        dataSet->SetCommandText(sql);
        dataSet->setObjectName(QString::fromLatin1(name));
        dataSet->Name = QString::fromLatin1(name);
        dataSet->SetCommandUpperCase(true);
        dataSet->SetRefreshCache(keys);
        if (master)
            dataSet->SetMasterTable(master);
        return dataSet;
    };
    auto source = [this](const char* name, TKxDataSet* dataSet) {
        auto* dataSource = new TKxDataSource(this);
        dataSource->setObjectName(QString::fromLatin1(name));
        dataSource->SetDataSet(dataSet);
        return dataSource;
    };
    // SQL pieces are joined with CR-LF line breaks between clauses.
    const QString crlf = QStringLiteral("\r\n");

    qCliForVend = query("qCliForVend", QStringLiteral("SELECT * FROM FATCLIFORVEND WHERE FK_CLIFOR = :PK_CLIFOR"), true,
                        cli->qVendedor);
    qFatComissaoCondPagto = query("qFatComissaoCondPagto",
                                  QStringLiteral("SELECT * FROM FATCOMISSAOCONDPAGTO") + crlf +
                                      QStringLiteral("WHERE PK_COMISSAOCONDPAGTO = :PK_COMISSAOCONDPAGTO"),
                                  true, nullptr);
    // The condition rows follow qFatComissaoCondPagto, which must therefore be built first.
    qFatComissaoCondPagtoAdj = query("qFatComissaoCondPagtoAdj",
                                     QStringLiteral("SELECT * FROM FATCOMISSAOCONDPAGTOADJ") + crlf +
                                         QStringLiteral("WHERE FK_COMISSAOCONDPAGTO = :PK_COMISSAOCONDPAGTO"),
                                     true, qFatComissaoCondPagto);
    qSelVendedor = query("qSelVendedor",
                         QStringLiteral("SELECT C.PK_CLIFOR, C.NOME, C.RAZAO, V.PAGTOCOMISSAO, V.PERCCOMISSAO") + crlf +
                             QStringLiteral("FROM VIEWALLCLIFOR C") + crlf +
                             QStringLiteral("JOIN FATCLIFORVEND V ON V.FK_CLIFOR = C.PK_CLIFOR") + crlf +
                             QStringLiteral("WHERE C.VENDEDOR = '1'"),
                         false, cli->qVendedor);
    qSelComissaoPrior = query("qSelComissaoPrior", QStringLiteral("SELECT * FROM FATCOMISSAOPRIOR"), false,
                              cli->qVendedor);

    // No AutoEdit is set on these sources, so they keep the data source's default behaviour.
    dsFatCliForVend = source("dsFatCliForVend", qCliForVend);
    dsFatComissaoCondPagto = source("dsFatComissaoCondPagto", qFatComissaoCondPagto);
    dsFatComissaoCondPagtoAdj = source("dsFatComissaoCondPagtoAdj", qFatComissaoCondPagtoAdj);
    dsSelVendedor = source("dsSelVendedor", qSelVendedor);
    dsSelComissaoPrior = source("dsSelComissaoPrior", qSelComissaoPrior);
}

TDmVendedor::~TDmVendedor() = default;

TDmVendedor* DmVendedor()
{
    return CriaDmVendedor(QCoreApplication::instance());
}

// `owner` is used only when the instance is made. Later calls return the existing one whatever
// owner they pass.
TDmVendedor* CriaDmVendedor(QObject* owner)
{
    if (!s_dmVendedor)
        s_dmVendedor = new TDmVendedor(owner);
    return s_dmVendedor.data();
}
