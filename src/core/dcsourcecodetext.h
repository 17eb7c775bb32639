#pragma once

#include "dcobjectchild.h"
#include "dcobjectchildlist.h"

#include <QFlags>
#include <QStringList>

class TGRXMLProp;

enum TDCTriggerKind {
    tkInsert = 1,
    tkUpdate = 2,
    tkDelete = 4,
};
Q_DECLARE_FLAGS(TDCTriggerKinds, TDCTriggerKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDCTriggerKinds)

// One text of a source object, for one server kind; a trigger's text also says
// on which changes it fires.
class TDCSourceCodeText : public TDCObjectChild {
public:
    explicit TDCSourceCodeText(TGRObject* boss = nullptr);

    QStringList Lines;
    quint8 ServerType = 0;
    TDCTriggerKinds TriggerKinds;

    void LoadFromProp(TGRXMLProp* prop);
    void SaveToProp(TGRXMLProp* parent, int position) const;
};

using TDCSourceCodeTextList = TDCObjectList<TDCSourceCodeText>;

// "csInsertTrigger", "csUpdateTrigger" and "csDeleteTrigger" anywhere in the text.
TDCTriggerKinds DcTriggerKindsOf(const QString& sourceDefs);
// The same names as a set text: "[csInsertTrigger,csDeleteTrigger]".
QString DcTriggerKindsText(TDCTriggerKinds kinds);
