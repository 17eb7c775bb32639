#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>

class TKxColFormatList;

// Columns of a record read from a bank's return file; a column the layout
// does not have reads as empty.
namespace colunasretorno {

// A money column: two decimals, zero when empty or missing.
TKxDecimal Dinheiro(TKxColFormatList* r, const QString& nome);
QDate Data(TKxColFormatList* r, const QString& nome);
QString Texto(TKxColFormatList* r, const QString& nome);

}  // namespace colunasretorno
