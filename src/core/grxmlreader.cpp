/*
 * Holds a property tree and the XML document it is read from and written to. Loading runs through
 * ParseDocument, which empties the tree, checks the whole document in one pass (CheckDocument) and
 * reads it again to build the tree (BuildTree), firing the load handler before the stages. Writing
 * runs GetXMLText into WriteNode, which recurses from ROOT, checking names, values and depth, and
 * the result becomes the document. The document is held either as caller text or as file bytes,
 * with m_docFromBytes telling which; SetDocumentText switches it back to text.
 */
#include "grxmlreader.h"

#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "kxexception.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// ROOT and XML_ID are matched with case when reading.
const QString kGrXmlRootName = QStringLiteral("ROOT");
const QString kGrXmlIdName = QStringLiteral("XML_ID");
const QString kGrXmlValueType = QStringLiteral("ValueType");
const QString kGrXmlValue = QStringLiteral("Value");

// Nothing stored nests anywhere near this; a document deeper than it comes
// from elsewhere and would only cost memory and stack.
constexpr int kGrXmlMaxDepth = 256;
// Lines are indented two spaces a level up to this level and no further, so
// that the text grows with the tree and not with the square of its depth.
constexpr int kGrXmlMaxIndentLevel = 32;

bool GrXmlIsNameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'
        || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool GrXmlIsNameChar(char32_t c)
{
    return GrXmlIsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// No ":" either: the name would read back as a namespace prefix.
bool GrXmlIsValidName(const QString& name)
{
    // toUcs4 so that a character above U+FFFF is tested as one code point, not as two surrogates.
    // An empty name fails.
    const QList<uint> codes = name.toUcs4();
    if (codes.isEmpty() || !GrXmlIsNameStart(codes.first()))
        return false;
    for (const uint c : codes) {
        if (!GrXmlIsNameChar(c))
            return false;
    }
    return true;
}

bool GrXmlIsValidText(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Tab, LF, CR, and U+0020 up, without surrogates, U+FFFE and U+FFFF. A surrogate passes
        // only as a high-low pair, skipped as one character; a lone low surrogate or U+0001 gives
        // false.
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

// No owner property, so Reader() stops at this list and its FindProp goes to this reader.
TGRXMLReader::TGRXMLReader(QObject* owner)
    : QObject(owner)
    , m_propList(new TGRXMLPropList(nullptr, this, nullptr))
    , m_xmlGuid(NewXMLGUID())
{
}

TGRXMLReader::~TGRXMLReader()
{
    // The top list has no boss, so nothing else deletes it.
    delete m_propList;
}

QString TGRXMLReader::NewXMLGUID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void TGRXMLReader::SetActive(bool value)
{
    // Unchanged is a no-op, so switching on twice does not parse again.
    if (value == m_active)
        return;
    if (value) {
        ParseDocument();
        // Set after ParseDocument, so a throw leaves the reader off with the tree emptied.
        m_active = true;
    } else {
        m_propList->ReleaseAll();
        SetDocumentText(QString());
        m_xmlGuid = NewXMLGUID();
        m_active = false;
    }
}

void TGRXMLReader::SetCreateOnSeek(bool value)
{
    m_createOnSeek = value;
    m_propList->SetCreateOnSeek(value);
}

void TGRXMLReader::SetXMLText(const QString& text)
{
    // Always through off: the old tree and document go, the new text is checked while off, and the
    // reader is switched on again only if it was on. If the check throws, the reader stays off
    // with the new text as its document.
    const bool wasActive = m_active;
    SetActive(false);
    Fire(leParse);
    SetDocumentText(text);
    CheckDocument();
    SetActive(wasActive);
}

QString TGRXMLReader::GetXMLText()
{
    QString text;
    // An empty top list, or one whose first item is not a property, gives empty text.
    if (m_propList->Count() > 0) {
        if (const TGRXMLProp* first = m_propList->GetItem(0)) {
            QXmlStreamWriter xml(&text);
            WriteNode(xml, first, 1);
            // Ends the text with a line break.
            xml.writeEndDocument();
        }
    }
    // The written text becomes the document, dropping any file bytes.
    SetDocumentText(text);
    return text;
}

void TGRXMLReader::LoadFromFile(const QString& fileName)
{
    // Reset leaves the reader on with an empty tree; if the file fails to open or parse, it stays
    // on and empty.
    Reset();
    Fire(leParse);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                           .arg(fileName, file.errorString()));
    m_docText.clear();
    // Bytes are kept undecoded so the stream reader follows the file's own encoding declaration.
    m_docBytes = file.readAll();
    m_docFromBytes = true;
    ParseDocument();
}

void TGRXMLReader::SaveToFile(const QString& fileName)
{
    const QByteArray bytes = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
        + GetXMLText().toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                           .arg(fileName, file.errorString()));
}

