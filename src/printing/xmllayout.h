#pragma once

#include "grobject.h"
#include "grobjectchild.h"
#include "grobjectchildlist.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class TPrintXmlNode;
class TLayoutBand;
class TXMLLayout;

// A colour as the stored layouts write it: the platform's colour value (blue,
// green, red bytes from the high end down), or one of the named system colours.
using TLayoutColor = qint32;
constexpr TLayoutColor clLayoutDefault = 0x20000000;
constexpr TLayoutColor clLayoutBlack = 0x000000;

// The styles of a layout font, a set of these bits.
enum TLayoutFontStyle : int {
    fsLayoutBold = 1,
    fsLayoutItalic = 2,
    fsLayoutUnderline = 4,
};

// The colour's text in a stored layout: a name of the colour table such as
// "clBlack", otherwise "$" and eight hexadecimal digits; and back (EKxError
// on a text that is neither).
QString LayoutColorToString(TLayoutColor color);
TLayoutColor LayoutColorFromString(const QString& text);
// "Bold, Italic, Underline" for the styles present; each word anywhere in the text sets its style.
QString LayoutFontStyleToString(int style);
int LayoutFontStyleFromString(const QString& text);

// The format names a field may carry, the empty one first, as the designer offers them.
const QStringList& LayoutFormats();

// The font of a label, and of a printed item. The name lives in the ID.
class TLayoutFont : public TGRObject {
public:
    explicit TLayoutFont(TGRObject* boss = nullptr);

    QString Name() const { return GetID(); }
    void SetName(const QString& name) { SetID(name); }
    int Size() const { return m_size; }
    void SetSize(int size);
    TLayoutColor Color() const { return m_color; }
    void SetColor(TLayoutColor color);
    int Style() const { return m_style; }
    void SetStyle(int style);
    // Name, size, colour and style of another font.
    void Assign(const TLayoutFont& other);

    // Fired by the size, colour and style setters when the value changes.
    std::function<void()> OnChange;

private:
    int m_size = 10;
    TLayoutColor m_color = clLayoutDefault;
    int m_style = 0;
};

// A place and a text on the character grid, and the change notice every
// layout object sends up its tree.
class TLayoutCoord : public TGRObjectChild {
public:
    using TChangeEvent = std::function<void(TLayoutCoord* sender)>;

    explicit TLayoutCoord(TGRObject* boss = nullptr);

    int Left() const { return m_left; }
    void SetLeft(int value);
    int Top() const { return m_top; }
    void SetTop(int value);
    const QString& Text() const { return m_text; }
    void SetText(const QString& value);
    const QString& TagName() const { return m_tagName; }
    bool Changing() const { return m_changing; }
    // The class name the trace lines show.
    virtual QString ClassName() const { return QStringLiteral("TLayoutCoord"); }

    TChangeEvent OnChange;

    // The change notice: validation of the object itself (a nil sender means
    // the object), its OnChange, then the nearest layout object above.
    virtual void Changed(TLayoutCoord* sender = nullptr);
    // Corrects the position: Left and Top below 0 become 0.
    virtual void Validate();
    // Adds the object's element under `parent`, with its attributes; returns the element.
    virtual TPrintXmlNode* WriteXML(TPrintXmlNode* parent) const;
    virtual void ReadXML(const TPrintXmlNode& node);

protected:
    void SetTagName(const QString& name) { m_tagName = name; }
    // Reads a required integer attribute (EKxError naming it when absent or not a number).
    static int ReadInt(const TPrintXmlNode& node, const QString& name);

    int m_left = 0;
    int m_top = 0;
    QString m_text;

private:
    QString m_tagName;
    bool m_changing = false;
};

// An area of the grid inside its parent band, with the repetition offsets
// and the line counter the data merge keeps on it.
class TLayoutArea : public TLayoutCoord {
public:
    explicit TLayoutArea(TGRObject* boss = nullptr);

    int Width() const { return m_width; }
    void SetWidth(int value);
    int Height() const { return m_height; }
    void SetHeight(int value);
    void SetBounds(int left, int top, int width, int height);

    int OffsetY = 0;
    int OffsetX = 0;
    // Of the data merge: 0 nothing left to print for this object, 1 and up the
    // next line of a wrapped value.
    int LineCounter = 0;

