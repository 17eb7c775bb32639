#pragma once

#include <QChar>
#include <QString>

class TFreeBoleto;

// Check digits and fields of a bank slip: the routines the banks' rules and
// the receivables' slip sending share. Each reads its text from the right; a
// character that is not a digit is refused with an error naming the text.
namespace freeboleto {

// Blanks around the text removed; a longer text is cut to its first
// `tamanho` characters, a shorter one filled on the left with `caractere`.
QString PreencheEsquerda(const QString& texto, int tamanho, QChar caractere);
// Weights 2, 1, 2... from the right, products above 9 less 9; 10 less the
// remainder of 10, or 0.
QString Modulo10(const QString& texto);
// Weights 2 up to `pesoLimite` from the right, starting over; `calculo` is 11
// less the remainder, the digit 0 when that is 10 or 11.
QString Modulo11(const QString& texto, int pesoLimite, int* calculo = nullptr);
// The same digit as Modulo11, handing back the remainder instead.
QString Modulo11Resto(const QString& texto, int pesoLimite, int* resto = nullptr);
// Modulo11Resto, with "P" for a remainder of 1.
QString Modulo11P(const QString& texto, int pesoLimite, int* resto = nullptr);
// The general digit of a 44-digit bar code, its fifth position left out.
QChar DigitoCodigoBarras(const QString& codigo);
// The general digit's rule over every character of the text.
QChar DigitoGeral(const QString& texto);
// The four-digit due-date factor. Counted in days from 07/10/1997; past 9999
// (21/02/2025) it starts again at 1000 and cycles every 9000 days, as the
// banks read it. A due date before 07/10/1997 is refused.
QString FatorVencimento(const TFreeBoleto& boleto);
// The ten-digit value field: the whole cents of the amount, the decimals past
// the second dropped. An amount that is negative or does not fit ten digits
// (100.000.000,00 or more) is refused, naming the amount.
QString CampoValor(const TFreeBoleto& boleto);

// The text itself when it holds only digits; otherwise a refusal naming the
// slip's field, so that a letter in a wallet or our number reads plainly.
QString SoDigitos(const QString& texto, const QString& campo);
// A text turned into a number and back (leading zeros dropped); a text that
// is not a number is refused naming the field.
QString ComoNumero(const QString& texto, const QString& campo);
// Characters `de` to `ate` counted from 1; past the end reads as empty.
QString Trecho(const QString& texto, int de, int ate);

// PreencheEsquerda with zeros, the filling every bank uses.
inline QString Zeros(const QString& texto, int tamanho)
{
    return PreencheEsquerda(texto, tamanho, QLatin1Char('0'));
}
// The sum of each digit times the weight at the same position of `pesos`
// (a text of digits as long as the number).
int SomaPorPesos(const QString& numero, const QString& pesos);
// Gives the field its default only when it is empty.
inline void Padrao(QString& campo, const QString& valor)
{
    if (campo.isEmpty())
        campo = valor;
}
// A blank one-character field, as the banks' checks read it.
inline bool EmBranco(const QString& texto)
{
    return texto.trimmed().isEmpty();
}

}  // namespace freeboleto
