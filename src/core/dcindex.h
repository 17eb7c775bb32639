#pragma once

#include "dcobjectchild.h"
#include "dcobjectchildlist.h"

#include <QString>

class TGRXMLProp;

// An index of a dictionary table; Fields lists its columns.
class TDCIndex : public TDCObjectChild {
public:
    explicit TDCIndex(TGRObject* boss = nullptr);

    QString IndexName;
    QString Fields;
    bool Unique = false;
    bool Descending = false;

    void LoadFromProp(TGRXMLProp* prop);
    void SaveToProp(TGRXMLProp* parent, int position) const;
};

using TDCIndexList = TDCObjectList<TDCIndex>;
