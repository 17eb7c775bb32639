/*
 * Implements the element tree. Attributes are an ordered list of name and value pairs searched
 * linearly, and children are owned through unique pointers. Parse builds the tree with a stack of
 * open elements under a nameless document node. ToText and SaveToFile write the tree back through
 * QXmlStreamWriter and skip the nameless node, so only real elements appear in the text.
 */
#include "printxmlnode.h"

#include "kxexception.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace printxmlnode {

// Recursive and depth first: the attributes in stored order, then each child in order, so the text
// follows the tree exactly.
void WriteElement(QXmlStreamWriter& writer, const TPrintXmlNode& node)
{
    writer.writeStartElement(node.Name());
    for (const auto& attribute : node.Attributes())
        writer.writeAttribute(attribute.first, attribute.second);
    for (int i = 0; i < node.ChildCount(); ++i)
        WriteElement(writer, *node.Child(i));
    writer.writeEndElement();
}

}  // namespace printxmlnode

void TPrintXmlNode::SetAttribute(const QString& name, const QString& value)
{
    // A linear search over a list rather than a hash, because the writing order of the attributes
    // must be kept.
    for (auto& attribute : m_attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    m_attributes.append({name, value});
}

bool TPrintXmlNode::HasAttribute(const QString& name) const
{
    for (const auto& attribute : m_attributes) {
        if (attribute.first == name)
            return true;
    }
    return false;
}

QString TPrintXmlNode::Attribute(const QString& name, const QString& fallback) const
{
    for (const auto& attribute : m_attributes) {
        if (attribute.first == name)
            return attribute.second;
    }
    return fallback;
}

TPrintXmlNode* TPrintXmlNode::AddChild(const QString& name)
{
    m_children.push_back(std::make_unique<TPrintXmlNode>(name));
    return m_children.back().get();
}

const TPrintXmlNode* TPrintXmlNode::FindChild(const QString& name) const
{
    for (const auto& child : m_children) {
        if (child->Name() == name)
            return child.get();
    }
    return nullptr;
}

std::unique_ptr<TPrintXmlNode> TPrintXmlNode::Parse(const QString& text)
{
    // Text that is empty or only blanks is refused here with its own message.
    if (text.trimmed().isEmpty())
        throw EKxError(QStringLiteral("Erro na leitura do XML: o texto está vazio."));
    auto document = std::make_unique<TPrintXmlNode>();
    std::vector<TPrintXmlNode*> stack{document.get()};
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Each start element becomes a child of the element open on top of the stack. The
            // document node at the bottom receives the top-level element.
            TPrintXmlNode* node = stack.back()->AddChild(reader.name().toString());
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                node->m_attributes.append({attribute.name().toString(), attribute.value().toString()});
            stack.push_back(node);
        } else if (token == QXmlStreamReader::EndElement) {
            stack.pop_back();
        }
    }
    // On a parse error the partial tree is freed along with the unique pointer, and the message
    // carries the reader's line and column.
    if (reader.hasError()) {
        throw EKxError(QStringLiteral("Erro na leitura do XML: %1 (linha %2, coluna %3).")
                           .arg(reader.errorString())
                           .arg(reader.lineNumber())
                           .arg(reader.columnNumber()));
    }
    return document;
}

QString TPrintXmlNode::ToText() const
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    // A nameless node is a document from Parse: its children are written as top-level elements
    // instead of an element with an empty name.
    if (m_name.isEmpty()) {
        for (const auto& child : m_children)
            printxmlnode::WriteElement(writer, *child);
    } else {
        printxmlnode::WriteElement(writer, *this);
    }
    writer.writeEndDocument();
    return text;
}

void TPrintXmlNode::SaveToFile(const QString& fileName) const
{
    // QSaveFile writes to a temporary file, and only commit replaces the target. A failed write
    // therefore leaves the existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(fileName, file.errorString()));
    file.write(ToText().toUtf8());
    // commit also reports a failure of the earlier write and discards the temporary file.
    if (!file.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(fileName, file.errorString()));
}
