#pragma once

#include "grcategorie.h"
#include "grobject.h"
#include "grquerybreak.h"
#include "grquerylayout.h"
#include "grqueryparam.h"

#include <QString>
#include <functional>
#include <memory>

class TGRMetaData;
class TGRQuerySQL;
class TGRXMLReader;

// A stored report query (GRQUERY): its category, conditions, order columns,
// group levels (one per order column plus the final one, which holds the
// detail) and band layouts, kept as XML text.
class TGRQuery final : public TGRObject {
public:
    // Throws EKxError when given a Boss.
    explicit TGRQuery(TGRObject* boss = nullptr);
    ~TGRQuery() override;

    bool Active() const { return m_active; }
    void SetActive(bool value);
    int WorkFlowID = 0;
    TGRMetaData* MetaData() const { return m_metaData; }
    void SetMetaData(TGRMetaData* value);

    TGRCategorie* Categorie() const { return m_categorie.get(); }
    TGRQueryParamList* Params() const { return m_params.get(); }
    TGRQueryOrderColumnList* Orders() const { return m_orders.get(); }
    TGRQueryBreakList* Breaks() const { return m_breaks.get(); }
    // The data columns of every break; kept by the breaks, never written.
    TGRQueryColumnList* Columns() const { return m_columns.get(); }
    TGRQuerySQL* SQL() const { return m_sql.get(); }
    TGRQueryXMLLayoutBufList* Layouts() const { return m_layouts.get(); }
    QString Name;
    QString CatID;

    QString QueryID() const { return GetID(); }
    QString XMLText() const { return m_xmlText; }
    void SetXMLText(const QString& text);
    // GRQUERY.DATA of the query ID (empty without a row).
    void LoadFromDatabase();
    QString SaveToXML();
    QString GetSQL();
    void SyncBreaks();

    // Whether a layout shows a data column; when none is installed the
    // layouts are read through the run-time layout reader.
    using TLayoutShowsColumn = std::function<bool(TGRQuery& query, TGRQueryXMLLayoutBuf& layout, TGRQueryColumn& column)>;
    static TLayoutShowsColumn LayoutShowsColumn;
    // Frees the plain columns no layout shows, then gives the last checked
    // break every break's data columns.
    void PurgeUnusedColumns(const std::function<void()>& progress = {});

private:
    void Load();

    bool m_active = false;
    TGRMetaData* m_metaData = nullptr;
    QString m_xmlText;
    std::unique_ptr<TGRQueryColumnList> m_columns;
    std::unique_ptr<TGRCategorie> m_categorie;
    std::unique_ptr<TGRQueryParamList> m_params;
    std::unique_ptr<TGRQueryOrderColumnList> m_orders;
    std::unique_ptr<TGRQueryBreakList> m_breaks;
    std::unique_ptr<TGRQuerySQL> m_sql;
    std::unique_ptr<TGRQueryXMLLayoutBufList> m_layouts;
    std::unique_ptr<TGRXMLReader> m_reader;
};
