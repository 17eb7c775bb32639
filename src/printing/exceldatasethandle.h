#pragma once

#include <QString>

class TKxClientDataSet;

// A data set as a new .xlsx spreadsheet: the caption as the document's
// title, a title row, bold column titles from the display labels of the
// visible fields and one row per record. Numbers are written as numbers in the
// numeric format (written the Brazilian way, "#.##0,00"), the other fields as
// the text the user sees.
class TExcelDataSetHandle final {
public:
    TExcelDataSetHandle() = default;

    void SetCaption(const QString& caption) { m_caption = caption; }
    QString Caption() const { return m_caption; }
    void SetFormatoNumerico(const QString& formato) { m_formato = formato; }
    QString FormatoNumerico() const { return m_formato; }

    // Writes the spreadsheet under a temporary name and renames it over the
    // file when complete. Refused ("-" message) when it cannot be written.
    void Exporta(TKxClientDataSet* dataSet, const QString& titulo, const QString& arquivo) const;

    // The format as the file keeps it: "#.##0,00" becomes "#,##0.00".
    static QString FormatoArquivo(const QString& formato);

private:
    QString m_caption;
    QString m_formato = QStringLiteral("#.##0,00_);(#.##0,00)");
};
