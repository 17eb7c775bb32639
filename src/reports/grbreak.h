#pragma once

#include "grmetacolumninfo.h"
#include "grobject.h"
#include "grquerybreak.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class TKxClientDataSet;
class TKxField;

using TGRBreakOnProgressEvent = std::function<void(TGRObject* sender, int recNo, int percent)>;

// One group level of a processed report: an in-memory table with a row per
// group (per record at the deepest level), fields "A0".."An" for its data
// columns, "DUVO_ID" and "DUVO_PARENTID" (the row of the level above).
// While active, scrolling a level keeps the level below filtered to the
// children of its current row.
class TGRBreak final : public TGRObject {
public:
    explicit TGRBreak(TGRObject* boss = nullptr);
    // Frees the levels below.
    ~TGRBreak() override;

    TGRMetaColumnInfoList* KeyColumns() const { return m_keyColumns.get(); }
    TGRQueryColumnList* DataColumns() const { return m_dataColumns.get(); }
    TKxClientDataSet* Rows() const { return m_rows.get(); }
    TGRBreak* Child() const { return m_child; }
    TGRBreak* Parent() const { return m_parent; }
    void SetChild(TGRBreak* level);
    void SetParent(TGRBreak* level);
    // A new level linked below this one, sharing its source and progress event.
    TGRBreak* NewChildLevel();
    // Frees the levels below this one.
    void FreeChild();

    TKxClientDataSet* Source = nullptr;
    TGRBreakOnProgressEvent OnProgress;
    TGRQueryBreak* QueryBreak = nullptr;

    bool Eof() const;
    void Next();
    int RecNo() const;
    // The value of a data column (by its ID) at the current row; throws
    // EKxError "Campo nao encontrado - " when the level does not hold it.
    QVariant GetValue(const QString& dataColumnID) const;
    int Depth() const;
    TGRBreak* Deepest();

    void Activate(bool on);
    void ActivateAll();
    void ParentScrolled();
    void FilterByParent();

    // Fills this level and those below from the source's rows.
    void Reset();
    void Run();

private:
    void Prepare();
    void Bind();
    QString CurrentKey() const;
    void RunGroup(const QString& parentKey);
    void AddRow();
    void ReportProgress();

    std::unique_ptr<TGRMetaColumnInfoList> m_keyColumns;
    std::unique_ptr<TGRQueryColumnList> m_dataColumns;
    std::unique_ptr<TKxClientDataSet> m_rows;
    QHash<QString, int> m_fieldMap;
    TGRBreak* m_child = nullptr;
    TGRBreak* m_parent = nullptr;
    int m_rowCounter = 0;
    QString m_lastKey;
    int m_lastPercent = 0;
    int m_dataColumnCount = 0;
    QString m_filter;
    // Source fields of the key and of the data columns (nil: calculated).
    QVector<int> m_keyFields;
    QVector<int> m_valueFields;
    TKxField* m_idField = nullptr;
    TKxField* m_parentIdField = nullptr;
};
