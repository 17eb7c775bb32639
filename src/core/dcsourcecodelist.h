#pragma once

#include "dcobjectchildlist.h"
#include "dcsourcecode.h"

#include <QString>

// A named list of source objects ("Triggers", "Views", "Storeds"...).
class TDCSourceCodeList : public TDCObjectList<TDCSourceCode> {
public:
    explicit TDCSourceCodeList(const QString& name, TGRObject* boss = nullptr);

    QString Name() const { return m_name; }

private:
    QString m_name;
};
