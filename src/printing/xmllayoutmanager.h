#pragma once

#include <QString>

#include <memory>

class TGRObjectChildList;
class TKxDataSet;
class TXMLLayout;

// The stored layouts (table LAYOUTSXML), read only: the designer writes them.
class TXMLLayoutManager final {
public:
    TXMLLayoutManager() = delete;

    // An open data set on LAYOUTSXML: every row, or the row of the key when
    // one is given (bound, never pasted into the statement).
    static std::unique_ptr<TKxDataSet> OpenLayouts(const QString& key = QString());
    // One TLayoutInfo per stored layout, in the order the server returns them.
    static std::unique_ptr<TGRObjectChildList> GetLayoutList();
    // Loads the XML of the key's row into the layout; false, and the layout
    // untouched, when no row has that key.
    static bool LoadLayout(const QString& key, TXMLLayout* layout);
};
