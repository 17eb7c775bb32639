#pragma once

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "businessfieldinfo.h"
#include "businessfieldinfolist.h"
#include "businessvalidationmessage.h"
#include "businessvalidationmessagelist.h"
#include "generic.h"
#include "kxdataset.h"
#include "kxvalues.h"

#include <QDateTime>
#include <QStack>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <typeinfo>

// What happened to a business object's rows; DoEvent reacts to each.
enum TBusinessEvent : quint8 {
    beBeforeEdit = 0,
    beAfterEdit = 1,
    beBeforeInsert = 2,
    beAfterInsert = 3,
    beBeforeOpen = 4,
    beAfterOpen = 5,
    beBeforeClose = 6,
    beAfterClose = 7,
    beBeforePost = 8,
    beAfterPost = 9,
    beBeforeApply = 10,
    beAfterApply = 11,
    beAfterDeleteRemoved = 12,
    beBeforeScroll = 13,
    beAfterScroll = 14,
    beBeforeDelete = 15,
    beAfterDelete = 16,
};

// Where the object is: idle, opening, saving, or inside its own event handler.
enum TBusinessState : quint8 { bsIdle = 0, bsOpening = 1, bsSaving = 2, bsInEvent = 3 };

struct TBusinessBookMark {
    TKxBookmark Bookmark = 0;
    TDataSetState State = dsInactive;
};

