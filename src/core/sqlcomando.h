#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

class QObject;
class TKxDataSet;

// A statement a query class builds: its text, with ":NAME" parameters, and the
// values that go with them. Whatever came from outside travels in Params, so
// the text holds only what the program wrote.
struct TSqlComando {
    QString Sql;
    QVariantMap Params;  // by parameter name, without the colon

    // Puts the text and the values into a data set (closed first).
    void AplicaEm(TKxDataSet* dataSet) const;
    // A data set on the default connection with the statement, unopened.
    std::unique_ptr<TKxDataSet> CriaQuery(QObject* owner = nullptr) const;
    // Opens the statement and answers the first column of its first row;
    // an invalid value when no row comes back.
    QVariant PrimeiroValor() const;
};
