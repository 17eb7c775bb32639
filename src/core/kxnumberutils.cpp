/*
 * Number formatting, parsing and checks for text with a comma decimal and point thousands
 * separators. FloatToZeroPadStr feeds ValorExtenso, which reads its fixed 18-character layout in
 * six three-character groups and turns each group into words through GroupWords. ValidaCPFCNPJ
 * reduces a document to digit values and checks both trailing digits with CheckDigit. Bad input
 * either returns false or throws EKxError, depending on the routine.
 */
#include "kxnumberutils.h"

#include "kxnotice.h"
#include "kxrounding.h"
#include "kxtextutils.h"

#include "kxexception.h"

#include <QRegularExpression>

#include <cmath>

namespace KxNumberUtilsImpl {

// Indexed by digit. The empty entries are never printed as words, since 10 to 19 go through Teens
// and a leading 1 in the hundreds becomes CEM or CENTO.
const char* const Units[] = {"", "UM", "DOIS", "TRES", "QUATRO", "CINCO", "SEIS", "SETE", "OITO", "NOVE"};
const char* const Teens[] = {"DEZ", "ONZE", "DOZE", "TREZE", "QUATORZE", "QUINZE",
                             "DEZESSEIS", "DEZESSETE", "DEZOITO", "DEZENOVE"};
const char* const Tens[] = {"", "", "VINTE", "TRINTA", "QUARENTA", "CINQUENTA",
                            "SESSENTA", "SETENTA", "OITENTA", "NOVENTA"};
const char* const Hundreds[] = {"", "", "DUZENTOS", "TREZENTOS", "QUATROCENTOS", "QUINHENTOS",
                                "SEISCENTOS", "SETECENTOS", "OITOCENTOS", "NOVECENTOS"};

// Words of one group of three characters: "345" or, for the centavos, ".67".
QString GroupWords(const QString& group, bool decimals)
{
    // In the centavos group the first character is the decimal point, so hundreds is forced to 0
    // and digitValue is never asked of it.
    const int h = decimals ? 0 : group.at(0).digitValue();
    const int t = group.at(1).digitValue();
    const int u = group.at(2).digitValue();

    QString hundreds;
    // CEM only for exactly 100; 101 gives CENTO E UM.
    if (h == 1)
        hundreds = (t == 0 && u == 0) ? QStringLiteral("CEM") : QStringLiteral("CENTO");
    else if (h >= 2)
        hundreds = QLatin1String(Hundreds[h]);

    QString tens;
    QString units;
    // A tens figure of 1 means 10 to 19: the unit indexes Teens and no separate tens word is made,
    // so 315 gives TREZENTOS E QUINZE.
    if (t == 1) {
        units = QLatin1String(Teens[u]);
    } else {
        tens = QLatin1String(Tens[t]);
        units = QLatin1String(Units[u]);
    }

    // E joins each non-empty part, so 240 gives DUZENTOS E QUARENTA and 205 gives DUZENTOS E
    // CINCO.
    QString words = hundreds;
    if (!hundreds.isEmpty() && (!tens.isEmpty() || !units.isEmpty()))
        words += QStringLiteral(" E ");
    words += tens;
    if (!tens.isEmpty() && !units.isEmpty())
        words += QStringLiteral(" E ");
    words += units;
    return words;
}

// The published modulo-11 check digit: weights from `firstWeight` down to 2,
// starting over at 9 after 2 (CNPJ); a remainder below 2 gives 0.
int CheckDigit(const QVector<int>& digits, int count, int firstWeight)
{
    int sum = 0;
    int weight = firstWeight;
    for (int i = 0; i < count; ++i) {
        sum += digits.at(i) * weight;
        // CNPJ weights over twelve figures run 5,4,3,2,9,8,...,2. A CPF starts at 10 over nine
        // figures or 11 over ten, so it reaches 2 on its last figure and never wraps.
        weight = weight == 2 ? 9 : weight - 1;
    }
    const int remainder = sum % 11;
    // Example: a sum of 100 leaves remainder 1 and gives 0; a sum of 105 leaves 6 and gives 5.
    return remainder < 2 ? 0 : 11 - remainder;
}

} // namespace KxNumberUtilsImpl