void TGRXMLReader::Clear()
{
    m_propList->ReleaseAll();
    SetDocumentText(QString());
}

void TGRXMLReader::Reset()
{
    SetActive(false);
    SetActive(true);
}

TGRXMLProp* TGRXMLReader::GetRoot()
{
    // FindOrCreate matches without case, so an existing "root" on the top list is returned.
    return m_propList->FindOrCreate(kGrXmlRootName, QStringLiteral("none"), true);
}

TGRXMLProp* TGRXMLReader::FindProp(const QString& path)
{
    return SeekProp(path, nullptr, false);
}

TGRXMLProp* TGRXMLReader::ForceProp(const QString& path)
{
    return SeekProp(path, nullptr, true);
}

TGRXMLProp* TGRXMLReader::SeekProp(const QString& path, TGRXMLProp* start, bool create)
{
    // With no start, GetRoot creates ROOT when missing, even for FindProp.
    return (start ? start : GetRoot())->SeekPath(path, create);
}

void TGRXMLReader::ParseDocument()
{
    // Emptied before the check, so a failing document leaves no stale tree. leMount fires after
    // the check: the handler sees an empty tree, and what it adds is merged into by BuildTree.
    m_propList->ReleaseAll();
    CheckDocument();
    Fire(leMount);
    BuildTree();
}

void TGRXMLReader::OpenDocument(QXmlStreamReader& xml) const
{
    if (m_docFromBytes)
        xml.addData(m_docBytes);
    else
        xml.addData(m_docText);
}

bool TGRXMLReader::DocumentIsEmpty() const
{
    // Whitespace only counts as empty in both forms.
    return m_docFromBytes ? m_docBytes.trimmed().isEmpty() : m_docText.trimmed().isEmpty();
}

void TGRXMLReader::SetDocumentText(const QString& text)
{
    m_docText = text;
    m_docBytes.clear();
    m_docFromBytes = false;
}

// An empty document is a document without elements, not an error.
void TGRXMLReader::CheckDocument() const
{
    if (DocumentIsEmpty())
        return;
    // A full pass before any property is built, so a fault late in the text leaves no half tree.
    QXmlStreamReader xml;
    OpenDocument(xml);
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement && ++depth > kGrXmlMaxDepth) {
            throw EKxError(QStringLiteral("XML inválido (linha %1, coluna %2): elementos aninhados em mais de %3 níveis.")
                               .arg(xml.lineNumber())
                               .arg(xml.columnNumber())
                               .arg(kGrXmlMaxDepth));
        }
    }
    // Syntax errors and a premature end surface here, since atEnd turns true on error.
    if (xml.hasError())
        throw EKxError(QStringLiteral("XML inválido (linha %1, coluna %2): %3")
                           .arg(xml.lineNumber())
                           .arg(xml.columnNumber())
                           .arg(xml.errorString()));
}

