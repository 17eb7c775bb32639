#pragma once

#include <QString>
#include <QVariant>

// Numbers in the program's fixed Brazilian format (decimal comma, thousands
// point), whatever the machine's locale, and the Brazilian number routines:
// amounts in words and the CPF/CNPJ check digits.

// The value right-aligned in `width` with `decimals` places and a "." as decimal
// point, padded with zeros: 12.5 with width 8 and 2 decimals gives 00012.50.
// A negative value keeps its sign in front of the zeros (-0012.50).
QString FloatToZeroPadStr(int width, int decimals, double value);

// The ordinary text of a value: up to 15 significant digits, decimal comma,
// no grouping, an exponent ("1E20", "1E-5") for very large or small values.
QString KxFloatToStr(double value);
// KxFloatToStr with its comma turned into a point: a decimal literal for SQL.
QString FloatToSQLStr(double value);

// Reads a number typed in the Brazilian format: "1234,56", "-0,5", "1.234,56",
// ",5", "1,5E3". A point is only a thousands separator, between groups of three.
bool KxTryStrToFloat(const QString& text, double* value);
bool IsFloat(const QString& text);

// 0 for a blank text; otherwise the trimmed text as an integer, or an EKxError.
qint64 StrToInt64Blank(const QString& text);

inline int IfThenInt(bool condition, int whenTrue, int whenFalse)
{
    return condition ? whenTrue : whenFalse;
}
inline QString IfThenStr(bool condition, const QString& whenTrue, const QString& whenFalse)
{
    return condition ? whenTrue : whenFalse;
}
inline QVariant IfThenVar(bool condition, const QVariant& whenTrue, const QVariant& whenFalse)
{
    return condition ? whenTrue : whenFalse;
}
template <typename T>
T* IfThenObj(bool condition, T* whenTrue, T* whenFalse)
{
    return condition ? whenTrue : whenFalse;
}
inline bool IfThenBool(bool condition, bool whenTrue, bool whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

// The value in words, upper case without accents, as cheques, receipts and
// promissory notes print it: 2345,67 gives "DOIS MIL, TREZENTOS E QUARENTA E
// CINCO REAIS E SESSENTA E SETE CENTAVOS". Without currency the "REAIS" and
// "REAL" words are left out. 0 gives an empty text; the value is rounded to
// centavos and must be at least 0 and below a thousand trillion (EKxError).
QString ValorExtenso(bool withCurrency, double value);

// Whether the CPF (person type "F", and the default) or CNPJ ("J") number has
// the right check digits; masks (dots, slash, dash) are ignored. A CPF is
// exactly 11 digits; a CNPJ exactly 14 characters, capital letters allowed in
// its first twelve positions (its check digits are always digits). Base digits
// all equal are refused. A foreigner ("E") passes once the number has at least
// 14 characters, the first 11 of them digits. An empty person type tells the
// user so and gives false; any text that is not a number gives false.
bool ValidaCPFCNPJ(const QString& document, const QString& personType);
