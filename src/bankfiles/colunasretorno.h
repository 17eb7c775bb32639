#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>

#include <functional>

class TKxColFormatList;
class TKxFormatText;

// Columns of a record read from a bank's return file; a column the layout
// does not have reads as empty.
namespace colunasretorno {

// A money column: two decimals, zero when empty or missing.
TKxDecimal Dinheiro(TKxColFormatList* r, const QString& nome);
QDate Data(TKxColFormatList* r, const QString& nome);
QString Texto(TKxColFormatList* r, const QString& nome);

// Opens the return file and reads its records one by one, counting them in
// progresso and telling avisa after each count. The first record goes through
// cabecalho, and its refusal stops the reading; each non-empty record that
// ehTitulo takes goes to leTitulo. The file is closed in every case; false
// when the header was refused.
bool LeRegistros(TKxFormatText& formato, int& progresso, const std::function<void()>& avisa,
                 const std::function<QString()>& leRegistro, const std::function<bool(const QString&)>& cabecalho,
                 const std::function<bool(const QString&)>& ehTitulo,
                 const std::function<void(const QString&)>& leTitulo);

}  // namespace colunasretorno
