/*
 * Builds the report generator's shared data module: a meta data object and six queries over the
 * category, model and group tables, all owned by the module. The single-row queries take their key
 * as a parameter and give each inserted row a fresh key. DMGR() creates the module on first use,
 * and the static helpers build the inconsistency message and decide which rows a user may see.
 */
#include "dmgr.h"

#include "grmetadata.h"
#include "grobject.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"

#include <QCoreApplication>
#include <QPointer>

std::function<bool()> TDMGR::Administrator;

namespace {

// With a key field, each row inserted into the data set gets that field filled by NewKey; the name
// is captured by value because the handler outlives the argument.
TKxDataSet* Query(QObject* owner, const QString& sql, const QString& keyField = QString())
{
    auto* dataSet = new TKxDataSet(owner);
    dataSet->SetCommandUpperCase(true);
    dataSet->SetCommandText(sql);
    if (!keyField.isEmpty())
        dataSet->AfterInsert = [keyField](TKxClientDataSet* ds) { TDMGR::NewKey(ds, keyField); };
    return dataSet;
}

} // namespace

TDMGR::TDMGR(QObject* owner)
    : QObject(owner)
    , Meta(new TGRMetaData(this))
    , qCat(Query(this, QStringLiteral("SELECT * FROM GRCAT WHERE PK_CAT = :PK_CAT"), QStringLiteral("PK_CAT")))
    , qSelCat(Query(this, QStringLiteral("SELECT A.PK_CAT, A.DESCRIP, A.MASTERTABLE, A.DATA, A.FK_GRP, A.WFID FROM "
                                         "GRCAT A ORDER BY A.DESCRIP")))
    , qSelQuery(Query(this, QStringLiteral("SELECT A.PK_QUERY, A.DESCRIP, A.FK_CAT, A.DATA, B.DESCRIP AS CATDESCRIP, "
                                           "C.PK_GRP, C.DESCRIP AS GRPDESCRIP FROM GRQUERY A INNER JOIN GRCAT B ON "
                                           "(B.PK_CAT = A.FK_CAT) INNER JOIN GRGRP C ON (C.PK_GRP = B.FK_GRP) ORDER "
                                           "BY A.DESCRIP, C.DESCRIP")))
    , qQuery(Query(this, QStringLiteral("SELECT * FROM GRQUERY WHERE PK_QUERY = :PK_QUERY"), QStringLiteral("PK_QUERY")))
    , qSelGrp(Query(this, QStringLiteral("SELECT * FROM GRGRP ORDER BY DESCRIP")))
    , qGrp(Query(this, QStringLiteral("SELECT * FROM GRGRP WHERE PK_GRP = :PK_GRP"), QStringLiteral("PK_GRP")))
{
    qCat->SetParamByName(QStringLiteral("PK_CAT"), QString());
    qQuery->SetParamByName(QStringLiteral("PK_QUERY"), QString());
    qGrp->SetParamByName(QStringLiteral("PK_GRP"), QStringLiteral("A"));
}

TDMGR::~TDMGR() = default;

void TDMGR::SetConnection(TKxConnection* connection)
{
    Meta->SetConnection(connection);
    // Each data set is closed before it moves, so none stays open on the former connection.
    for (TKxDataSet* dataSet : {qCat, qSelCat, qSelQuery, qQuery, qSelGrp, qGrp}) {
        dataSet->Close();
        dataSet->SetConnection(connection);
    }
}

void TDMGR::NewKey(TKxClientDataSet* dataSet, const QString& fieldName)
{
    dataSet->FieldByName(fieldName)->SetAsString(TGRObject::NewID());
}

bool TDMGR::ShowInconsistencies(QStringList& lista)
{
    // Example: {"Falta X", " linha 2", "Falta Y"} gives the header, then "\n\n - Falta X\n linha
    // 2\n\n - Falta Y".
    if (lista.isEmpty())
        return false;
    // A point starts after an empty line with " - "; an entry that begins
    // with a blank continues the point before on a line of its own.
    QString texto = QStringLiteral("Foi(ram) encontrada(s) inconsistência(s), apontada(s) abaixo.\n"
                                   "É necessário resolve-la(s) antes de continuar.");
    for (const QString& entrada : std::as_const(lista)) {
        if (entrada.startsWith(QLatin1Char(' ')))
            texto += QLatin1Char('\n') + entrada;
        else
            texto += QStringLiteral("\n\n - ") + entrada;
    }
    lista.clear();
    Mensagem(texto);
    return true;
}

bool TDMGR::IsAuthorizedRow(TKxClientDataSet* dataSet, const QList<qint64>& workflowIds)
{
    // Other users need a WFID field that is present and not null; a null WFID hides the row.
    if (Administrator && Administrator())
        return true;
    TKxField* field = dataSet->FindField(QStringLiteral("WFID"));
    if (!field || field->IsNull())
        return false;
    return workflowIds.contains(field->AsLargeInt());
}

TDMGR* DMGR()
{
    // QPointer turns null if the instance is deleted, so the next call makes a new one.
    static QPointer<TDMGR> instance;
    if (!instance)
        instance = new TDMGR(QCoreApplication::instance());
    return instance;
}
