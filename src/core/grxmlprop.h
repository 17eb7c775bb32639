#pragma once

#include "grobjectchild.h"

#include <QString>
#include <QVariant>

class TGRXMLPropList;
class TGRXMLReader;

// One named, typed property of an XML property tree. The value is kept as
// text; ValueType says how to read it: "None" (an inner node), "String",
// "Integer", "Boolean" ("-1"/"0"), "Color" (a color name such as clRed, or
// "$" and eight hex digits) or "Float" (comma as decimal separator). Other
// type names are kept as they are and read like "String".
class TGRXMLProp : public TGRObjectChild {
public:
    explicit TGRXMLProp(TGRObject* boss = nullptr);
    ~TGRXMLProp() override;

    QString Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    QString ValueType() const { return m_valueType; }
    void SetValueType(const QString& valueType) { m_valueType = valueType; }
    // The value text as stored, whatever the type.
    QString Value() const { return m_value; }
    void SetValueText(const QString& text) { m_value = text; }

    TGRXMLPropList* Children() const { return m_children; }
    int ChildCount() const;
    // The reader whose tree holds this property, or nil.
    TGRXMLReader* Reader() const;

    bool CreateOnSeek() const { return m_createOnSeek; }
    // Stores the flag and hands it down to the whole subtree.
    void SetCreateOnSeek(bool value);

    // The property at the dotted path below this one, creating missing parts
    // when the child list's CreateOnSeek is set; nil when absent.
    TGRXMLProp* Seek(const QString& path);
    TGRXMLProp* FindProp(const QString& path);
    // The walk behind every path look-up; new parts get type "None".
    TGRXMLProp* SeekPath(const QString& path, bool create);

    // The value by ValueType. Throws EKxError when a Boolean or Color text
    // does not convert.
    QVariant GetValue() const;
    // Stores the value as text by ValueType; a type other than Integer,
    // Boolean, Color and Float turns the property into a "String". Throws
    // EKxError when the value does not convert to the type.
    void SetValue(const QVariant& value);
    void SetTypedValue(const QString& valueType, const QVariant& value);
    // The text read as the asked type whatever ValueType says, falling back to
    // 0 / false when it does not convert; never throws.
    QVariant GetTypedValue(const QString& valueType) const;

    // Text forms shared with the rest of the tree.
    static QString FloatToText(double value);
    // Accepts a comma or a dot as decimal separator.
    static bool TextToFloat(const QString& text, double* value);
    // "-1", "1" (any number but 0), "True" and "False" in any case.
    static bool TextToBool(const QString& text, bool* value);
    static QString ColorToText(qint32 color);
    static bool TextToColor(const QString& text, qint32* color);

private:
    friend class TGRXMLPropList;
    // The flag of this property alone; its list walks the subtree.
    void SetOwnCreateOnSeek(bool value);

    QString m_name;
    QString m_valueType;
    QString m_value;
    TGRXMLPropList* m_children;
    bool m_createOnSeek = false;
};
