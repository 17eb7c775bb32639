/*
 * Moves report models between the database and a definition file. Export gathers each model with
 * its category and group, the layouts still stored for it and the variables its data column
 * formulas use into an XML tree, then writes the tree's text through QSaveFile. Load reads a file
 * into the same tree and checks its sections; Models, CollectImportSet and ExistingText then let a
 * caller list the models, widen a choice to the categories and groups it needs, and warn about
 * keys already in the database. Import writes groups, categories, models with their layouts, and
 * every variable of the file, updating a row that exists or inserting a new one.
 */
#include "grmodelfile.h"

#include "grequation.h"
#include "grmetadata.h"
#include "grquery.h"
#include "grquerybreak.h"
#include "grquerylayout.h"
#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "grxmlutil.h"
#include "kxexception.h"
#include "kxsql.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

QString Text(const kxsql::TRow& row, int column)
{
    // A null column reads as an empty text; any other value is trimmed.
    return row.value(column).isNull() ? QString() : row.value(column).toString().trimmed();
}

// The child of that name, never created.
TGRXMLProp* Filho(TGRXMLProp* section, const QString& name)
{
    // A missing section gives nil, so callers may pass one that a file lacks.
    if (!section)
        return nullptr;
    // The child is looked up by name rather than through the reader, which creates whatever it
    // seeks.
    const int index = section->Children()->IndexOfName(name);
    return index < 0 ? nullptr : section->Children()->GetItem(index);
}

bool Exists(TKxConnection* connection, const QString& sql, const QString& key)
{
    // True when the statement, given the key as :K, returns any row.
    return !kxsql::Select(connection, sql, {{QStringLiteral("K"), key}}).isEmpty();
}

} // namespace

TGRModelFile::TGRModelFile(TGRMetaData* metaData)
    : m_meta(metaData)
    , m_xml(std::make_unique<TGRXMLReader>())
{
    // Seeking a path in the tree creates the nodes it lacks; Filho is used wherever that must not
    // happen.
    m_xml->SetCreateOnSeek(true);
}

TGRModelFile::~TGRModelFile() = default;

