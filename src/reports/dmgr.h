#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TGRMetaData;
class TKxClientDataSet;
class TKxConnection;
class TKxDataSet;

// The report generator's data module: the category meta data, the data sets
// over the generator's tables that its screens share (opened and closed by
// the screens), new row keys, the inconsistency message and the row
// authorisation test.
class TDMGR final : public QObject {
    Q_OBJECT
public:
    explicit TDMGR(QObject* owner = nullptr);
    ~TDMGR() override;

    TGRMetaData* Meta;

    // One category, by the parameter PK_CAT; a new row gets a new key.
    TKxDataSet* qCat;
    // Every category by name.
    TKxDataSet* qSelCat;
    // The models with their category and group, by name.
    TKxDataSet* qSelQuery;
    // One model, by the parameter PK_QUERY; a new row gets a new key.
    TKxDataSet* qQuery;
    // Every group by name.
    TKxDataSet* qSelGrp;
    // One group, by the parameter PK_GRP; a new row gets a new key.
    TKxDataSet* qGrp;

    // The connection of the meta data and of every data set (nil: the
    // program's default connection). Closes the data sets.
    void SetConnection(TKxConnection* connection);

    // Writes a fresh object ID ("ID_" and 32 hexadecimal digits) into the field.
    static void NewKey(TKxClientDataSet* dataSet, const QString& fieldName);

    // Shows the entries in one message (an entry beginning with a blank
    // continues the one before) and empties the list; answers whether
    // there were any.
    static bool ShowInconsistencies(QStringList& lista);

    // A row of categories or reports the user may see: always for an
    // administrator, else when its WFID is one of the authorised ids.
    static bool IsAuthorizedRow(TKxClientDataSet* dataSet, const QList<qint64>& workflowIds);
    // Whether the session's user is an administrator; the screens install it
    // (none: nobody is).
    static std::function<bool()> Administrator;
};

// The program-wide instance, made on first use.
TDMGR* DMGR();
