#pragma once

#include "dcobjectchildlist.h"
#include "dctable.h"

#include <QString>

// The manager's cache of loaded table objects. Data sets and screens ask for the
// same table over and over, so the table found last is checked first.
class TDCTableList : public TDCObjectList<TDCTable> {
public:
    explicit TDCTableList(TGRObject* boss = nullptr);

    // By trimmed name without regard to case; nil when not loaded.
    TDCTable* FindByName(const QString& name);

private:
    int m_lastFound = -1;
};