// A business object: the tables it lives in, its rows in one in-memory data set
// merged from those tables, column access by 1-based position over the column
// lists of the class chain (parent class first), loading by key, saving, child
// objects that follow the current row, events and validation.
//
// A subclass overrides DefineDataSets (calling the parent class's first; it runs
// on first use, not in the constructor), adds its children in its constructor,
// and names its column positions with constants so no caller writes a bare
// number. AddByPk builds a twin of the class, which needs Q_OBJECT and a
// constructor `Q_INVOKABLE explicit T(QObject* owner = nullptr)`.
//
// Saving is the caller's transaction: start it, Post, ApplyUpdates(0), commit.
// Any failure rolls back and the object keeps the user's changes (its change
// logs are merged only when the transaction commits), so it can be saved again.
class TBusiness : public TGeneric {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QVariant PKValue READ PKValue WRITE SetPKValue)
public:
    // Notifications from a parent business object to its children.
    static constexpr int KX_CHILDCOMMAND = 2074;  // code: one of the commands below
    static constexpr int KX_PARENTEVENT = 2124;   // code: the parent's event
    static constexpr int KX_CMD_OPEN = 2025;
    static constexpr int KX_CMD_CLOSE = 2026;
    static constexpr int KX_CMD_POST = 2027;
    static constexpr int KX_CMD_APPLYUPDATES = 2028;
    static constexpr int KX_CMD_DELETEALL = 2029;

    explicit TBusiness(QObject* owner = nullptr);
    ~TBusiness() override;

    using TGeneric::AddChild;
    // A child that is a business object becomes a child object (IsChild).
    TGeneric* AddChild(const QString& name, const TGenericClass& childClass) override;
    qint64 ReceiveMessage(int message, qint64 code, TGeneric* sender) override;

    // --- declaration
    TBusinessDSInfoList* DSInfos();
    // Appends column names to Columns (called from DefineDataSets).
    void AddFields(const QStringList& names);
    QStringList Columns();
    int ColumnCount();
    QString OrderField() const { return m_orderField; }
    void SetOrderField(const QString& value) { m_orderField = value; }

    // --- columns
    QString getFieldName(int index);
    int IndexOfColumn(const QString& name);  // 1-based, searched from the end; 0 when absent
    TKxField* FieldByName(const QString& name);
    // The field of a column position, remembered until the data set is opened again.
    TKxField* FieldOf(int index);
    QString GetKeyFieldName();
    QString GetMainTableName();
    QString GetMasterFieldName();
    TBusinessDSInfo* GetMainDSInfo();
    void GetTableNames(QStringList& list);
    TKxDataSet* GetInternalDataSet() const { return m_internal; }

    // --- getters by column position (1-based)
    QString GetFieldAsString(int index);
    int GetFieldAsInteger(int index);
    qint64 GetFieldAsLargeInt(int index);
    double GetFieldAsFloat(int index);
    QDateTime GetFieldAsDateTime(int index);
    bool GetFieldAsBoolean(int index);            // true exactly when the text is "1"
    TKxDecimal GetFieldAsCurrency(int index);     // scale 4; 0 when null
    double GetFieldCurrencyAsFloat(int index);    // 0 when null
    TKxDecimal GetFieldAsDecimal(int index);      // exact, at the column's scale; 0 when null
    double GetFieldFloatOrZero(int index);
    double GetFieldAsDouble(int index);
    bool IsFieldNull(int index);

    // --- setters by column position; each puts the object in edit state first
    void SetFieldAsString(int index, const QString& value);
    void SetFieldAsInteger(int index, qint64 value);
    void SetFieldAsDateTime(int index, const QDateTime& value);
    void SetFieldAsBoolean(int index, bool value);  // "1" or "0"
    void SetFieldAsFloat(int index, double value);
    void SetFieldAsCurrency(int index, double value);   // rounded to four decimals
    void SetFieldDecimal(int index, double value);      // up to 12 decimals
    // Exact, at the column's scale: rounded half away from zero when the column
    // keeps fewer decimals.
    void SetFieldDecimal(int index, const TKxDecimal& value);
    void SetFieldQuantity(int index, double value);     // RoundQuantity
    // Rounded by RoundValue, written at the field's own scale.
    void SetFieldMoney(int index, const TKxDecimal& value);
    void SetFieldMoney(int index, double value);
    void SetFieldNull(int index);

    // --- rows
    bool Active() const;
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const;
    void Append();
    void Delete();
    void Cancel();
    void Edit();  // only when neither editing nor inserting
    // Posts a pending edit, then always commands the children to post.
    void Post();
    bool IsEditing() const;  // editing or inserting

    // --- key and loading
    QVariant PKValue() const;
    void SetPKValue(const QVariant& value) { m_pkValue = value; }
    bool LoadByPk(const QVariant& value);
    // Opens the object on key -1, as LoadByPk(-1) does for a new document,
    // without asking the database: no row has that key, the columns suffice.
    void LoadNew();
    bool Locate(const QVector<int>& columns, const QVariantList& values);
    bool LocatePK(const QVariant& value);
    bool AddByPk(const QVariant& value);

    // The object a foreign-key column points to, kept by the caller in a field
    // and passed back as `existing`: created with `owner` on first use, loaded
    // again only when the key changed. nullptr when nothing exists and the key is null;
    // an object kept from before whose key was cleared comes back empty.
    template <class T>
    static T* GetRelatedObject(QObject* owner, T* existing, const QVariant& value)
    {
        const bool semChave = value.isNull() || !value.isValid();
        T* result = existing;
        if (!result && !semChave)
            result = new T(owner);
        if (result && (!result->Active() || !SameKey(result->PKValue(), value)))
            result->LoadByPk(semChave ? QVariant(QStringLiteral("0")) : value);
        return result;
    }
    static bool SameKey(const QVariant& a, const QVariant& b);

    // --- bookmarks
    void PushBookmark();
    void PopBookmark();

    // --- saving: mode 0 saves then deletes removed rows, 1 only saves, 2 only deletes.
    // Without a transaction of the caller, it runs in one of its own.
    void ApplyUpdates(int mode = 0);
    void SaveTables();
    void DeleteRemoved();

    // --- events and children
    TBusiness* GetParentBusiness() const;
    TBusiness* OutermostBusiness();
    quint8 State() const { return m_state; }
    bool IsChild() const { return m_isChild; }
    void SetIsChild(bool value) { m_isChild = value; }
    // Calls DoEvent when idle; ignored while opening, saving or already reacting.
    void FireEvent(quint8 code);
    void SetDefaultKeys();
    void RestrictToParent();

    // --- validation
    void SetRequired(int index);
    void SetFieldChangeEvent(int index, const TBusinessFieldEvent& handler);
    void SetFieldValidateEvent(int index, const TBusinessFieldValidateEvent& handler);
    void AddValidationMessage(int index, const QString& text);
    void SetUniqueFields(const QVector<int>& indexes, const QString& message);
    QVector<int> UniqueColumns() const { return m_uniqueColumns; }
    QString UniqueMessage() const { return m_uniqueMessage; }
    bool IsValid() { return Validate(); }
    void DisableValidation();
    void EnableValidation();
    bool ValidationDisabled();
    TBusinessFieldInfoList* FieldInfos() const { return m_fieldInfos.get(); }
    TBusinessValidationMessageList* ValidationMessages() const { return m_messages.get(); }
    std::function<void(TBusiness* business)> OnValidationError;
    // Null, blank text, or a number not above zero (per field kind).
    static bool IsBlankOrZero(const TKxField* field);

    // --- class-wide
    static void SetDirectMode(bool value) { s_directMode = value; }
    static bool DirectMode() { return s_directMode; }
    static void SetRoundingMethod(int method);

