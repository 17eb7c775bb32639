#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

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

    // Groups the rows while the break fields keep their values (the data set
    // comes ordered by them): each group opens with a line of the caption and
    // the header fields' texts, and closes with the sums of the totalled fields.
    void AddGroup(const QStringList& camposQuebra, const QString& titulo, const QStringList& camposCabecalho,
                  const QStringList& camposTotal);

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
    struct TGrupo {
        QStringList quebra;
        QString titulo;
        QStringList cabecalho;
        QStringList totais;
    };
    QStringList m_linhasCabecalho;
    QVector<TGrupo> m_grupos;
    QString m_html;
};
