#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>

#include <functional>
#include <initializer_list>

class TKxColFormatList;
class TKxFormatText;

// Columns of a record read from a bank's return file; a column the layout
// does not have reads as empty.
namespace colunasretorno {

// A money column: two decimals, zero when empty or missing.
TKxDecimal Dinheiro(TKxColFormatList* r, const QString& nome);
QDate Data(TKxColFormatList* r, const QString& nome);
QString Texto(TKxColFormatList* r, const QString& nome);

// A line of a return file that the program refused: its number in the file,
// the title's key when it was found (0 otherwise) and why, a refusal text
// starting with "-".
struct TRecusa {
    int Linha = 0;
    qint64 Chave = 0;
    QString Motivo;
};

// The first of the named columns of the record whose text the reading refused
// (a number with anything but digits, a date that is not one), or a negative
// amount among the money columns, as the refusal's text; empty when all of
// them hold what they should.
QString CampoRecusado(TKxColFormatList* r, std::initializer_list<const char*> numeros,
                      std::initializer_list<const char*> datas);
// The refusal as a line of the RTF log.
QString LinhaLog(const TRecusa& recusa);
// Cut (not rounded) to cents, as the write-offs compare payments and balances.
TKxDecimal Centavos(const TKxDecimal& valor);
// 1.234,56
QString Valor(const TKxDecimal& valor);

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