    // The owner when it is a band (nil for the root layout).
    TLayoutBand* GetParent() const;
    virtual void SetParent(TLayoutBand* band);
    virtual void ResetOffsets();

    int AbsLeft() const;
    int AbsTop() const;
    QRect GetRect() const { return QRect(m_left, m_top, m_width, m_height); }
    QRect GetAbsRect() const { return QRect(AbsLeft(), AbsTop(), m_width, m_height); }

    // Keeps the area inside its parent: never past its right or bottom edge.
    void Validate() override;
    QString ClassName() const override { return QStringLiteral("TLayoutArea"); }
    TPrintXmlNode* WriteXML(TPrintXmlNode* parent) const override;
    void ReadXML(const TPrintXmlNode& node) override;

protected:
    int m_width = 10;
    int m_height = 1;
};

// A list of areas written under an element of its own ("Bands", "Objects").
class TLayoutAreaList : public TGRObjectChildList {
public:
    TLayoutAreaList(TLayoutBand* band, const QString& tagName);
    const QString& TagName() const { return m_tagName; }
    TLayoutBand* Band() const { return m_band; }
    TLayoutArea* GetArea(int index) const;
    // Frees every area the list holds.
    void FreeAll();

private:
    TLayoutBand* m_band;
    QString m_tagName;
};

class TLayoutBandList : public TLayoutAreaList {
public:
    explicit TLayoutBandList(TLayoutBand* band);
    TLayoutBand* GetBand(int index) const;
    // A new band with the list's band as parent.
    TLayoutBand* AddBand();
    // The first band of the list, or below it, on that data set (without regard to case).
    TLayoutBand* FindBandByDataSet(const QString& name) const;
};

class TLayoutLabel;
class TLayoutField;

class TLayoutObjectsList : public TLayoutAreaList {
public:
    explicit TLayoutObjectsList(TLayoutBand* band);
    TLayoutLabel* GetObject(int index) const;
    TLayoutLabel* AddLabel();
    // Refused when the band has no data set: fields read from it.
    TLayoutField* AddField();
    void AddObject(TLayoutLabel* object);
};

// A rectangle of the layout holding labels, fields and child bands; bound to
// a data set it is repeated once per row, moving in its loop direction.
class TLayoutBand : public TLayoutArea {
public:
    using TStructureEvent = std::function<void(TLayoutArea* object, int code)>;

    explicit TLayoutBand(TGRObject* boss = nullptr);
    ~TLayoutBand() override;

    TLayoutBandList* Bands() const { return m_bands; }
    TLayoutObjectsList* Objects() const { return m_objects; }

    // 0 "Linha", 1 "Coluna", 2 "Linha/Coluna", 3 "Coluna/Linha".
    int LoopDirection() const { return m_loopDirection; }
    void SetLoopDirection(int value);
    const QString& DataSetName() const { return m_dataSetName; }
    // Refused when another band of the layout already uses the name (without
    // regard to case); an empty name frees the band's fields.
    void SetDataSetName(const QString& name);
    const QString& LineForInch() const { return m_lineForInch; }
    void SetLineForInch(const QString& value);
    // Of the data merge: the band's current row goes on on the next page.
    bool Continuing = false;

    // Called with the object and 0 when added, 1 when deleted, on this band and every band above it.
    TStructureEvent OnStructureChange;

    TLayoutBand* FindBandByDataSet(const QString& name);
    TXMLLayout* GetLayout();
    void RemoveFields();

    // One repetition step of a band bound to data; true when the band's next
    // repetition does not fit in its parent (the page is full for it).
    bool Advance();

    void SetParent(TLayoutBand* band) override;
    void ResetOffsets() override;
    QString ClassName() const override { return QStringLiteral("TLayoutBand"); }
    TPrintXmlNode* WriteXML(TPrintXmlNode* parent) const override;
    void ReadXML(const TPrintXmlNode& node) override;

    // Structure notice of an added (0) or deleted (1) object.
    void StructureChanged(TLayoutArea* object, int code);

protected:
    // The attributes of a band, before the children.
    void WriteBandAttributes(TPrintXmlNode* node) const;
    void ReadBandChildren(const TPrintXmlNode& node);
    void WriteBandChildren(TPrintXmlNode* node) const;