protected:
    // Declares the tables and columns; subclasses call the parent class's first.
    virtual void DefineDataSets(TBusinessDSInfoList* dsInfos) = 0;
    virtual void DoEvent(quint8 code);
    virtual bool Validate();
    virtual void ChildEvent(TBusiness* child, quint8 code);
    virtual void ParentEvent(quint8 code);
    // A non-blank text replaces the generated SELECT of each table; ":PKVALUE"
    // in it is bound to the key asked for.
    virtual void GetCustomSQL(QString& sql);

    void CheckField(TBusinessFieldInfo* info);
    void CheckFieldUnique();
    void CheckFieldUniqueInParent();
    void TakeUniqueSnapshot();
    // A twin of this object's class with no owner (AddByPk).
    virtual TBusiness* CreateSameClass() const;

private:
    class TInternalDataSet;
    class TFieldObserver;
    struct TUniqueRow;
    friend class TFieldObserver;

    void EnsureDefined();
    void InternalOpen();
    bool QueryCannotReturnRows();
    void BuildQuery(TBusinessDSInfo* info);
    // The names the generated text of a table is made of, and the key it binds;
    // false when the text's own building must tell what is wrong.
    bool QueryNames(TBusinessDSInfo* info, QStringList& names, QVariant& whereValue);
    void BuildAggregateJoins(TBusinessDSInfo* info, QString& sql, int& alias);
    void BuildForeignKeyJoin(TBusinessDSInfo* from, TBusinessDSInfo* to, QString& sql, int& alias);
    void BuildInternalDataSet();
    TKxField* FieldForEdit(int index);
    TBusinessFieldInfo* FieldInfoOf(int index);
    void ChildCommand(qint64 command);
    void FieldChanged(TKxField* field);
    void HookInternalEvents();
    // Whether the object hears its parent's events as every object does (its
    // rows follow the parent's scroll, nothing else): its class has its own
    // ParentEvent or ReceiveMessage otherwise. Known per class.
    bool HearsOnlyParentScroll() const;
    // Whether any child of this object hears more of its events than the scroll.
    bool ChildrenHearParentEvents() const;

    TKxDataSet* m_internal = nullptr;
    // Fields by column position: a name look-up on every read is most of a
    // column's cost. Emptied whenever the internal data set opens.
    QVector<TKxField*> m_fieldCache;
    // The column rule of each field of the internal data set, by field
    // position, as FieldChanged found it: valid while the field's name, the
    // rule's ID (both held here, so their storage stands for their text) and
    // the list of rules (held too: any change to it gives it another storage)
    // are the ones it was found with.
    struct TFieldRuleHit {
        QString Name;
        TBusinessFieldInfo* Info = nullptr;
        QString Id;
    };
    QVector<TFieldRuleHit> m_fieldRules;
    QList<TGRObjectChild*> m_fieldRulesOf;
    std::unique_ptr<TFieldObserver> m_observer;
    std::unique_ptr<TBusinessDSInfoList> m_dsInfos;
    std::unique_ptr<TBusinessFieldInfoList> m_fieldInfos;
    std::unique_ptr<TBusinessValidationMessageList> m_messages;
    const std::type_info* m_definedFor = nullptr;
    bool m_defining = false;
    QStringList m_columns;
    QVector<int> m_uniqueColumns;
    QString m_uniqueMessage;
    std::unique_ptr<QVector<TUniqueRow>> m_uniqueSnapshot;
    QVariant m_pkValue;
    QStack<TBusinessBookMark> m_bookmarks;
    int m_validationOffCount = 0;
    quint8 m_state = bsIdle;
    bool m_isChild = false;
    bool m_loadingNew = false;
    QString m_orderField;
    // The answer of ChildrenHearParentEvents, as of the child list held here
    // (any change to the list gives it another storage).
    mutable QObjectList m_hearersOf;
    mutable bool m_childrenHear = true;
    // The parent as a business object, as of the parent it was found for.
    mutable QObject* m_parentOf = nullptr;
    mutable TBusiness* m_parentBusiness = nullptr;
    // The master column trimmed, as of the declared text it was taken from.
    QString m_masterOf;
    QString m_masterTrimmed;

    static bool s_directMode;
};
