#pragma once

#include <QString>

class QObject;
class TKxDataSet;
class TKxDataSource;

// How the finance data modules make their queries and sources: named like the
// original components, on the default connection, upper-cased commands.
namespace findatamodule {

TKxDataSet* Consulta(QObject* owner, const char* nome, const QString& sql, bool refreshCache);
TKxDataSource* Fonte(QObject* owner, const char* nome, TKxDataSet* dataSet);

// The key of the session's company, as the data modules' parameters take it.
int EmpresaSessao();

} // namespace findatamodule
