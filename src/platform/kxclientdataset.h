#pragma once

#include "kxfield.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class EKxError;
class TKxClientDataSet;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };

// What a data set tells the controls and views bound to it.
enum TKxDataEvent {
    deFieldChange,     // a field's value changed (field given)
    deRecordChange,    // the current record's values changed as a whole
    deDataSetChange,   // rows added, removed, re-sorted, filtered; reload everything
    deDataSetScroll,   // the current row moved
    deLayoutChange,    // fields changed (open, close)
    deUpdateState,     // state changed (browse, edit, insert, inactive)
    deUpdateRecord,    // controls must write their pending text into the fields (before post)
    deCheckBrowseMode
};

// Something told of a data set's changes (AddObserver). An observer leaves
// every data set it still watches when it is destroyed, so a data set that
// outlives it (a stack object, a control freed first) never calls it dead.
class TKxDataSetObserver {
public:
    TKxDataSetObserver() = default;
    // A copy watches nothing until it is added to a data set itself.
    TKxDataSetObserver(const TKxDataSetObserver&) {}
    TKxDataSetObserver& operator=(const TKxDataSetObserver&) { return *this; }
    virtual ~TKxDataSetObserver();

    virtual void DataSetEvent(TKxClientDataSet* dataSet, TKxDataEvent event, TKxField* field) = 0;
    // False for an observer that ignores the field changes a data set makes
    // when it fills a new row with its own defaults (SetNewRowDefault).
    // Asked when the observer is added (and again when another leaves): the
    // answer must stay the same while it watches.
    virtual bool HearsNewRowDefaults() const { return true; }
    // The data set is being destroyed and has already dropped this observer:
    // forget the pointer. Nothing of the data set may be used any more (a
    // subclass's part is already gone).
    virtual void DataSetDestroyed(TKxClientDataSet* dataSet) {}

private:
    friend class TKxClientDataSet;
    QVector<TKxClientDataSet*> m_observed;  // the data sets this observer is added to
};

// A stable handle on one row, valid while the row exists.
using TKxBookmark = qint64;

// Read-only view of one changed row, handed to an update resolver.
class TKxChangedRow {
public:
    virtual ~TKxChangedRow() = default;
    virtual TUpdateKind Kind() const = 0;
    virtual int FieldCount() const = 0;
    virtual const TKxField* Field(int index) const = 0;
    virtual QVariant OldValue(int index) const = 0;  // null for an inserted row
    virtual QVariant NewValue(int index) const = 0;  // current value (the old one for a delete)
    virtual bool Changed(int index) const = 0;       // new differs from old (always true for inserts of non-null values)
};

// Writes one changed row to its store; throws (usually EKxDatabaseError) on failure.
class TKxUpdateResolver {
public:
    virtual ~TKxUpdateResolver() = default;
    virtual void ApplyRow(TKxClientDataSet* dataSet, const TKxChangedRow& row) = 0;
};

// The in-memory data set: rows fetched whole, each with its original and current
// values and a state; fields, filters, index fields, ranges, Locate, bookmarks,
// the change log and events in the usual order. Subclasses fill it on open
// (InternalOpen) and write it back through an update resolver. No Qt widgets here.
class TKxClientDataSet {
public:
    TKxClientDataSet();
    virtual ~TKxClientDataSet();
    TKxClientDataSet(const TKxClientDataSet&) = delete;
    TKxClientDataSet& operator=(const TKxClientDataSet&) = delete;

    QString Name;  // component name, used in messages and traces
    virtual QString ClassName() const { return QStringLiteral("TKxClientDataSet"); }

    // --- fields
    QVector<TKxFieldDef>& FieldDefs() { return m_fieldDefs; }
    int FieldCount() const;
    TKxField* Fields(int index) const;
    TKxField* FindField(const QString& name) const;   // without regard to case; nullptr when missing
    TKxField* FieldByName(const QString& name) const; // throws EKxError "Campo 'X' não encontrado."
    QStringList FieldNames() const;

