#pragma once

#include "kxfieldtype.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <ibase.h>
#include <memory>

class TFbDatabase;
class TFbTransaction;

// What the server says about one output column or input parameter.
struct TFbColumn {
    QString Name;      // column name as in the table (sqlname)
    QString Alias;     // name in the result (aliasname); the data set's field name
    QString Relation;  // table it comes from; empty for expressions
    short SqlType = 0; // SQL_* without the null flag
    short SubType = 0;
    short Scale = 0;   // negative for NUMERIC/DECIMAL, as the server gives it
    int Length = 0;    // bytes
    int CharLength = 0;// characters of CHAR/VARCHAR (bytes / 4 under UTF8)
    bool Nullable = true;

    TFieldType FieldType() const;
    // Decimal places of a NUMERIC/DECIMAL (-Scale), 0 otherwise.
    int DecimalPlaces() const { return Scale < 0 ? -Scale : 0; }
};

// A prepared DSQL statement with positional "?" parameters.
// Values come back as: QString (CHAR/VARCHAR, trailing blanks of CHAR trimmed;
// BLOB text), int (SMALLINT, INTEGER), qlonglong (BIGINT, NUMERIC scale 0),
// TKxDecimal (NUMERIC/DECIMAL with scale), double (FLOAT, DOUBLE), bool, QDate,
// QTime, TKxTimeStamp, QByteArray (binary BLOB), and a null QVariant for NULL.
// Parameters take the same types, and convert sensibly from the others
// (a double for a NUMERIC is rounded by decimal rounding, a QDateTime for a
// TIMESTAMP, a QString for a number is parsed; a blank text for a number or a
// date and an invalid date are NULL); an impossible conversion or a value out
// of the column's range throws EKxError.
class TFbStatement {
public:
    TFbStatement(TFbDatabase& database, TFbTransaction& transaction);
    ~TFbStatement();
    TFbStatement(const TFbStatement&) = delete;
    TFbStatement& operator=(const TFbStatement&) = delete;

    // Works before the transaction starts too (the metadata is read in a short one).
    void Prepare(const QString& sql);
    bool IsPrepared() const;
    const QString& Sql() const;
    // Runs the prepared statement in another transaction from now on (a kept
    // statement is run again by whichever transaction asks for it); an open
    // cursor is closed first.
    void SetTransaction(TFbTransaction& transaction);
    // Worth keeping prepared: a query or a data change, not a metadata change
    // or a transaction command.
    bool IsReusable() const;

    int ParamCount() const;
    const QVector<TFbColumn>& Params() const;
    void SetParam(int index, const QVariant& value);
    void ClearParams();

    // Runs the statement; a SELECT opens its cursor for Fetch. A statement that
    // returns one row (EXECUTE PROCEDURE with outputs, INSERT ... RETURNING) has
    // that row ready for Fetch as well.
    void Execute();
    // Moves to the next row; false at the end (the cursor is closed then).
    bool Fetch();
    // Moves the current row's values into `row` (resized to the column count).
    void TakeRow(QVector<QVariant>& row);
    QVariant Value(int column) const;
    void CloseCursor();

    const QVector<TFbColumn>& Columns() const;
    int ColumnIndex(const QString& alias) const; // without regard to case; -1 when missing
    // Rows inserted, updated or deleted by the last Execute.
    qint64 RowsAffected() const;
    bool IsSelect() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Turns ":NAME" parameters into "?" (outside string literals, quoted names and
// comments) and lists the names in order of appearance, upper-cased; a name used
// twice appears twice. "::" and ":" not followed by a letter are kept as they stand.
QString FbReplaceNamedParams(const QString& sql, QStringList* names);

// True when `name` may be pasted into SQL as an identifier: [A-Za-z_][A-Za-z0-9_$]*.
bool FbIsIdentifier(const QString& name);
