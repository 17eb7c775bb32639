#pragma once

#include "kxclientdataset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

class TKxDataLink;

// Sits between a data set and the controls bound to it: passes the data set's
// events on to its links, tells the screen about state and data changes, and
// lets a control start an edit when AutoEdit allows it.
class TKxDataSource : public QObject, public TKxDataSetObserver {
    Q_OBJECT
public:
    explicit TKxDataSource(QObject* owner = nullptr);
    ~TKxDataSource() override;

    TKxClientDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TKxClientDataSet* value);
    // Controls may put the data set in edit state by typing (Edit below).
    bool AutoEdit = true;
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    // The data set's state, dsInactive without a data set or while disabled.
    TDataSetState State() const;
    // With AutoEdit and the data set browsing, puts it in edit state, unless the
    // rights set for the data set forbid it (see SetDireitos).
    void Edit();

    std::function<void(TKxDataSource*)> OnStateChange;
    // Field given for a change of one field, nullptr for a change of record.
    std::function<void(TKxDataSource*, TKxField*)> OnDataChange;
    std::function<void(TKxDataSource*)> OnUpdateData;

    // The user's rights over a data set ("1111": characters 1 and 2 allow a new
    // record and an edit), consulted by every data source's automatic edit, so
    // that typing never starts an edit the screen's rights forbid. Set by the
    // record navigator and the screens; an empty string removes the entry.
    static void SetDireitos(TKxClientDataSet* dataSet, const QString& direitos);
    static QString Direitos(TKxClientDataSet* dataSet);
    // Whether the rights let an automatic edit start on this data set now
    // (an empty data set is edited by inserting, so that needs the first right).
    static bool PermiteEditar(TKxClientDataSet* dataSet);

    void DataSetEvent(TKxClientDataSet* dataSet, TKxDataEvent event, TKxField* field) override;
    void DataSetDestroyed(TKxClientDataSet* dataSet) override;

private:
    friend class TKxDataLink;
    void AddLink(TKxDataLink* link);
    void RemoveLink(TKxDataLink* link);
    void NotifyLinks(TKxDataEvent event, TKxField* field);

    TKxClientDataSet* m_dataSet = nullptr;
    bool m_enabled = true;
    TDataSetState m_lastState = dsInactive;
    QVector<TKxDataLink*> m_links;
};
