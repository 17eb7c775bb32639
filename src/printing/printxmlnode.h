#pragma once

#include <QString>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

// A small element tree for the layout and data-set group texts: elements
// with their attributes in writing order and their child elements. Layouts
// and groups read their parts by name from it and write themselves into it;
// the text is written indented, one element per line.
class TPrintXmlNode final {
public:
    explicit TPrintXmlNode(const QString& name = QString()) : m_name(name) {}

    const QString& Name() const { return m_name; }

    // Adds or replaces an attribute; a new one goes after the others.
    void SetAttribute(const QString& name, const QString& value);
    bool HasAttribute(const QString& name) const;
    // The attribute's value, `fallback` when the element has none.
    QString Attribute(const QString& name, const QString& fallback = QString()) const;
    const QVector<std::pair<QString, QString>>& Attributes() const { return m_attributes; }

    TPrintXmlNode* AddChild(const QString& name);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    const TPrintXmlNode* Child(int index) const { return m_children[static_cast<size_t>(index)].get(); }
    // The first child element of that exact name, nil when none.
    const TPrintXmlNode* FindChild(const QString& name) const;

    // Parses a whole text into a document node (without a name) holding the
    // top-level element. Malformed or empty text raises EKxError.
    static std::unique_ptr<TPrintXmlNode> Parse(const QString& text);
    // The document's text: the XML declaration, then each element on its own
    // line, nested elements indented by two blanks.
    QString ToText() const;
    // Writes ToText() as UTF-8 under a temporary name, renamed over the file when complete.
    void SaveToFile(const QString& fileName) const;

private:
    QString m_name;
    QVector<std::pair<QString, QString>> m_attributes;
    std::vector<std::unique_ptr<TPrintXmlNode>> m_children;
};
