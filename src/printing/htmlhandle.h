#pragma once

#include "kxfieldtype.h"
#include "kxvalues.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class TKxClientDataSet;
class TKxField;

// The font of one cell; empty name and colour and size 0 leave the table's.
struct THtmlFont {
    QString Name;
    int Size = 0;
    QString Color;
    bool Bold = false;
};

// One cell as it goes to the page. A subclass's FormatCell may change any of it.
struct THtmlCell {
    QVariant Value;
    TFieldType FieldType = ftString;
    QString Format;         // numeric display format, or the edit mask of a text
    unsigned char Alignment = 0;  // 0 none, 1 centred, 2 right
    THtmlFont Font;
    bool Raw = false;       // the value's plain text, not formatted
};

// One grouping level: the rows of a group keep the values of its break fields.
struct THtmlTotal {
    QString Caption;
    QStringList HeaderFields;
    QStringList BreakFields;
    QStringList TotalFields;
    QVector<TKxDecimal> Sums;  // exact; a time field sums its seconds
    QVector<int> Counts;
    QString LastKey;
};
using THtmlTotalList = QVector<THtmlTotal>;

// A data set as one HTML listing: a centred title, paragraphs, a block of
// header lines and a table of the visible fields, with any number of group
// levels (header and totals of each) and a row of column totals whenever the
// break value changes. Every text that comes from the data or the caller is
// escaped, so a row never turns into markup; the page is UTF-8.
class THtmlHandle {
public:
    THtmlHandle() = default;
    virtual ~THtmlHandle() = default;
    THtmlHandle(const THtmlHandle&) = delete;
    THtmlHandle& operator=(const THtmlHandle&) = delete;

    int Border = 1;
    int FontSize = 9;
    bool ShowCount = false;
    const QStringList* Lines = nullptr;  // paragraphs under the title; not owned
    QStringList TotalFields;             // columns summed for the column-total row
    QStringList BreakFields;             // the last one's change writes that row

    // A line of the header block; the text is escaped, the attributes are the
    // program's own ("align=right" and the like).
    void AddHeaderLine(const QString& text, const QString& attributes = QString());
    const QStringList& HeaderLines() const { return m_headerLines; }

    // One more group level, inside those added before.
    void AddGroup(const QStringList& breakFields, const QString& caption, const QStringList& headerFields,
                  const QStringList& totalFields);
    const THtmlTotalList& Groups() const { return m_groups; }

    // Builds the page from the data set's rows, from the first to the last,
    // replacing any earlier page. A field named in a list that the data set
    // lacks raises the data set's error.
    void BuildReport(TKxClientDataSet* dataSet, const QString& title);
    const QString& Html() const { return m_html; }
    TKxClientDataSet* GetDataSet() const { return m_dataSet; }

    // Writes the page as UTF-8 under a temporary name and renames it over
    // the file when complete, so the old file stays whole until then.
    void SaveToFile(const QString& fileName) const;

    // Shows a saved page in the listing viewer, installed by the printing
    // screens; nothing happens without them.
    static void Exibe(const QString& fileName, const QString& title);
    static std::function<void(const QString& fileName, const QString& title)> ExibeHook;

    // The field's text for the current row, by its display format.
    static QString TextoCampo(const TKxField* field);
    // Seconds as "hh:mm:ss", the hours whole past a day ("25:30:00").
    static QString TextoHoras(qint64 seconds);

protected:
    // Every data cell passes here just before it is written.
    virtual void FormatCell(THtmlCell& cell) { Q_UNUSED(cell); }
    // After the "<tr>" of each data row; may append to the page.
    virtual void BeginRow() {}
    void Append(const QString& text) { m_html += text; }

private:
    THtmlCell CellFromField(const TKxField* field) const;
    void WriteCell(QString& html, const THtmlCell& cell, int colSpan = 0) const;
    void WriteTitles();
    void WriteColumnTotals(const QString& breakValue);
    void WriteGroupBreaks(bool end);
    void WriteGroupFooter(const THtmlTotal& group);
    void WriteGroupHeader(const THtmlTotal& group, bool outermost);
    QString BreakValue() const;

    QStringList m_headerLines;
    THtmlTotalList m_groups;
    QString m_html;
    TKxClientDataSet* m_dataSet = nullptr;
    QVector<TKxField*> m_visible;
    QVector<TKxDecimal> m_columnTotals;  // one per name in TotalFields
    QString m_lastBreak;
    // The fields the lists name, looked up once per page.
    struct TCamposNivel {
        QVector<TKxField*> quebra;
        QVector<TKxField*> total;
    };
    QVector<TCamposNivel> m_camposNivel;
    QVector<TKxField*> m_camposTotal;
    TKxField* m_campoQuebra = nullptr;
    QString m_mascaraValor;
};
