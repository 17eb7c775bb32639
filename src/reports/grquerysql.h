#pragma once

#include "kxconnection.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <optional>

class TGRMetaColumnInfo;
class TGRQuery;
class TGRQueryParam;
class TGRQueryParamList;

// Builds the one SELECT of a stored query: the columns its checked breaks
// and order columns need, a LEFT JOIN for every table on the relation paths
// from those columns to the category's master table (parents first), the
// conditions of the query's and the category's parameters, and the order.
// Every parameter value is bound (":P1", ":P2"... in Params()); every table
// and column name is checked to be an identifier before it is written.
class TGRQuerySQL final {
public:
    explicit TGRQuerySQL(TGRQuery* query = nullptr);

    TGRQuery* Query() const { return m_query; }
    void SetQuery(TGRQuery* query);
    bool Valid() const { return m_valid; }
    void SetValid(bool value);
    // Builds the statement on first use; later calls return it unchanged.
    QString GetSQL();
    // The values the statement binds, by parameter name.
    const QVariantMap& Params() const { return m_params; }

    // The server whose forms are written: the one given, else that of the
    // query's connection.
    void SetServerType(TKxServerType type) { m_serverType = type; }
    TKxServerType ServerType() const;

    QString GetAlias(const QString& relations, const QString& tableName);
    void AddTable(const QString& tableName, const QString& relations);
    QString TableNameOfAlias(const QString& alias) const;
    // The node's relation path, else the column's table name.
    static QString GetRelations(const TGRMetaColumnInfo* column);
    void EnsurePath(const TGRMetaColumnInfo* column);
    void AddColumnTables(const TGRMetaColumnInfo* column);
    QString ColumnExpression(const TGRMetaColumnInfo* column);

    static void NextRelationStep(QString& path, QString& step);
    static void DropFirstRelation(QString& path);
    static QString LeftOfEquals(const QString& text);
    static QString RightOfEquals(const QString& text);
    static QString InvertRelations(const QString& relations);
    // First and last day of a period typed as "yyyy" or "mm/yyyy"; throws
    // EKxError on another text.
    static QDate PeriodStart(const QString& value);
    static QDate PeriodEnd(const QString& value);

private:
    struct TTable {
        QString Name;
        QString Alias;
        QString Rels;
        QString Invert;
    };
    struct TCondition {
        QString Text; // values as "\x01" + their index
        QVariantList Values;
    };

    void Build();
    void RegisterTables();
    QString SelectList();
    QString FromClause();
    QString WhereClause();
    QString OrderByClause();
    void AddConditions(const TGRQueryParamList* params, QVector<TCondition>& conditions);
    void AddCondition(QVector<TCondition>& conditions, const TGRQueryParam* param, const QString& column,
                      TCondition condition);
    int FindTable(const QString& relations) const;
    [[noreturn]] static void Unresolved(const QString& relations);

    TGRQuery* m_query = nullptr;
    bool m_valid = false;
    QString m_text;
    QVariantMap m_params;
    QVector<TTable> m_tables;
    int m_counter = -1;
    std::optional<TKxServerType> m_serverType;
};
