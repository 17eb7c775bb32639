#pragma once

#include "grobjectchild.h"
#include "grobjectchildlist.h"

#include <QString>

class TGRQuery;
class TGRXMLProp;

// A band layout of a query (GRLAYOUT), its XML read on first use.
class TGRQueryXMLLayoutBuf final : public TGRObjectChild {
public:
    explicit TGRQueryXMLLayoutBuf(TGRObject* boss = nullptr) : TGRObjectChild(boss) {}
    QString Description;
    bool Default = false;
    TGRQuery* Query = nullptr;
    bool Loaded = false;
    // Removed by the user: not written with the query, deleted when the wizard saves.
    bool Deleted = false;
    QString GetXMLText();
    void SetXMLText(const QString& text)
    {
        m_xmlText = text;
        Loaded = true;
    }

private:
    QString m_xmlText;
};

class TGRQueryXMLLayoutBufList final : public TGRObjectChildList {
public:
    explicit TGRQueryXMLLayoutBufList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TGRQueryXMLLayoutBuf* AddLayout(const QString& id);
    TGRQueryXMLLayoutBuf* Item(int index) const { return dynamic_cast<TGRQueryXMLLayoutBuf*>(GetItem(index)); }
    void SetQuery(TGRQuery* query);
    void SaveToXML(TGRXMLProp* element) const;
    void LoadFromXML(TGRXMLProp* element);

protected:
    void DoAdd(int index) override;

private:
    TGRQuery* m_query = nullptr;
};
