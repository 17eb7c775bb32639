/*
 * Encodes text as decimal digits and back. Each character becomes a three-digit code (999 and six
 * digits when it does not fit), a three-digit check of those digits is appended, each pair of
 * digits is shifted by an amount tied to its position and a random start and stored as one
 * character from code 32 to 231, the start going last; TextoParaCodigos then writes that scrambled
 * text as digits again. Decoding undoes each step and refuses a value whose length, ranges or
 * check do not hold, giving nullopt or KxTextoModificado.
 */
#include "codifica.h"

#include <QRandomGenerator>

const QString KxTextoModificado = QStringLiteral("O texto foi modificado em relação ao dado inicial");

namespace codifica {

// Offsets added to each packed pair of digits, by position.
constexpr int kOffsets[] = {17, 83, 5, 61, 42, 97, 29, 74, 11, 56, 38, 90, 3, 67, 24, 49};
constexpr int kOffsetCount = int(sizeof(kOffsets) / sizeof(kOffsets[0]));
// Scrambled characters are codes kBase .. kBase + kRange - 1.
constexpr int kBase = 32;
// A pair of digits is at most 99; with its shift, taken modulo 200, it becomes a code from 32 to
// 231.
constexpr int kRange = 200;
constexpr int kStartMin = 1;
constexpr int kStartMax = 150;
// A code that does not fit in three digits is written as "999" and six digits,
// so that the digit count stays a multiple of three.
constexpr ushort kEscape = 999;

// A polynomial over the digits: changing the two digits of one scrambled
// character always changes it.
int Check(const QString& digits)
{
    // Each digit plus 7 is folded in with multiplier 131, modulo 1000, so the check always fits in
    // three digits.
    int sum = 0;
    for (QChar c : digits)
        sum = (sum * 131 + (c.unicode() - '0') + 7) % 1000;
    return sum;
}

int Shift(int position, int start)
{
    // Example with start 1: position 0 gives 17 + 7 + 0 = 24; position 17 reuses the second
    // offset, 83 + 7 + 17 = 107.
    return kOffsets[position % kOffsetCount] + start * 7 + position;
}

bool AllDigits(const QString& text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

}  // namespace codifica

QString TextoParaCodigos(const QString& texto)
{
    QString out;
    out.reserve(texto.size() * 3);
    for (QChar c : texto) {
        const ushort code = c.unicode();
        // 'A' (65) gives "065"; a character coded 1000 gives "999001000".
        if (code < codifica::kEscape)
            out += QString::number(code).rightJustified(3, QLatin1Char('0'));
        else
            out += QString::number(codifica::kEscape) + QString::number(code).rightJustified(6, QLatin1Char('0'));
    }
    return out;
}

QString CodigosParaTexto(const QString& codigos)
{
    QString out;
    // Each whole group of three digits becomes one character; one or two digits left over are
    // dropped.
    for (int i = 0; i + 3 <= codigos.size(); i += 3)
        out += QChar(ushort(QStringView(codigos).mid(i, 3).toInt()));
    return out;
}

QString CifraTexto(const QString& texto)
{
    using namespace codifica;
    QString digits = TextoParaCodigos(texto.trimmed());
    // The check keeps the digit count a multiple of three, which Decifra needs to tell whether the
    // last character holds one digit or two.
    digits += QString::number(Check(digits)).rightJustified(3, QLatin1Char('0'));

    // The start is random, so the same text scrambles differently on each call.
    const int start = int(QRandomGenerator::global()->bounded(kStartMin, kStartMax + 1));
    QString out;
    int position = 0;
    for (int i = 0; i < digits.size(); i += 2, ++position) {
        // Example: nine digits give four pairs and a last single digit, five characters, six with
        // the start.
        const int value = QStringView(digits).mid(i, 2).toInt();  // the last may be one digit
        out += QChar(ushort(kBase + (value + Shift(position, start)) % kRange));
    }
    out += QChar(ushort(kBase + start));
    return out;
}

namespace codifica {

std::optional<QString> Decifra(const QString& cifrado)
{
    if (cifrado.isEmpty())
        return QString();
    // The last character carries the start; each one before it carries two digits, the final one
    // maybe only one.
    const int start = cifrado.back().unicode() - kBase;
    const int count = int(cifrado.size()) - 1;
    // Even empty text yields three check digits, so two characters; fewer cannot be valid.
    if (start < kStartMin || start > kStartMax || count < 2)
        return std::nullopt;
    // The digit count is a multiple of three; of 2m and 2m - 1 only one can be.
    int length = 2 * count;
    // Example: five characters hold 10 or 9 digits and only 9 is a multiple of three; four would
    // hold 8 or 7, neither, and are refused.
    if (length % 3 != 0)
        --length;
    if (length % 3 != 0)
        return std::nullopt;

    QString digits;
    for (int position = 0; position < count; ++position) {
        const int code = cifrado.at(position).unicode() - kBase;
        if (code < 0 || code >= kRange)
            return std::nullopt;
        // Undoes the shift; the double modulo keeps the value in 0..199 when the difference is
        // negative.
        const int value = ((code - Shift(position, start)) % kRange + kRange) % kRange;
        const bool single = (position == count - 1) && (length % 2 == 1);
        // A two-digit slot holds at most 99 and a one-digit slot at most 9; anything larger was
        // not produced by CifraTexto.
        if (value > (single ? 9 : 99))
            return std::nullopt;
        digits += single ? QString::number(value) : QString::number(value).rightJustified(2, QLatin1Char('0'));
    }

    const QString codes = digits.left(length - 3);
    // The check is computed again over the code digits and compared with the last three.
    if (Check(codes) != QStringView(digits).mid(length - 3, 3).toInt())
        return std::nullopt;

    QString out;
    for (int i = 0; i < codes.size();) {
        const int code = QStringView(codes).mid(i, 3).toInt();
        i += 3;
        if (code == kEscape) {
            // An escape needs six more digits, and their value must fit in one 16-bit character.
            if (i + 6 > codes.size())
                return std::nullopt;
            const int wide = QStringView(codes).mid(i, 6).toInt();
            i += 6;
            if (wide > 0xFFFF)
                return std::nullopt;
            out += QChar(ushort(wide));
        } else {
            out += QChar(ushort(code));
        }
    }
    return out;
}

}  // namespace codifica

QString DecifraTexto(const QString& cifrado)
{
    // Any failure of shape or check becomes the warning text.
    return codifica::Decifra(cifrado).value_or(KxTextoModificado);
}

QString Codifica(const QString& texto)
{
    // Every scrambled character has a code from 32 to 231, so each becomes exactly three digits.
    return TextoParaCodigos(CifraTexto(texto));
}

QString Decodifica(const QString& codigos)
{
    return DecodificaIntegro(codigos).value_or(KxTextoModificado);
}

std::optional<QString> DecodificaIntegro(const QString& codigos)
{
    if (codigos.isEmpty())
        return QString();
    // Only whole groups of digits are turned back into the scrambled text, which Decifra then
    // checks.
    if (codigos.size() % 3 != 0 || !codifica::AllDigits(codigos))
        return std::nullopt;
    return codifica::Decifra(CodigosParaTexto(codigos));
}