    QString m_dataSetName;
    QString m_lineForInch;
    int m_loopDirection = 0;

private:
    TLayoutBandList* m_bands;
    TLayoutObjectsList* m_objects;
};

// A named value with the list of its allowed values.
class TXMLLayoutProperty : public TGRObjectChild {
public:
    explicit TXMLLayoutProperty(TGRObject* boss = nullptr) : TGRObjectChild(boss) {}
    QString Name() const { return GetID(); }
    QString Value;
    QStringList Ranges;
    // Position of Value among Ranges, -1 when absent.
    int ValueIndex() const { return Ranges.indexOf(Value); }
};

class TXMLLayoutProperties : public TGRObjectChildList {
public:
    explicit TXMLLayoutProperties(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TXMLLayoutProperty* GetProperty(int index) const;
    TXMLLayoutProperty* Add(const QString& name);
    TXMLLayoutProperty* AddProperty(const QString& name, const QString& value, const QStringList& allowedValues);
    // Without regard to case, the last match; nil when absent.
    TXMLLayoutProperty* FindProperty(const QString& name) const;
};

// The root band of a stored print layout.
class TXMLLayout : public TLayoutBand {
public:
    TXMLLayout();
    ~TXMLLayout() override;

    TXMLLayoutProperties* Properties() const { return m_properties; }
    // The data-set group that feeds the layout.
    QString DataSetGroup;

    QString GetLayoutID() const { return GetID(); }
    void SetLayoutID(const QString& id) { SetID(id); }

    // The layout's text; also written to the file when a name is given.
    void SaveToXML(const QString& fileName, QString& xmlText) const;
    QString SaveToXML() const;
    // Reads the text's top-level "Layout" element into this layout. A text
    // that fails leaves the layout as it was.
    void LoadFromXML(const QString& xmlText);

    QString ClassName() const override { return QStringLiteral("TXMLLayout"); }
    TPrintXmlNode* WriteXML(TPrintXmlNode* parent) const override;
    void ReadXML(const TPrintXmlNode& node) override;

private:
    // Back to a new layout's state (no objects, bands, properties or data).
    void ClearAll();

    TXMLLayoutProperties* m_properties;
};

// A fixed text; its font, alignments and print mode.
class TLayoutLabel : public TLayoutArea {
public:
    explicit TLayoutLabel(TGRObject* boss = nullptr);
    ~TLayoutLabel() override;

    TLayoutFont* Font() const { return m_font; }
    // 0 left, 1 centred, 2 right, 3 cut into lines of Width (fields only).
    int HorzAlign() const { return m_horzAlign; }
    void SetHorzAlign(int value);
    // 0 top, 1 centre, 2 bottom: kept for the designer, not printed.
    int VertAlign() const { return m_vertAlign; }
    void SetVertAlign(int value);
    // 0 every page, 1 first page only, 2 last page only (PMString on the others).
    int PrintMode = 0;
    QString PMString;

    QString ClassName() const override { return QStringLiteral("TLayoutLabel"); }
    TPrintXmlNode* WriteXML(TPrintXmlNode* parent) const override;
    void ReadXML(const TPrintXmlNode& node) override;

private:
    TLayoutFont* m_font;
    int m_horzAlign = 0;
    int m_vertAlign = 0;
};

// A data field: its Text names a field of its band's data set.
class TLayoutField : public TLayoutLabel {
public:
    explicit TLayoutField(TGRObject* boss = nullptr);

    // '' or one of LayoutFormats().
    QString Format;
    // The value printed one line per band repetition, cut at Width.
    bool Wrap = false;

    // The data set of the parent band, '' without one.
    QString GetDataSetName() const;

    QString ClassName() const override { return QStringLiteral("TLayoutField"); }
    TPrintXmlNode* WriteXML(TPrintXmlNode* parent) const override;
    void ReadXML(const TPrintXmlNode& node) override;
};

// Key and name of a stored layout.
class TLayoutInfo : public TGRObjectChild {
public:
    explicit TLayoutInfo(TGRObject* boss = nullptr) : TGRObjectChild(boss) {}
    QString LayoutKey;
    QString LayoutName;
};
