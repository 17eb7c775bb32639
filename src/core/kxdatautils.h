#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class TKxClientDataSet;
class TKxConnection;
class TKxDataSet;
class TKxField;

// Small questions to the database and moves of record values between data
// sets, used by the screens and handles of every area. Each runs on the
// connection given, or on the default connection when given none. Values
// always reach the SQL as bound parameters; table and column names are
// checked to be plain identifiers before they are written into it.

// Remembers a record of a data set by the values of its key columns.
struct TKxBookMark {
    bool Valid = false;
    QStringList KeyFields;
    QVariantList KeyValues;
    TKxClientDataSet* DataSet = nullptr;
};

// --- SQL look-ups and execution

// Whether `table` has a row whose columns equal the fields' current values, pairwise.
bool RecordExists(TKxConnection* connection, const QString& table, const QStringList& columns,
                  const QVector<TKxField*>& fields);
bool RecordExistsByValues(TKxConnection* connection, const QString& table, const QStringList& columns,
                          const QVariantList& values);
// The result columns of the first row matching the keys, as a list one longer
// than the columns (the last element empty), or null when no row matches.
// Without result columns: null when no row matches, else a one-element list
// holding the number of matching rows.
QVariant KxLocateInfo(TKxConnection* connection, const QString& table, const QStringList& keyColumns,
                      const QVariantList& keyValues, const QStringList& resultColumns = {});
// "SELECT <expression> as Valor1 FROM <table> <whereText>" on the default
// connection: the first row's value, or an invalid QVariant when no row comes.
// The expression and the where text are the program's own SQL, never user text.
QVariant GetSQLValue(TKxConnection* connection, const QString& table, const QString& expression,
                     const QString& whereText);
// Runs a statement of the program's own on the default connection (inside the
// explicit transaction when one is active). Errors pass to the caller.
bool ExecuteSQL(const QString& sql);
// A query of the default connection, opened.
std::unique_ptr<TKxDataSet> OpenSQL(const QString& sql);
// The product-code mask of the general configuration.
QString GetMascaraProduto();
// Condition of the client (kind 1) or supplier (any other kind) look-ups.
QString CliForFilter(bool onlyActive, int kind);

// --- data sets

// Opens the closed ones in list order, or closes the open ones in reverse
// order (details listed after their masters close first). Nil entries are skipped.
void SetDataSetsActive(const QVector<TKxClientDataSet*>& dataSets, bool open);
// Reloads the current record: the key goes into the query's first parameter.
void ReopenByPK(TKxDataSet* dataSet);
QString FieldAsStrOrZero(TKxClientDataSet* dataSet, const QString& fieldName);
bool IsFieldEmpty(const TKxField* field);
// Element i holds field i's value when the field can be modified; the list
// has one element more than there are fields.
QVariantList GetRecordValues(const TKxClientDataSet* dataSet);
void SetRecordValues(TKxClientDataSet* dataSet, const QVariantList& values);
// Copies the fields the target also has into a new (or the pending) target
// record and posts it; PK_ fields only with copyKeys.
void CopyRecordValues(TKxClientDataSet* source, TKxClientDataSet* target, bool copyKeys);
// Empties the data set and appends the rows of a data packet given as text,
// or read from the file when the text is empty; every packet field must
// exist in the target.
void LoadClientDataSetFrom(TKxClientDataSet* dataSet, const QString& packet, const QString& fileName);
void GetKxBookMark(TKxClientDataSet* dataSet, const QStringList& keyFields, TKxBookMark& bookmark);
// Moves to the first record with the kept key values (to the end when none
// has them); only when the data set is open and browsing.
void GotoKxBookMark(const TKxBookMark& bookmark);
// Saved the command text for the development environment's inspector, which
// never runs on this platform: does nothing.
void SaveDebugScript(TKxDataSet* dataSet);

// --- column lists with captions: NOME "Nome do cliente", CODIGO

QString ColumnNamesOf(const QString& list);
QString ColumnCaptionsOf(const QString& list);
