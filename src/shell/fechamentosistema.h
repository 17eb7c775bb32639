#pragma once

#include "grobject.h"

#include <QDate>
#include <QString>

class TKxConnection;
class TKxDataSet;

// The closing dates of the books (ALLFECHAMENTO): records whose movement date
// lies on or before the latest closing may no longer be changed. The movement
// date of a table is its first dictionary column of the "DATAEMISSAO" domain.
class TFechamentoSistema : public TGRObject {
public:
    explicit TFechamentoSistema(TGRObject* boss = nullptr);

    // The connection used; the default connection when none is set.
    void SetConnection(TKxConnection* connection) { m_connection = connection; }

    // The latest closing date; a null date when nothing was ever closed.
    QDate UltimoFechamento();
    // Closes a date (no check against the latest closing).
    void Fecha(const QDate& date);
    // Removes every row holding the latest date.
    void DesfazUltimoFechamento();
    // Whether the current record of the data set may still be changed.
    bool PermiteAlteracao(TKxDataSet* dataSet);
    // The movement-date column of a table; "" when the dictionary knows none.
    static QString ColunaMovimento(const QString& tableName);

private:
    TKxConnection* Connection() const;

    TKxConnection* m_connection = nullptr;
};

// The program-wide instance, made on first use.
TFechamentoSistema* FechamentoSistema();
// Frees the program-wide instance (shut-down).
void FreeFechamentoSistema();
