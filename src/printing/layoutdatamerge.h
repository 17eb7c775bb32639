#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IDataSetGroupLoader;
class TKxDataSet;
class TLayoutBand;
class TLayoutFont;
class TLayoutLabel;
class TMergedLayout;
class TXMLLayout;

// Merges a loaded layout with the open data sets of its group into pages of
// printed items: bands bound to a data set repeat once per row in their loop
// direction, a band that no longer fits in its parent ends the page, field
// values are formatted and aligned, and objects may print on the first or
// the last page only. One merge per object.
class TLayoutDataMerge final {
public:
    // The loader must be open; it is held for the merge's life.
    TLayoutDataMerge(TXMLLayout* layout, std::shared_ptr<IDataSetGroupLoader> loader);
    ~TLayoutDataMerge();

    // Called once per data set, in group order, before the merge: the caller
    // may edit, delete, add or reorder its rows.
    std::function<void(const QString& name, TKxDataSet* dataSet)> OnDataSet;
    // Items per page of note groups; below 0 (the default) reads "QtdItensNota"
    // of the session company's commercial preferences.
    int ItensPorPagina = -1;

    // The merged layout (the caller owns it); an error frees it and goes on.
    std::unique_ptr<TMergedLayout> Execute();
    // Pages of a note group, '' for other groups (and for no items per page).
    const QString& TotalPages() const { return m_totalPages; }

    // The field's value as printed: formatted, then aligned in its width.
    // Refusals read "-Erro na Formatação do campo" CR "Máscara: ..." "  Valor: ...".
    static QString FormatValue(const QString& format, const QString& value, int width, int align);
    static QString AlignText(const QString& text, int width, int align, const QString& format = QString());
    static const QStringList& MonthNames();

private:
    void PrepareDataSets();
    void Merge();
    void NewPage();
    void MergeBand(TLayoutBand* band);
    bool EmitObject(TLayoutLabel* object);
    QString ValueOf(TLayoutLabel* object);
    bool AnyRowsLeft(TLayoutBand* band);
    void RewindExhausted(TLayoutBand* band);
    void ApplyLastPageTexts();
    void SetItemAt(int left, int top, const TLayoutFont& font, const QString& text);
    void SelectBandDataSet(TLayoutBand* band);
    void ComputeTotalPages();

    TXMLLayout* m_layout;
    std::shared_ptr<IDataSetGroupLoader> m_loader;
    QStringList m_dataSetNames;
    TMergedLayout* m_merged = nullptr;
    QString m_totalPages;
};
