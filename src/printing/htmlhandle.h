#pragma once

#include <QString>
#include <QStringList>

class TKxClientDataSet;
class TKxField;

// A data set as an HTML listing: a title, the paragraph lines under it, and a
// table of the visible fields under their display labels, each value as the
// field formats it for the user. Every text is escaped, so whatever a row
// holds is shown as text and never read as markup.
class THtmlHandle final {
public:
    THtmlHandle() = default;

    // Lines printed under the title, in the order added.
    void AddHeaderLine(const QString& linha) { m_linhasCabecalho.append(linha); }
    QStringList& LinhasCabecalho() { return m_linhasCabecalho; }

    // Builds the page from the data set's rows (from the first to the last;
    // the current row is kept) under the title, replacing any earlier page.
    void BuildReport(TKxClientDataSet* dataSet, const QString& titulo);
    const QString& Html() const { return m_html; }

    // Writes the page as UTF-8 under a temporary name and renames it over
    // the file when complete, so the old file stays whole until then.
    void SaveToFile(const QString& fileName) const;

    // The field's text for the current row, by its display format.
    static QString TextoCampo(const TKxField* field);

private:
    QStringList m_linhasCabecalho;
    QString m_html;
};
