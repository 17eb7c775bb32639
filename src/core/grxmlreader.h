#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class TGRXMLProp;
class TGRXMLPropList;
class QXmlStreamReader;
class QXmlStreamWriter;

enum TGRXMLReaderLoadEvent {
    leParse, // before a text or file is loaded into the document
    leMount, // before the tree is built from the document
};

// A tree of named, typed properties under one "ROOT", kept as XML text in
// database columns and files. The tree is the working copy; the document text
// is rebuilt from it only by GetXMLText and SaveToFile, and the same tree
// always gives the same text.
//
// Text form: <ROOT> holds one element per property, nested as the tree is;
// a property with a value carries ValueType and then Value attributes; an
// optional ROOT child XML_ID carries the document's identity. Elements nest at
// most 256 deep, ROOT included, both ways: a deeper text is refused on reading
// and a deeper tree on writing. Each level is indented two spaces, up to the
// 32nd.
class TGRXMLReader : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString XMLGUID READ XMLGUID)
    Q_PROPERTY(bool CreateOnSeek READ CreateOnSeek WRITE SetCreateOnSeek)

public:
    using TLoadEvent = std::function<void(TGRXMLReader* sender, TGRXMLReaderLoadEvent event)>;

    explicit TGRXMLReader(QObject* owner = nullptr);
    ~TGRXMLReader() override;

    // Switching on builds the tree from the document (throws EKxError on text
    // that is not well-formed, and stays off); switching off empties the tree
    // and the document and takes a new XMLGUID.
    bool Active() const { return m_active; }
    void SetActive(bool value);
    // A GUID in braces; from the document's XML_ID when it has one.
    QString XMLGUID() const { return m_xmlGuid; }
    bool CreateOnSeek() const { return m_createOnSeek; }
    void SetCreateOnSeek(bool value);
    void SetOnLoadEvent(TLoadEvent handler) { m_onLoadEvent = std::move(handler); }

    // Only the first property of the top list (ROOT) is ever written.
    TGRXMLPropList* PropList() const { return m_propList; }

    // Loads the text into the document (throws EKxError when it is not
    // well-formed or nests too deep); the tree is rebuilt only when the reader
    // was active.
    void SetXMLText(const QString& text);
    // Throws EKxError when a property name is not a valid element name, a
    // value holds a character XML cannot carry or the tree nests too deep.
    QString GetXMLText();
    // Leaves the reader active with the file's tree.
    void LoadFromFile(const QString& fileName);
    // The text of GetXMLText in UTF-8, with an XML declaration.
    void SaveToFile(const QString& fileName);
    // Empties the tree and the document; Active stays as it is.
    void Clear();
    // Off and on again: an empty tree with a new XMLGUID.
    void Reset();

    // ROOT, created when missing.
    TGRXMLProp* GetRoot();
    // The property at the dotted path below ROOT; nil when a part is missing.
    TGRXMLProp* FindProp(const QString& path);
    // The same, creating every missing part with type "None".
    TGRXMLProp* ForceProp(const QString& path);
    // The walk behind both, from `start` (nil: ROOT).
    TGRXMLProp* SeekProp(const QString& path, TGRXMLProp* start, bool create);

    static QString NewXMLGUID();

private:
    void ParseDocument();
    void CheckDocument() const;
    void BuildTree();
    void OpenDocument(QXmlStreamReader& xml) const;
    bool DocumentIsEmpty() const;
    void SetDocumentText(const QString& text);
    void WriteNode(QXmlStreamWriter& xml, const TGRXMLProp* prop, int depth) const;
    void Fire(TGRXMLReaderLoadEvent event);

    TGRXMLPropList* m_propList;
    bool m_active = false;
    bool m_createOnSeek = false;
    QString m_xmlGuid;
    TLoadEvent m_onLoadEvent;
    // The document: text set by callers or bytes read from a file (which
    // carry their own encoding declaration).
    QString m_docText;
    QByteArray m_docBytes;
    bool m_docFromBytes = false;
};