QString FloatToZeroPadStr(int width, int decimals, double value)
{
    // The sign comes off before padding so the zeros go between it and the figures, and width
    // counts the sign. Example: width 7, 2 decimals, -1.5 gives "1.50", padded to "001.50", then
    // "-001.50". Longer text is never cut.
    QString text = KxFixedText(value, qMax(0, decimals));
    bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const int digitsWidth = width - (negative ? 1 : 0);
    if (text.size() < digitsWidth)
        text = QString(digitsWidth - text.size(), u'0') + text;
    return negative ? u'-' + text : text;
}

QString KxFloatToStr(double value)
{
    // Non-finite values get fixed words and never reach the formatting below.
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : (value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant figures; 'g' switches to exponent form for very large or very small
    // magnitudes.
    QString text = QString::number(value, 'g', 15);
    const int e = text.indexOf(u'e');
    if (e >= 0) {
        // "1e+20" -> "1E20", "1.5e-05" -> "1,5E-5"
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        const bool negativeExp = exponent.startsWith(u'-');
        exponent.remove(0, 1);
        // Leading zeros of the exponent go, but at least one figure is kept; the sign character
        // was already removed.
        while (exponent.size() > 1 && exponent.startsWith(u'0'))
            exponent.remove(0, 1);
        text = mantissa + u'E' + (negativeExp ? QStringLiteral("-") : QString()) + exponent;
    }
    text.replace(u'.', u',');
    return text;
}

QString FloatToSQLStr(double value)
{
    QString text = KxFloatToStr(value);
    // The only comma here is the decimal one KxFloatToStr put in; it goes back to a point for SQL
    // text, so 1,5E-5 becomes 1.5E-5.
    const int comma = text.indexOf(u',');
    if (comma >= 0)
        text[comma] = u'.';
    return text;
}

bool KxTryStrToFloat(const QString& text, double* value)
{
    // The integer part is either plain figures or a one-to-three-figure lead followed by
    // point-separated groups of three. A comma starts the fraction, and an exponent may follow.
    // Accepts 1.234,5 and 1234,5 but not 1.23,4 or 1,234.5.
    static const QRegularExpression pattern(QStringLiteral(
        "^([+-]?)(\\d{1,3}(?:\\.\\d{3})+|\\d*)(?:,(\\d*))?(?:[eE]([+-]?\\d+))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    QString intPart = m.captured(2);
    const QString fracPart = m.captured(3);
    // An empty text, a lone sign, a lone comma or a bare exponent matches the pattern and is
    // refused here.
    if (intPart.isEmpty() && fracPart.isEmpty())
        return false;
    intPart.remove(u'.');
    QString machine = m.captured(1) + (intPart.isEmpty() ? QStringLiteral("0") : intPart);
    if (!fracPart.isEmpty())
        machine += u'.' + fracPart;
    if (m.capturedLength(4) > 0)
        machine += u'e' + m.captured(4);
    bool ok = false;
    const double result = machine.toLatin1().toDouble(&ok);
    // An exponent too large for a double, such as 1e400, answers false instead of giving infinity.
    if (!ok || !std::isfinite(result))
        return false;
    if (value)
        *value = result;
    return true;
}

bool IsFloat(const QString& text)
{
    return KxTryStrToFloat(text, nullptr);
}

qint64 StrToInt64Blank(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Blank text is 0 rather than an error. Only non-blank text that is not a whole base-10 number
    // in the 64-bit range throws, such as "12a" or "1,5".
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const qint64 result = trimmed.toLongLong(&ok, 10);
    if (!ok)
        throw EKxError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(trimmed));
    return result;
}

QString ValorExtenso(bool withCurrency, double value)
{
    // Written as negations so that NaN fails and is refused too; accepted values run from 0 up to,
    // but not including, 1e15.
    if (!(value >= 0) || !(value < 1e15))
        throw EKxError(QStringLiteral("Valor fora da faixa para escrever por extenso: %1").arg(KxFloatToStr(value)));

    // Eighteen characters: fifteen integer figures, the point and two centavos, read as five
    // thousands groups and the ".cc" group. Example: 1234.5 gives 000000000001234.50.
    const QString padded = FloatToZeroPadStr(18, 2, value);
    // Rounding to centavos may have carried 999...,995 over the limit.
    if (padded.size() != 18)
        throw EKxError(QStringLiteral("Valor fora da faixa para escrever por extenso: %1").arg(KxFloatToStr(value)));

    static const char* const Singular[] = {" TRILHAO", " BILHAO", " MILHAO", " MIL", "", " CENTAVO"};
    static const char* const Plural[] = {" TRILHOES", " BILHOES", " MILHOES", " MIL", "", " CENTAVOS"};

    const QString integerPart = padded.left(15);
    const bool integerZero = integerPart == QString(15, u'0');
    QString text;
    for (int i = 0; i < 6; ++i) {
        const QString group = padded.mid(i * 3, 3);
        const bool decimals = i == 5;
        // A zero group adds nothing, so 1000000 reads UM MILHAO and no empty MIL group is written.
        const bool zero = group == QLatin1String("000") || group == QLatin1String(".00");
        if (!zero) {
            const QString words = KxNumberUtilsImpl::GroupWords(group, decimals);
            if (!text.isEmpty()) {
                text += QStringLiteral(", ");
                // The centavos are joined by E instead of a comma: 2.50 reads DOIS REAIS E
                // CINQUENTA CENTAVOS, while 1234 reads UM MIL, DUZENTOS E TRINTA E QUATRO.
                if (decimals && !words.isEmpty()) {
                    text.chop(2);
                    text += QStringLiteral(" E ");
                }
            }
            text += words;
            const bool one = group == (decimals ? QLatin1String(".01") : QLatin1String("001"));
            text += QLatin1String(one ? Singular[i] : Plural[i]);
        }
        // The currency word follows the units group. DE is added when the last six integer figures
        // are zero but the value is not, so 1000000 reads UM MILHAO DE REAIS. With no integer part
        // nothing is added, so 0.50 reads CINQUENTA CENTAVOS.
        if (i == 4 && withCurrency) {
            if (padded.mid(9, 6) == QLatin1String("000000") && !integerZero)
                text += QStringLiteral(" DE");
            if (!text.isEmpty())
                text += group == QLatin1String("001") ? QStringLiteral(" REAL") : QStringLiteral(" REAIS");
        }
    }
    // A value of 0 gives empty text.
    return text;
}

bool ValidaCPFCNPJ(const QString& document, const QString& personType)
{
    const QString number = RemoveMaskChars(document).trimmed();
    const QString type = personType.trimmed().toUpper();
    // An empty type is the only case that tells the user, through KxShowNotice, before answering
    // false. Any other letter besides J and E is checked as a CPF.
    if (type.isEmpty()) {
        KxShowNotice(QStringLiteral("Para tipo de pessoa informe (F)isica, (J)uridica ou (E)strangeiro."), 0);
        return false;
    }
    const bool company = type == QLatin1String("J");
    const bool foreigner = type == QLatin1String("E");
    const int length = company ? 14 : 11;
    // A CPF is exactly 11 figures and a CNPJ exactly 14 characters: a longer
    // number is not one of them with something after it. A foreigner's
    // document only has to be long enough.
    if (foreigner ? number.size() <= 13 : number.size() != length)
        return false;

    QVector<int> digits;
    // A foreigner's document is checked only over its first 11 characters, and each of them must
    // be a figure.
    for (int i = 0; i < length; ++i) {
        const QChar c = number.at(i);
        if (c >= u'0' && c <= u'9') {
            digits.append(c.unicode() - u'0');
        } else if (company && i < length - 2 && c >= u'A' && c <= u'Z') {
            // Since July 2026 a CNPJ may carry capital letters in its first
            // twelve positions; each counts as its character code minus 48.
            digits.append(c.unicode() - 48);
        } else {
            return false;
        }
    }
    if (foreigner)
        return true;

    // Base figures all equal (111.111.111-11) have right check digits and are
    // still no number; a CNPJ of one letter repeated is a real one.
    const int base = length - 2;
    // A CNPJ that starts with a letter never counts as all equal, so such a CNPJ skips this test.
    bool allEqual = number.at(0) >= u'0' && number.at(0) <= u'9';
    for (int i = 1; i < base; ++i)
        allEqual = allEqual && number.at(i) == number.at(0);
    if (allEqual)
        return false;

    // CPF: weights 10 to 2 over nine figures, then 11 to 2 over ten figures that include the first
    // check digit. CNPJ: the wrapping weights from 5 over twelve characters, then from 6 over
    // thirteen.
    const int first = KxNumberUtilsImpl::CheckDigit(digits, base, company ? 5 : 10);
    const int second = KxNumberUtilsImpl::CheckDigit(digits, base + 1, company ? 6 : 11);
    return digits.at(base) == first && digits.at(base + 1) == second;
}