QString TGRModelFile::NormalizeID(const QString& key)
{
    // Only the braced form of 8-4-4-4-12 hex digits is rewritten.
    static const QRegularExpression braced(
        QStringLiteral("^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    const QString trimmed = key.trimmed();
    if (!braced.match(trimmed).hasMatch())
        return trimmed;
    QString digits = trimmed.mid(1, trimmed.size() - 2);
    digits.remove(QLatin1Char('-'));
    // For example "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}" becomes
    // "ID_0A1B2C3D4E5F60718293A4B5C6D7E8F9"; any other key is only trimmed.
    return QStringLiteral("ID_") + digits.toUpper();
}

TGRXMLProp* TGRModelFile::Section(const QString& name) const
{
    return Filho(m_xml->GetRoot(), name);
}

void TGRModelFile::Export(const QStringList& modelKeys, const QString& fileName, const std::function<void(int)>& step)
{
    if (fileName.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe o nome do arquivo."));
    // Steps 1, 2 and 3 mark the start, the finished tree and the finished text; the callback is
    // optional.
    if (step)
        step(1);
    TKxConnection* connection = m_meta->Connection();
    // The tree is cleared so only the models of this export go out.
    m_xml->Clear();
    TGRXMLProp* root = m_xml->GetRoot();
    TGRXMLProp* groups = grxml::Force(root, QStringLiteral("Groups"));
    TGRXMLProp* categories = grxml::Force(root, QStringLiteral("Categories"));
    TGRXMLProp* queries = grxml::Force(root, QStringLiteral("Queries"));
    TGRXMLProp* vars = grxml::Force(root, QStringLiteral("Vars"));
    QStringList variables;
    for (const QString& key : modelKeys) {
        // Only models with a category and a group go out (a catalogued file does not).
        const QVector<kxsql::TRow> rows = kxsql::Select(
            connection,
            QStringLiteral("SELECT A.DESCRIP, A.FK_CAT, A.DATA, B.DESCRIP, B.FK_GRP, B.MASTERTABLE, B.DATA, C.DESCRIP "
                           "FROM GRQUERY A JOIN GRCAT B ON (B.PK_CAT = A.FK_CAT) JOIN GRGRP C ON (C.PK_GRP = B.FK_GRP) "
                           "WHERE A.PK_QUERY = :K"),
            {{QStringLiteral("K"), key}});
        // A missing key, or one whose category or group is gone, stops the whole export before any
        // file is written.
        if (rows.isEmpty())
            throw EKxError(QStringLiteral("-O modelo de relatório %1 não foi encontrado.").arg(key));
        const kxsql::TRow& row = rows.first();
        const QString group = NormalizeID(Text(row, 4));
        const QString category = NormalizeID(Text(row, 1));
        const QString model = NormalizeID(key);
        // A group or category shared by several models is written again with the same values under
        // its normalized key.
        grxml::Write(groups, group + QStringLiteral(".Name"), Text(row, 7));
        TGRXMLProp* cat = grxml::Force(categories, category);
        grxml::Write(cat, QStringLiteral("Name"), Text(row, 3));
        grxml::Write(cat, QStringLiteral("GroupID"), group);
        grxml::Write(cat, QStringLiteral("MasterTable"), Text(row, 5));
        // XML columns are copied whole, not trimmed as the names are.
        grxml::Write(cat, QStringLiteral("XMLString"), row.value(6).toString());
        TGRXMLProp* entry = grxml::Force(queries, model);
        grxml::Write(entry, QStringLiteral("Name"), Text(row, 0));
        grxml::Write(entry, QStringLiteral("CategorieID"), category);
        grxml::Write(entry, QStringLiteral("XMLString"), row.value(2).toString());

        TGRQuery query;
        query.SetMetaData(m_meta);
        query.SetXMLText(row.value(2).toString());
        // The model is loaded and activated only to list its layouts and its breaks' data columns.
        query.SetActive(true);
        // Layouts still in GRLAYOUT; one no longer there is left out.
        for (int i = 0; i < query.Layouts()->Count(); ++i) {
            // The stored ID is used for the database lookup and its normalized form as the key in
            // the file.
            const QString id = query.Layouts()->Item(i)->GetID();
            const QVector<kxsql::TRow> layout = kxsql::Select(
                connection, QStringLiteral("SELECT DATA FROM GRLAYOUT WHERE PK_LAYOUT = :K"), {{QStringLiteral("K"), id}});
            if (!layout.isEmpty())
                grxml::Write(entry, QStringLiteral("Layouts.") + NormalizeID(id) + QStringLiteral(".XMLString"),
                             layout.first().value(0).toString());
        }
        // Variables "&:name" of the data columns' formulas.
        for (int b = 0; b < query.Breaks()->Count(); ++b) {
            TGRQueryColumnList* columns = query.Breaks()->Item(b)->DataColumns();
            for (int c = 0; c < columns->Count(); ++c) {
                if (columns->Item(c)->Equation.isEmpty())
                    continue;
                TGREquation equation;
                equation.SetExpression(columns->Item(c)->Equation);
                // Tokens start with "&:" and mid(2) drops both characters, so "&:TAXA" adds TAXA,
                // only once whatever its case.
                for (const QString& token : equation.GetTokens())
                    if (token.startsWith(QLatin1Char('&')) && !variables.contains(token.mid(2), Qt::CaseInsensitive))
                        variables << token.mid(2);
            }
        }
    }
    for (const QString& name : std::as_const(variables)) {
        // Each variable gets a new uniquely named child holding Name and a Float Value;
        // GetVariable gives 0 for a name that is not stored.
        TGRXMLProp* var = vars->Children()->AddUniqueProp();
        grxml::Write(var, QStringLiteral("Name"), name);
        grxml::Force(var, QStringLiteral("Value"))->SetTypedValue(QStringLiteral("Float"), m_meta->GetVariable(name));
    }
    if (step)
        step(2);
    const QString text = m_xml->GetXMLText();
    if (step)
        step(3);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo ") + fileName + QStringLiteral(": ") +
                       file.errorString());
}

void TGRModelFile::Load(const QString& fileName)
{
    // A definition file is text of a few megabytes at most.
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw EKxError(QStringLiteral("-O arquivo ") + fileName + QStringLiteral(" não foi encontrado."));
    // Anything over 64 MiB is refused as unrecognised before it is read.
    if (info.size() > 64LL * 1024 * 1024)
        throw EKxError(QStringLiteral("-Arquivo não reconhecido."));
    // The tree is cleared before loading; when a check below fails, the loaded content stays in
    // it.
    m_xml->Clear();
    m_xml->LoadFromFile(fileName);
    TGRXMLProp* root = m_xml->GetRoot();
    // Vars is optional; a file lacking any of these three sections is refused.
    for (const char* name : {"Queries", "Categories", "Groups"})
        if (!Filho(root, QString::fromLatin1(name)))
            throw EKxError(QStringLiteral("-Arquivo não reconhecido."));
}

QVector<TGRModelFile::TModel> TGRModelFile::Models() const
{
    QVector<TModel> models;
    TGRXMLProp* queries = Section(QStringLiteral("Queries"));
    for (int i = 0; i < grxml::ChildCount(queries); ++i) {
        TGRXMLProp* entry = grxml::Child(queries, i);
        // Each pair is the entry's key in the file and its display name.
        models.append({entry->Name(), grxml::Text(entry, QStringLiteral("Name"))});
    }
    return models;
}

void TGRModelFile::CollectImportSet(const QStringList& chosen, QStringList& models, QStringList& categories,
                                    QStringList& groups) const
{
    TGRXMLProp* queries = Section(QStringLiteral("Queries"));
    TGRXMLProp* cats = Section(QStringLiteral("Categories"));
    // Keys not in the file are skipped, and results are appended to the caller's lists without
    // duplicates, so several calls can add up.
    for (const QString& key : chosen) {
        TGRXMLProp* entry = Filho(queries, key);
        if (!entry)
            continue;
        if (!models.contains(key))
            models << key;
        const QString category = grxml::Text(entry, QStringLiteral("CategorieID"));
        // The category key is added even when the file has no entry for it; its group is added
        // only when the entry is there.
        if (!categories.contains(category))
            categories << category;
        TGRXMLProp* cat = Filho(cats, category);
        const QString group = grxml::Text(cat, QStringLiteral("GroupID"));
        if (cat && !groups.contains(group))
            groups << group;
    }
}

QString TGRModelFile::ExistingText(const QStringList& models, const QStringList& categories) const
{
    TKxConnection* connection = m_meta->Connection();
    QStringList lines;
    TGRXMLProp* cats = Section(QStringLiteral("Categories"));
    bool first = true;
    // Categories are listed in file order, and only those both chosen and already in GRCAT; the
    // heading lines come before the first one.
    for (int i = 0; i < grxml::ChildCount(cats); ++i) {
        TGRXMLProp* cat = grxml::Child(cats, i);
        if (!categories.contains(cat->Name()) ||
            !Exists(connection, QStringLiteral("SELECT PK_CAT FROM GRCAT WHERE PK_CAT = :K"), cat->Name()))
            continue;
        if (first)
            lines << QStringLiteral("As categorias abaixo já existem no sistema.")
                  << QStringLiteral("Você pode sobrescreve-las, substituindo-as pela versão que está no arquivo. Porém, "
                                    "alguns relatórios podem estar usando a versão anterior, deixando de funcionar com "
                                    "esta versão. Isso acontece se a categoria foi muito modificada.")
                  << QStringLiteral("Categorias que já existem no sistema:");
        first = false;
        lines << QStringLiteral("   ") + grxml::Text(cat, QStringLiteral("Name"));
    }
    // A blank line separates the two parts only when some category was listed.
    if (!first)
        lines << QString();
    TGRXMLProp* queries = Section(QStringLiteral("Queries"));
    first = true;
    // Models are listed in the caller's order; when nothing chosen exists yet the result is an
    // empty text.
    for (const QString& key : models) {
        if (!Exists(connection, QStringLiteral("SELECT PK_QUERY FROM GRQUERY WHERE PK_QUERY = :K"), key))
            continue;
        if (first)
            lines << QStringLiteral("As consutas abaixo já existem no sistema.");
        first = false;
        TGRXMLProp* entry = Filho(queries, key);
        lines << QStringLiteral("   ") + grxml::Text(entry, QStringLiteral("Name"));
    }
    return lines.join(QLatin1Char('\n'));
}

void TGRModelFile::Import(const QStringList& models, const QStringList& categories, const QStringList& groups,
                          const std::function<void()>& step)
{
    TKxConnection* connection = m_meta->Connection();
    TGRXMLProp* grps = Section(QStringLiteral("Groups"));
    TGRXMLProp* cats = Section(QStringLiteral("Categories"));
    TGRXMLProp* queries = Section(QStringLiteral("Queries"));
    TGRXMLProp* vars = Section(QStringLiteral("Vars"));
    const auto child = [](TGRXMLProp* section, const QString& key) { return Filho(section, key); };
    // All writes run inside one kxsql::Grava call: groups first, then the categories that name
    // them, then the models that name categories.
    kxsql::Grava(connection, [&] {
        for (const QString& key : groups) {
            if (TGRXMLProp* entry = child(grps, key)) {
                const QVariantMap values{{QStringLiteral("K"), key},
                                         {QStringLiteral("D"), grxml::Text(entry, QStringLiteral("Name"))}};
                if (kxsql::Exec(connection, QStringLiteral("UPDATE GRGRP SET DESCRIP = :D WHERE PK_GRP = :K"), values) == 0)
                    kxsql::Exec(connection, QStringLiteral("INSERT INTO GRGRP (PK_GRP, DESCRIP) VALUES (:K, :D)"), values);
            }
            // The step callback runs once per key, also for a key the file lacks, so a caller can
            // count on the lists' total length.
            if (step)
                step();
        }
        for (const QString& key : categories) {
            if (TGRXMLProp* entry = child(cats, key)) {
                // An existing category keeps its WFID.
                const QVariantMap values{{QStringLiteral("K"), key},
                                         {QStringLiteral("G"), grxml::Text(entry, QStringLiteral("GroupID"))},
                                         {QStringLiteral("D"), grxml::Text(entry, QStringLiteral("Name"))},
                                         {QStringLiteral("M"), grxml::Text(entry, QStringLiteral("MasterTable"))},
                                         {QStringLiteral("X"), grxml::Text(entry, QStringLiteral("XMLString"))}};
                if (kxsql::Exec(connection,
                                QStringLiteral("UPDATE GRCAT SET FK_GRP = :G, DESCRIP = :D, MASTERTABLE = :M, DATA = :X "
                                               "WHERE PK_CAT = :K"),
                                values) == 0)
                    kxsql::Exec(connection,
                                QStringLiteral("INSERT INTO GRCAT (PK_CAT, FK_GRP, DESCRIP, MASTERTABLE, DATA) VALUES "
                                               "(:K, :G, :D, :M, :X)"),
                                values);
            }
            if (step)
                step();
        }
        for (const QString& key : models) {
            if (TGRXMLProp* entry = child(queries, key)) {
                // The model read by the generator and written anew under the file's key.
                TGRQuery query;
                query.SetMetaData(m_meta);
                query.SetXMLText(grxml::Text(entry, QStringLiteral("XMLString")));
                query.SetActive(true);
                // The file's key replaces whatever ID the XML carried, and SaveToXML writes the
                // model as the generator reads it now.
                query.SetID(key);
                const QVariantMap values{{QStringLiteral("K"), key},
                                         {QStringLiteral("C"), grxml::Text(entry, QStringLiteral("CategorieID"))},
                                         {QStringLiteral("D"), grxml::Text(entry, QStringLiteral("Name"))},
                                         {QStringLiteral("X"), query.SaveToXML()}};
                if (kxsql::Exec(connection,
                                QStringLiteral("UPDATE GRQUERY SET FK_CAT = :C, DESCRIP = :D, DATA = :X WHERE PK_QUERY = :K"),
                                values) == 0)
                    kxsql::Exec(connection,
                                QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, FK_CAT, DESCRIP, DATA) VALUES (:K, :C, "
                                               ":D, :X)"),
                                values);
                TGRXMLProp* layouts = entry->FindProp(QStringLiteral("Layouts"));
                for (int i = 0; i < grxml::ChildCount(layouts); ++i) {
                    TGRXMLProp* layout = grxml::Child(layouts, i);
                    // Each layout is stored under its key in the file, with the model's key as its
                    // description.
                    m_meta->SaveLayout(layout->Name(), key, grxml::Text(layout, QStringLiteral("XMLString")));
                }
            }
            if (step)
                step();
        }
        // Every variable of the file, whether or not a chosen model uses it.
        for (int i = 0; i < grxml::ChildCount(vars); ++i) {
            TGRXMLProp* var = grxml::Child(vars, i);
            TGRXMLProp* value = var->FindProp(QStringLiteral("Value"));
            const QString name = grxml::Text(var, QStringLiteral("Name")).trimmed();
            // Entries without a name are skipped, and an entry without a Value stores 0.
            if (name.isEmpty())
                continue;
            m_meta->SetVariable(name, value ? value->GetTypedValue(QStringLiteral("Float")).toDouble() : 0.0);
        }
    });
}
