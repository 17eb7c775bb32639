#pragma once

#include "kxclientdataset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

class TFbDatabase;
class TFbStatement;
class TFbTransaction;

// Writes the changed rows of a data set to its own table: only the columns whose
// origin is that table. A row is found by the table's key plus the original
// values of the columns being changed, so another user's change to those columns
// is caught and a change elsewhere in the row is no conflict. Statements are
// prepared once per distinct text for the life of the resolver (one apply).
class TKxResolver final : public TKxUpdateResolver {
public:
    TKxResolver(TFbDatabase& database, TFbTransaction& transaction, const QString& tableName);
    ~TKxResolver() override;

    void ApplyRow(TKxClientDataSet* dataSet, const TKxChangedRow& row) override;

    // Text of the statement that ran last (the failing one after an error).
    const QString& LastSql() const { return m_lastSql; }

    // Primary-key columns of a table as the database declares them (cached per database and table).
    static QStringList PrimaryKeyOf(TFbDatabase& database, TFbTransaction& transaction, const QString& tableName);

private:
    struct TColumn {
        int Field = -1;  // index in the data set
        QString Name;    // column in the table
        QString Quoted;  // as it goes into the statement text
    };

    void PrepareColumns(const TKxChangedRow& row, TKxClientDataSet* dataSet);
    TFbStatement& Statement(const QString& sql);
    qint64 Run(const QString& sql, const QVariantList& values);
    bool KeyExists(const TKxChangedRow& row);
    void AddKeyCondition(const TKxChangedRow& row, QStringList& where, QVariantList& values) const;
    void ApplyInsert(const TKxChangedRow& row);
    void ApplyUpdate(const TKxChangedRow& row);
    void ApplyDelete(const TKxChangedRow& row);

    TFbDatabase& m_database;
    TFbTransaction& m_transaction;
    QString m_table;
    bool m_prepared = false;
    QVector<TColumn> m_columns;
    QVector<int> m_key;        // positions in m_columns; empty: every original value finds the row
    bool m_keyIsWholeRow = false;
    std::map<QString, std::unique_ptr<TFbStatement>> m_statements;
    // INSERT texts by the columns a row fills (one byte per column): the rows
    // of one apply mostly fill the same ones. Lives with the resolver.
    QHash<QByteArray, QString> m_insertTexts;
    QString m_lastSql;
};
