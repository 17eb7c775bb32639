#pragma once

#include "dcobjectchild.h"
#include "dcobjectchildlist.h"

#include <QString>

// A module of the system, as the dictionary numbers its objects.
class TDCModule : public TDCObjectChild {
public:
    explicit TDCModule(TGRObject* boss = nullptr);

    int Number = 0;
    QString Name;
    QString ActionName;
};

using TDCModuleList = TDCObjectList<TDCModule>;
