#pragma once

#include "kxclientdataset.h"
#include "kxconnection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class TFbStatement;
class TKxDataSet;

// Program-wide in-memory SQL trace; on with the command-line switch "-TRACE:1".
class TKxTracer {
public:
    bool Active = false;
    void Add(const QObject* sender, const QString& message);
    void Add(const TKxDataSet* sender, const QString& message);
    void CopyLines(QStringList& strings) const { strings = m_lines; }
    const QStringList& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};
TKxTracer* GetTracer();

// The data set of every screen, business object and query: SQL written in
// Firebird syntax, rewritten for the server of the default connection, fetched
// whole into memory, edited there, and written back by ApplyChanges.
class TKxDataSet : public QObject, public TKxClientDataSet {
    Q_OBJECT
public:
    explicit TKxDataSet(QObject* owner = nullptr);
    ~TKxDataSet() override;
    QString ClassName() const override { return QStringLiteral("TKxDataSet"); }

    // A data set on the default connection with the SQL and RefreshCache on, unopened.
    static TKxDataSet* CreateQuery(const QString& sql, QObject* owner = nullptr);

    // Design-time settings the data set keeps and does not use itself.
    QStringList FieldsCheck;
    std::function<void(TKxField*)> OnFieldsError;

    TKxConnection* Connection() const { return m_connection; }
    void SetConnection(TKxConnection* value);
    QString CommandText() const { return m_commandText; }
    void SetCommandText(const QString& value);
    bool CommandUpperCase() const { return m_commandUpperCase; }
    void SetCommandUpperCase(bool value);
    QString TableName() const { return m_tableName; }

    // Parameters by name (":NOME" in the SQL), found without regard to case.
    QVariant ParamByName(const QString& name) const;
    void SetParamByName(const QString& name, const QVariant& value);
    QStringList ParamNames() const;
    void SetParamByIndex(int index, const QVariant& value);

    TKxDataSet* MasterTable() const { return m_master; }
    void SetMasterTable(TKxDataSet* value);
    bool RefreshCache() const { return m_refreshCache; }
    void SetRefreshCache(bool value) { m_refreshCache = value; }
    void SetIndexFields(const QString& list);

    TKxField* PKField() const { return m_pkField; }
    TKxField* LinkField() const { return m_linkField; }
    QVariant KeyValue() const { return m_keyValue; }
    void SetKeyValue(const QVariant& value) { m_keyValue = value; }
    bool IsFillingDefaults() const { return m_fillingDefaults; }

    void Reopen();
    // Writes the changes of this data set and its details: deletes details first,
    // then inserts and updates master first. Raises one EKxError listing every
    // failed row ("Query: name | Erro: message"). Without an explicit transaction
    // it runs in one of its own. The change logs are merged only after the commit.
    void ApplyChanges(bool detailsFirst = true);
    void ReopenDetails();
    void EmptyDetails();
    int DetailCount() const { return m_details.size(); }
    TKxDataSet* GetDetail(int index) const;

    double GetFloatRounded(const QString& fieldName) const;
    void SetFloatRounded(const QString& fieldName, double value);
    void Trace(const QString& message) const;

    // Hooks the core installs later: the dictionary's display masks for a table
    // column, and the rounding of a float by a mask.
    static std::function<QString(const QString& table, const QString& column)> DisplayMaskOf;
    static std::function<double(double value, const QString& mask)> RoundByMaskHook;

    // Where the data set's warnings go (refused MasterTable); the message sink replaces it.
    static std::function<void(const QString& message)> ShowMessageHook;

    // Dialect code of the whole program: 10 until start-up sets it (20 Firebird, 10 SQL Server, 30 Oracle).
    static int Dialect;

    // Opens with the columns of its statement and no rows, without running it:
    // for a caller that knows the query cannot return a row (the rows below a
    // document that is not in the database).
    void OpenWithoutRows();

protected:
    void InternalOpen() override;
    // Fills the field definitions and the rows from an executed statement.
    void LoadResult(TFbStatement& statement);
    // The field definitions alone, from a prepared statement.
    void LoadColumns(TFbStatement& statement);
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoAfterClose() override;
    void DoAfterInsert() override;
    void DoBeforePost() override;
    void DoAfterScroll() override;

private:
    bool m_withoutRows = false;
    TKxConnection* EffectiveConnection() const;
    void ApplyCommandText();
    void CollectTree(QVector<TKxDataSet*>& preOrder, QVector<TKxDataSet*>& postOrder);
    void ApplyOwn(TFbTransaction& transaction, const QVector<TUpdateKind>& kinds);
    void SetParamFromMaster();

    QPointer<TKxConnection> m_connection;
    QString m_commandText;     // rewritten, as stored
    QString m_sourceText;      // as the caller gave it; rewritten again on a connection change
    QString m_tableName;
    bool m_commandUpperCase = true;
    bool m_refreshCache = false;
    bool m_fillingDefaults = false;
    QStringList m_paramNames;  // distinct, in order of appearance
    QVariantList m_paramValues;
    QPointer<TKxDataSet> m_master;
    QVector<QPointer<TKxDataSet>> m_details;
    TKxField* m_pkField = nullptr;
    TKxField* m_linkField = nullptr;
    // The FK_ fields, found once per opening: every post looks at them.
    QVector<TKxField*> m_fkFields;
    int m_fkFieldCount = -1;
    // The numeric columns a new row starts at zero (not PK_ nor FK_), with
    // that zero in the column's type, found once per opening.
    struct TZeroColumn {
        int Index;
        QVariant Zero;
    };
    QVector<TZeroColumn> m_zeroColumns;
    int m_zeroColumnCount = -1;
    // The text was rewritten for this server kind (SetCommandText of the same text skips it).
    bool m_applied = false;
    TKxServerType m_appliedFor = TKxServerType();
    QVariant m_keyValue;
    QString m_orderFields;
    QStringList m_errors;
};

// Firebird SQL rewritten for a server kind, as the data set stores it. Throws
// EKxError when a ROWNUM is written in any form other than "AND ROWNUM <= n".
QString KxRewriteSql(const QString& sql, TKxServerType serverType);
// First word after the first FROM (any whitespace before it), upper case; "" without FROM.
QString KxTableNameOf(const QString& sql);
