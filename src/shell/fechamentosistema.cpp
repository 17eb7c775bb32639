/*
 * Keeps the system's closing dates in ALLFECHAMENTO: it reads the latest, adds one, removes the
 * latest, and decides whether a record may still be changed. That decision compares the record's
 * emission-date column with the latest closing. Work runs on an explicitly set connection, or else
 * on the default connection read at each call. FechamentoSistema makes a single instance lazily
 * and FreeFechamentoSistema frees it.
 */
#include "fechamentosistema.h"

#include "dccolumn.h"
#include "dcmetamanager.h"
#include "dctable.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "fbstatement.h"

#include <memory>

namespace fechamentosistema {

std::unique_ptr<TFechamentoSistema> g_instance;

} // namespace fechamentosistema

TFechamentoSistema::TFechamentoSistema(TGRObject* boss)
    : TGRObject(boss)
{
}

TKxConnection* TFechamentoSistema::Connection() const
{
    // Read on every call, so a change of the default connection takes effect at once when none is
    // set.
    return m_connection ? m_connection : TKxConnection::GetDefault();
}

QDate TFechamentoSistema::UltimoFechamento()
{
    TKxDataSet query;
    query.SetConnection(Connection());
    query.SetCommandText(QStringLiteral("SELECT MAX(DATA) AS DATA FROM ALLFECHAMENTO"));
    query.Open();
    // No row gives a null QDate, which the callers read as no closing yet.
    const QDate date = query.IsEmpty() ? QDate() : query.FieldByName(QStringLiteral("DATA"))->AsDate();
    query.Close();
    return date;
}

void TFechamentoSistema::Fecha(const QDate& date)
{
    TKxDataSet query;
    query.SetConnection(Connection());
    query.SetRefreshCache(true);
    // The query is opened only so a row can be appended; ApplyChanges then writes that row to the
    // database.
    query.SetCommandText(QStringLiteral("SELECT * FROM ALLFECHAMENTO WHERE DATA IS NULL"));
    query.Open();
    query.Append();
    query.FieldByName(QStringLiteral("DATA"))->SetAsDate(date);
    query.Post();
    query.ApplyChanges();
    query.Close();
}

void TFechamentoSistema::DesfazUltimoFechamento()
{
    Connection()->RunInTransaction([](TFbTransaction& transaction) {
        TFbStatement statement(transaction.Database(), transaction);
        statement.Prepare(QStringLiteral(
            "DELETE FROM ALLFECHAMENTO WHERE DATA = (SELECT MAX(DATA) FROM ALLFECHAMENTO)"));
        statement.Execute();
    });
}

QString TFechamentoSistema::ColunaMovimento(const QString& tableName)
{
    if (tableName.trimmed().isEmpty())
        return QString();
    TDCTable* table = GetMetaManager()->GetTable(tableName.trimmed());
    if (!table)
        return QString();
    TDCColumnList* columns = table->Columns();
    // The first column whose domain is DATAEMISSAO, compared without case, is the movement date;
    // when there is none, the answer is an empty name.
    for (int i = 0; i < columns->Count(); ++i) {
        TDCColumn* column = columns->Item(i);
        if (column && column->Domain.trimmed().compare(QLatin1String("DATAEMISSAO"), Qt::CaseInsensitive) == 0)
            return column->ColumnName.trimmed();
    }
    return QString();
}

bool TFechamentoSistema::PermiteAlteracao(TKxDataSet* dataSet)
{
    // Every case where a closing cannot apply allows the change: no data set, a table unknown to
    // the metadata, no closing yet, or no movement-date column.
    if (!dataSet)
        return true;
    if (!GetMetaManager()->GetTable(dataSet->TableName()))
        return true;
    const QDate ultimo = UltimoFechamento();
    if (ultimo.isNull())
        return true;
    const QString column = ColunaMovimento(dataSet->TableName());
    if (column.isEmpty())
        return true;
    // When a closing and a date column exist, a closed or empty data set is refused.
    if (!dataSet->Active() || dataSet->IsEmpty())
        return false;
    // A record without a movement date is not after the closing either.
    const QDate date = dataSet->FieldByName(column)->AsDateTime().date();
    // Strictly after: a record dated on the closing day itself is refused, and so is one without a
    // valid date.
    return date.isValid() && date > ultimo;
}

TFechamentoSistema* FechamentoSistema()
{
    // Created on first use; after FreeFechamentoSistema, the next call makes a fresh instance.
    if (!fechamentosistema::g_instance)
        fechamentosistema::g_instance = std::make_unique<TFechamentoSistema>();
    return fechamentosistema::g_instance.get();
}

void FreeFechamentoSistema()
{
    fechamentosistema::g_instance.reset();
}
