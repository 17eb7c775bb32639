/*
 * Runs a SELECT typed by the user for the data preview. Run wraps any failure in a common message,
 * and InternalOpen does the actual work: it prepares the statement inside its own read-only
 * transaction, sets every parameter to zero, loads the rows and rolls back.
 */
#include "datapreviewdataset.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"

TDataPreviewDataSet::TDataPreviewDataSet(QObject* owner)
    : TKxDataSet(owner)
{
}

void TDataPreviewDataSet::Run(const QString& sql)
{
    Close();
    try {
        SetCommandText(sql);
        Open();
    } catch (const EKxAbort&) {
        // Aborts pass through unchanged; only EKxError is rewrapped.
        throw;
    } catch (const EKxError& e) {
        Close();
        QString message = e.Message();
        // The inner message's leading "-" is dropped so that the combined message carries only the
        // new one.
        if (message.startsWith(QLatin1Char('-')))
            message.remove(0, 1);
        throw EKxError(QStringLiteral("-Ocorreu um erro ao executar o comando SQL: \r\r") + message);
    }
}

void TDataPreviewDataSet::InternalOpen()
{
    if (CommandText().trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe o comando SQL."));
    TKxConnection* connection = Connection() ? Connection() : TKxConnection::GetDefault();
    TFbDatabase& database = connection->Database();
    QStringList names;
    // Named parameters are rewritten before Prepare.
    const QString sql = FbReplaceNamedParams(CommandText(), &names);
    // A transaction of its own even inside the caller's: a read-only one
    // refuses any write a procedure or block might still attempt.
    TFbTransaction transaction(database);
    transaction.Start(true);
    TFbStatement statement(database, transaction);
    statement.Prepare(sql);
    if (!statement.IsSelect())
        throw EKxError(QStringLiteral("-Somente um comando SELECT pode ser executado na visualização dos dados."));
    for (int i = 0; i < statement.ParamCount(); ++i)
        statement.SetParam(i, 0);
    statement.Execute();
    LoadResult(statement);
    statement.CloseCursor();
    // The rollback comes after the rows are loaded, so the preview keeps its data and nothing is
    // committed.
    transaction.Rollback();
}
