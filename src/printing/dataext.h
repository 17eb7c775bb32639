#pragma once

#include <QString>

#include <memory>

class TDataSetGroup;
class TLayoutArea;
class TXMLLayoutProperties;

// What the layout editor shows of a layout object: its values as a list of
// named properties in Portuguese, and the way back. One extension per kind of
// object; TDataExt picks it. Fields show the descriptions of the group's
// fields instead of their names.
class TLayoutAreaDataExt {
public:
    virtual ~TLayoutAreaDataExt() = default;
    // Adds the area's properties to the sheet.
    virtual void Fill(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group);
    // Writes the sheet's values into the area.
    virtual void Apply(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group);
};

class TLayoutLabelDataExt : public TLayoutAreaDataExt {
public:
    void Fill(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group) override;
    void Apply(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group) override;
};

class TLayoutFieldDataExt : public TLayoutLabelDataExt {
public:
    void Fill(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group) override;
    void Apply(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group) override;
};

class TLayoutBandDataExt : public TLayoutAreaDataExt {
public:
    void Fill(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group) override;
    void Apply(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group) override;
};

class TDataExt final {
public:
    TDataExt() = delete;

    // The extension of the area's kind (bands include the root layout).
    static std::unique_ptr<TLayoutAreaDataExt> CreateFor(TLayoutArea* area);
    static void Fill(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group);
    // Every whole-number value of the sheet is checked before anything is
    // written: a bad one is refused naming it and leaves the area untouched.
    static void Apply(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group);
};