    // --- open and close
    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool value);
    // An empty in-memory table made from FieldDefs.
    void CreateDataSet();
    TDataSetState State() const { return m_state; }
    // A field was set since Edit or Insert; CheckBrowseMode posts such a record and cancels the others.
    bool Modified() const;

    // --- navigation (over the visible rows: filter, range and index applied)
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Bof() const;
    bool Eof() const;
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;           // 1-based; 0 when empty
    void SetRecNo(int value);

    // --- editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();      // posts a pending edit
    // Deletes every visible row through Delete (the change log records them).
    void DeleteAll();
    // Drops all rows and the change log (no deletes recorded).
    void EmptyDataSet();

    // --- change log
    int ChangeCount() const;
    TUpdateStatus UpdateStatus() const;
    void MergeChangeLog();
    void CancelUpdates();
    void RevertRecord();
    // Hands each changed row of the given kinds, in the order of the changes, to
    // the resolver. A failing row goes to OnReconcileError and counts as an error;
    // after more than maxErrors errors (maxErrors < 0: no limit) it stops.
    // The change log is not merged here: the caller merges after its commit.
    int ApplyUpdates(TKxUpdateResolver& resolver, int maxErrors,
                     const QVector<TUpdateKind>& kinds = {ukDelete, ukInsert, ukModify});
    // With RemembersWrites, each row written is remembered until the caller's
    // transaction ends, so that another ApplyUpdates inside it writes only
    // what changed since (an inserted row edited again goes as an update, and
    // deleted as a delete) instead of writing the row twice. MergeChangeLog
    // (after the commit) and ForgetApplied (after a rollback, when every
    // change is pending again) end it.
    bool RemembersWrites = false;
    void ForgetApplied();

    // A marker of the rows as they stand (an edit in progress not counted).
    // SetSavePoint(marker) undoes every change made since: rows inserted,
    // changed or deleted, their states and originals, and the current
    // position; a pending edit is cancelled first. The marker stays valid, so
    // it may be set back again; markers taken after it are dropped. Each
    // marker holds a copy of the row store (the values are shared until a
    // row changes), freed by ReleaseSavePoint, and all of them when the rows
    // are replaced or the change log merged or cancelled: setting a marker
    // then raises an error.
    int SavePoint() const;
    void SetSavePoint(int marker);
    void ReleaseSavePoint(int marker);

    // --- filters, index, ranges
    QString Filter;              // "NOME = 'ANA*' AND VALOR > 10", see below
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool value);
    void SetFilter(const QString& filter);
    int FilterOptions = 0;
    void SetIndexFieldNames(const QString& names);  // "NOME;CODIGO"
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetRange(const QVariantList& startValues, const QVariantList& endValues);
    void CancelRange();
    // True when a range is on whose both ends are these values (as the index fields take them).
    bool RangeIs(const QVariantList& values) const;
    // Re-applies filter, range and order to the rows (after a change to OnFilterRecord's inputs).
    void Refresh();

    bool Locate(const QString& keyFields, const QVariant& keyValues, int options = 0);
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // --- bookmarks
    TKxBookmark GetBookmark() const;  // 0 when empty
    // Bookmark of a visible row, without moving (0 outside the rows).
    TKxBookmark BookmarkAt(int row) const;
    void GotoBookmark(TKxBookmark bookmark);
    bool BookmarkValid(TKxBookmark bookmark) const;

    // --- controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    void AddObserver(TKxDataSetObserver* observer);
    void RemoveObserver(TKxDataSetObserver* observer);
    int ObserverCount() const;

    // Value of a field at a visible row, without moving (views read rows this way).
    QVariant ValueAt(int row, int field) const;
    // Current row's value array position, for the field setters.
    QVariant CurrentValue(int field) const;
    // The same value in place, without a copy (nullptr when there is no
    // current row or no such field): valid until the data set next changes.
    const QVariant* CurrentValueIn(int field) const;
    QVariant CurrentOldValue(int field) const;
    void SetCurrentValue(TKxField* field, const QVariant& value);

    // --- events, in the usual order
    using TDataSetNotify = std::function<void(TKxClientDataSet*)>;
    TDataSetNotify BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotify BeforeInsert, AfterInsert, OnNewRecord;
    TDataSetNotify BeforeEdit, AfterEdit, BeforePost, AfterPost;
    TDataSetNotify BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    TDataSetNotify BeforeScroll, AfterScroll;
    TDataSetNotify BeforeApplyUpdates, AfterApplyUpdates;
    std::function<bool(TKxClientDataSet*)> OnFilterRecord;  // true to show the row
    std::function<void(TKxClientDataSet*, const EKxError&, const TKxChangedRow&)> OnReconcileError;

protected:
    // Fills the data set on Open: define FieldDefs then call LoadRow for each row.
    // The default opens an empty table from FieldDefs.
    virtual void InternalOpen();
    virtual void InternalClose() {}
    // Adds one fetched row (unchanged state), values in FieldDefs order.
    void LoadRow(QVector<QVariant>&& values);
    void ReserveRows(int count);

    // Event steps; overrides call the base where the platform event belongs.
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoOnNewRecord();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();

    void Notify(TKxDataEvent event, TKxField* field = nullptr);
    // The field of a position when it has been made already, else nullptr
    // (a field not made has no handlers of its own).
    TKxField* MadeField(int index) const;
    // A default of the row being inserted, as SetCurrentValue puts it; the
    // field is made and the change told only when an observer hears it.
    void SetNewRowDefault(int index, const QVariant& value);

private:
    struct Row;
    struct Impl;
    struct SavedRows;
    class ChangedRow;

    void CheckActive() const;
    void EnsureFields();
    int CurrentRow() const;                // storage index of the current row, -1 when none
    int FindInView(int row) const;
    int FindRowById(TKxBookmark id) const;
    bool RowPasses(int row);               // filter and range
    bool RowLess(int a, int b) const;      // index order
    bool InRange(int row) const;
    void PrepareFilter();
    void RebuildView(bool keepCurrent);
    void PlaceRow(int row);                // after a post: index position, or out of the view
    void DiscardRow(int row);              // an inserted row vanishes entirely
    void ClearRows();
    void SetState(TDataSetState state);
    void SetFlagsAfterMove();
    void BeginInsert(bool append);
    void DropEdit();
    QVector<int> ResolveFields(const QString& names) const;
    int FindMatch(const QVector<int>& keys, const QVariant& keyValues, int options) const;

    std::unique_ptr<Impl> d;
    QVector<TKxFieldDef> m_fieldDefs;
    TDataSetState m_state = dsInactive;
    bool m_filtered = false;
    QString m_indexFieldNames;
    int m_disableCount = 0;
};