// Elements of one name under one parent merge into one property, the later
// attributes winning.
void TGRXMLReader::BuildTree()
{
    QString xmlId;
    bool haveXmlId = false;
    if (!DocumentIsEmpty()) {
        QXmlStreamReader xml;
        OpenDocument(xml);
        // The properties of the elements now open, ROOT first; size 1 means directly under ROOT.
        QList<TGRXMLProp*> open;
        // A document may hold any number of siblings: a hash finds the one a
        // name merges into, where a walk along the list would take the square
        // of their number.
        QHash<std::pair<const TGRXMLProp*, QString>, TGRXMLProp*> byName;
        QSet<const TGRXMLProp*> listed;
        // Keys are a parent with the case-folded child name, matching IndexOfName's case-blind
        // compare: <a/> then <A/> under ROOT give one property named "a".
        auto childNamed = [&byName, &listed](TGRXMLProp* parent, const QString& name) {
            TGRXMLPropList* children = parent->Children();
            // Children already there (put by a load handler) are found too.
            if (children->Count() > 0 && !listed.contains(parent)) {
                // Each parent's existing children are hashed once.
                listed.insert(parent);
                for (int i = 0; i < children->Count(); ++i) {
                    if (TGRXMLProp* child = children->GetItem(i))
                        byName.insert({parent, child->Name().toCaseFolded()}, child);
                }
            }
            // operator[] inserts a null entry on a miss, which the next line fills.
            TGRXMLProp*& prop = byName[{parent, name.toCaseFolded()}];
            if (!prop)
                prop = children->NewProp(name, QStringLiteral("None"));
            return prop;
        };
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (!open.isEmpty())
                    open.removeLast();
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QString name = xml.qualifiedName().toString();
            if (open.isEmpty()) {
                // Any other top-level element is skipped with its contents. ROOT is found on the
                // top list, so a second <ROOT> merges into the first, and ROOT's attributes are
                // never read.
                if (name != kGrXmlRootName) {
                    xml.skipCurrentElement();
                    continue;
                }
                open.append(m_propList->FindOrCreate(kGrXmlRootName, QStringLiteral("None"), true));
                continue;
            }
            TGRXMLProp* prop = childNamed(open.last(), name);
            const QXmlStreamAttributes attributes = xml.attributes();
            // Without a ValueType attribute the property keeps its type and value, so a repeated
            // element without attributes does not clear an earlier value; a missing Value gives
            // empty text.
            if (attributes.hasAttribute(kGrXmlValueType)) {
                prop->SetValueType(QStringLiteral("String"));
                prop->SetValueText(attributes.value(kGrXmlValue).toString());
                prop->SetValueType(attributes.value(kGrXmlValueType).toString());
            }
            // Only the first XML_ID directly under ROOT sets the identity; later ones still merge
            // into its property.
            if (open.size() == 1 && name == kGrXmlIdName && !haveXmlId) {
                xmlId = attributes.value(kGrXmlValue).toString();
                haveXmlId = true;
            }
            open.append(prop);
        }
    }
    m_xmlGuid = haveXmlId ? xmlId : NewXMLGUID();
}

// `depth` is 1 for the document element. The writer indents nothing itself:
// the line breaks and blanks between elements are written here.
void TGRXMLReader::WriteNode(QXmlStreamWriter& xml, const TGRXMLProp* prop, int depth) const
{
    // Trimmed before the check, so outer blanks are dropped but inner blanks still fail.
    const QString name = prop->Name().trimmed();
    // ROOT is depth 1, so the limit matches the one used on reading.
    if (depth > kGrXmlMaxDepth)
        throw EKxError(QStringLiteral("A propriedade \"%1\" está aninhada em mais de %2 níveis; o XML não pode ser gravado.")
                           .arg(name)
                           .arg(kGrXmlMaxDepth));
    if (!GrXmlIsValidName(name))
        throw EKxError(QStringLiteral("\"%1\" não é um nome válido de elemento XML.").arg(name));
    xml.writeStartElement(name);
    // ROOT and "None" properties carry no attributes.
    if (depth > 1 && prop->ValueType() != QLatin1String("None")) {
        if (!GrXmlIsValidText(prop->ValueType()) || !GrXmlIsValidText(prop->Value()))
            throw EKxError(QStringLiteral("O valor da propriedade \"%1\" tem caracteres que o XML não aceita.")
                               .arg(name));
        xml.writeAttribute(kGrXmlValueType, prop->ValueType());
        xml.writeAttribute(kGrXmlValue, prop->Value());
    }
    // One line break and 64 blanks, cut per level: level 3 gives the break and 6 blanks, any level
    // past 32 gives all 64.
    static const QString indentation = QLatin1Char('\n') + QString(2 * kGrXmlMaxIndentLevel, QLatin1Char(' '));
    auto indent = [&xml](int level) {
        xml.writeCharacters(indentation.left(1 + 2 * qMin(level, kGrXmlMaxIndentLevel)));
    };
    bool hasChildren = false;
    const TGRXMLPropList* children = prop->Children();
    for (int i = 0; i < children->Count(); ++i) {
        if (const TGRXMLProp* child = children->GetItem(i)) {
            // A child of ROOT (depth 1) goes on a new line with 2 blanks, its children with 4. A
            // parent with children closes on a line indented one level less, ROOT with none; an
            // element without children closes on its own line.
            indent(depth);
            WriteNode(xml, child, depth + 1);
            hasChildren = true;
        }
    }
    if (hasChildren)
        indent(depth - 1);
    xml.writeEndElement();
}

void TGRXMLReader::Fire(TGRXMLReaderLoadEvent event)
{
    if (m_onLoadEvent)
        m_onLoadEvent(this, event);
}
