#pragma once

#include "dcobjectchild.h"
#include "dcsourcecodetext.h"

#include <QDateTime>
#include <QString>
#include <memory>

class TGRXMLProp;

// A trigger or another source object of the database, with one text per server kind.
class TDCSourceCode : public TDCObjectChild {
public:
    explicit TDCSourceCode(TGRObject* boss = nullptr);
    ~TDCSourceCode() override;

    QString SourceName;
    int Type = 0;
    int SourceOrder = 0;
    int SysModule = 0;
    int Version = 0;
    int ObjectStatus = 0;
    QString UpdateUser;
    QDateTime UpdateDate;

    TDCSourceCodeTextList* Sources() const { return m_sources.get(); }

    void LoadFromProp(TGRXMLProp* prop);
    void SaveToProp(TGRXMLProp* parent, int position) const;

private:
    std::unique_ptr<TDCSourceCodeTextList> m_sources;
};
