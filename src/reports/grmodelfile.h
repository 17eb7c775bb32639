#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

class TGRMetaData;
class TGRXMLProp;
class TGRXMLReader;

// A report definition file: report models with their categories, report
// groups, layouts and the report variables their formulas use, as one
// property tree under ROOT (Groups, Categories, Queries, Vars). Export reads
// the generator's tables; import writes the chosen models, their categories
// and groups and every variable of the file in one transaction.
class TGRModelFile final {
public:
    explicit TGRModelFile(TGRMetaData* metaData);
    ~TGRModelFile();
    TGRModelFile(const TGRModelFile&) = delete;
    TGRModelFile& operator=(const TGRModelFile&) = delete;

    // A braced GUID becomes "ID_" and its 32 hexadecimal digits; any other key
    // is kept as it stands.
    static QString NormalizeID(const QString& key);

    TGRXMLReader* XML() const { return m_xml.get(); }

    // --- export
    // Writes the models (in this order) to the file; `step` hears 1 (reading),
    // 2 (building) and 3 (saving). The file is written whole or not at all.
    void Export(const QStringList& modelKeys, const QString& fileName, const std::function<void(int)>& step = {});

    // --- import
    // Reads a file; "-Arquivo não reconhecido." without Queries, Categories
    // and Groups under ROOT.
    void Load(const QString& fileName);
    struct TModel {
        QString ID;
        QString Name;
    };
    QVector<TModel> Models() const;
    // The models chosen, their categories and those categories' groups,
    // each once.
    void CollectImportSet(const QStringList& chosen, QStringList& models, QStringList& categories,
                          QStringList& groups) const;
    // What already exists in the database of that set, as the confirmation
    // page tells it; empty when nothing does.
    QString ExistingText(const QStringList& models, const QStringList& categories) const;
    // Writes the set in one transaction; an existing row keeps its WFID.
    // `step` hears each group, category and model. On failure nothing stays.
    void Import(const QStringList& models, const QStringList& categories, const QStringList& groups,
                const std::function<void()>& step = {});

private:
    TGRXMLProp* Section(const QString& name) const;

    TGRMetaData* m_meta;
    std::unique_ptr<TGRXMLReader> m_xml;
};
