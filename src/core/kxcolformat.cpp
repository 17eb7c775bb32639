/*
 * Converts column values to fixed-width line text and back, choosing the rules by the first letter
 * of the column's Formato: C for text, N for number, D for date, H for time. FormatTo checks the
 * column limits and then calls one formatter per type. Each formatter writes either straight into
 * a caller buffer `direto` and returns true, or into `out` and returns false. SetTexto goes the
 * other way: it parses one field's text with the same masks and separator into a typed value, or
 * marks the column invalid through Recusa. Both directions read the date and time masks, the
 * decimal separator and the zero padding from the engine, with fixed defaults when there is no
 * engine. The helpers in KxColFormatImpl hold the work shared by both: character mapping, numbers
 * kept as digit strings, and the company rounding done as strings or on 64-bit integers.
 */
#include "kxcolformat.h"

#include "kxformattext.h"

#include "kxdateutils.h"
#include "kxexception.h"
#include "kxfieldvalue.h"
#include "kxnumberutils.h"
#include "kxrounding.h"
#include "kxvalues.h"

#include <QTime>
#include <QVarLengthArray>

#include <charconv>
#include <cstring>
#include <limits>
#include <cmath>
#include <string>

namespace KxColFormatImpl {

// Text columns keep capitals, digits and a few signs; the accented capitals the
// exchange files expect without accent lose it, anything else is a blank.
struct TTabelaTexto {
    // Holds the result of Mapeia for each of the first 256 code units, taken after upper-casing,
    // so a Latin-1 character costs one lookup: 'ç' becomes 'Ç' and then 'C'.
    char16_t mapa[256];
    TTabelaTexto()
    {
        for (int c = 0; c < 256; ++c)
            mapa[c] = Mapeia(QChar(char16_t(c)).toUpper().unicode());
    }
    // Expects a character that is already upper case, because lower-case letters fall through to a
    // blank. Accented capitals are checked first, then A–Z and 0–9, then the few kept signs; any
    // other character, such as 'È', becomes a blank.
    static char16_t Mapeia(char16_t c)
    {
        switch (c) {
        case u'À': case u'Á': case u'Â': case u'Ã': return u'A';
        case u'Ç': return u'C';
        case u'É': case u'Ê': return u'E';
        case u'Í': return u'I';
        case u'Ó': case u'Ô': case u'Õ': return u'O';
        case u'Ú': return u'U';
        default: break;
        }
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return c;
        switch (c) {
        case u',': case u'-': case u'.': case u'/': case u';': case u'@': case u'\\': case u'|':
            return c;
        default:
            return u' ';
        }
    }
};

const TTabelaTexto& TabelaTexto()
{
    // A function-local static, so the table is built once, on the first call; since C++11 that
    // initialization is thread-safe.
    static const TTabelaTexto tabela;
    return tabela;
}

inline char16_t CaractereTexto(char16_t c)
{
    // Code units below 256 use the table. Others are upper-cased and passed through Mapeia
    // directly, so they follow the same rules as the table.
    if (c < 256)
        return TabelaTexto().mapa[c];
    return TTabelaTexto::Mapeia(QChar(c).toUpper().unicode());
}

// A number as decimal digit texts: the integer part without leading zeros, the
// fraction with as many digits as it has.
struct TNumero {
    bool negativo = false;
    std::string inteiro;
    std::string fracao;

    // Empty strings count as zero too, so a default TNumero, or one whose digits were all
    // stripped, is zero.
    bool Zero() const
    {
        return inteiro.find_first_not_of('0') == std::string::npos
               && fracao.find_first_not_of('0') == std::string::npos;
    }
};

void TiraZerosEsquerda(std::string& s)
{
    // Removes every leading zero, so "007" becomes "7" and "000" becomes the empty string; callers
    // treat an empty integer part as zero.
    const size_t i = s.find_first_not_of('0');
    s.erase(0, i == std::string::npos ? s.size() : i);
}

TNumero DeInteiro(qint64 v)
{
    TNumero n;
    n.negativo = v < 0;
    char buf[24];
    // Negates in unsigned arithmetic so the most negative qint64 still gets its magnitude without
    // signed overflow. The 24-byte buffer holds the 20 digits of the largest quint64.
    const quint64 abs = v < 0 ? quint64(0) - quint64(v) : quint64(v);
    const auto r = std::to_chars(buf, buf + sizeof buf, abs);
    n.inteiro.assign(buf, r.ptr);
    TiraZerosEsquerda(n.inteiro);
    return n;
}

TNumero DeDecimal(const TKxDecimal& d)
{
    TNumero n = DeInteiro(d.Units());
    const int escala = d.Scale();
    // Splits the unscaled digits at the scale. Units 12345 at scale 2 give "123" and "45". Units 5
    // at scale 3 are first padded to "005", giving "" and "005". A scale of 0 or less leaves all
    // digits in the integer part.
    if (escala > 0) {
        std::string digitos = n.inteiro;
        if (int(digitos.size()) < escala)
            digitos.insert(0, size_t(escala) - digitos.size(), '0');
        n.fracao = digitos.substr(digitos.size() - size_t(escala));
        n.inteiro = digitos.substr(0, digitos.size() - size_t(escala));
        TiraZerosEsquerda(n.inteiro);
    }
    return n;
}

// The shortest decimal text that reads back as the same double, as the rounding
// by mask works on it (2.675 rounds to 2.68).
bool DeDouble(double v, TNumero* n)
{
    if (!std::isfinite(v))
        return false;
    char buf[400];
    // Without a precision, std::to_chars gives the shortest text that reads back as the same
    // double, here in fixed notation. So 2.675 comes out as "2.675", not as its longer binary
    // expansion. 400 bytes cover the roughly 309 integer digits of the largest double.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc())
        return false;
    std::string texto(buf, r.ptr);
    n->negativo = !texto.empty() && texto[0] == '-';
    if (n->negativo)
        texto.erase(0, 1);
    const size_t ponto = texto.find('.');
    n->inteiro = texto.substr(0, ponto);
    n->fracao = ponto == std::string::npos ? std::string() : texto.substr(ponto + 1);
    TiraZerosEsquerda(n->inteiro);
    return true;
}

// The shortest decimal text of a double as units / 10^escala; false when it has
// more than 19 significant digits (or is not finite).
bool LeDouble(double v, bool* negativo, quint64* unidades, int* escala)
{
    if (!std::isfinite(v))
        return false;
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc())
        return false;
    // Builds the unscaled integer from the same shortest text. Every character after the point
    // adds one to the scale, but zeros before the first significant digit add nothing to the
    // units: "0.05" gives units 5 at scale 2.
    const char* p = buf;
    *negativo = *p == '-';
    if (*negativo)
        ++p;
    quint64 u = 0;
    int significativos = 0;
    int casas = 0;
    bool fracao = false;
    for (; p < r.ptr; ++p) {
        if (*p == '.') {
            fracao = true;
            continue;
        }
        if (fracao)
            ++casas;
        if (u == 0 && *p == '0')
            continue;
        // 19 significant digits always fit a quint64. A 20th digit is refused even when it would
        // fit, so "100000000000000000000" goes to the digit-string path.
        if (++significativos > 19)
            return false;
        u = u * 10 + quint64(*p - '0');
    }
    *unidades = u;
    *escala = casas;
    return true;
}

// Keeps `casas` decimals with the rounding method of the company (that of
// RoundByMask): method 2 raises only above 0,55, the others from 0,5 on.
void Arredonda(TNumero& n, int casas)
{
    // The first `casas` fraction digits are kept and padded with zeros. Everything after them is
    // what decides the rounding.
    std::string mantida = n.fracao.substr(0, size_t(casas));
    mantida.append(size_t(casas) - mantida.size(), '0');
    const std::string descartada = n.fracao.size() > size_t(casas) ? n.fracao.substr(size_t(casas)) : std::string();
    bool sobe = false;
    if (!descartada.empty()) {
        // The discarded digits and "55" are padded to the same width, so comparing them as strings
        // compares them as decimal fractions. "5" against "55" becomes "50" against "55" and does
        // not raise; "551" against "550" raises.
        if (RoundingMethod() == 2) {
            std::string fracao = descartada;
            std::string limite = "55";
            const size_t largura = std::max<size_t>(fracao.size(), 2);
            fracao.append(largura - fracao.size(), '0');
            limite.append(largura - limite.size(), '0');
            sobe = fracao > limite;
        } else {
            sobe = descartada[0] >= '5';
        }
    }
    // Integer and kept fraction digits are joined so a carry can run through the decimal point:
    // "9.99" to 1 place, with discarded digit "9", gives "99", which becomes "100", then "10" and
    // "0". A carry out of every digit adds a leading "1".
    std::string digitos = n.inteiro + mantida;
    if (sobe) {
        int i = int(digitos.size()) - 1;
        while (i >= 0 && digitos[size_t(i)] == '9')
            digitos[size_t(i--)] = '0';
        if (i < 0)
            digitos.insert(0, 1, '1');
        else
            ++digitos[size_t(i)];
    }
    // Pads on the left when the integer part is empty and the joined digits are shorter than
    // `casas`. With `casas` 0 the fraction comes out empty.
    if (digitos.size() < size_t(casas))
        digitos.insert(0, size_t(casas) - digitos.size(), '0');
    n.fracao = digitos.substr(digitos.size() - size_t(casas));
    n.inteiro = digitos.substr(0, digitos.size() - size_t(casas));
    TiraZerosEsquerda(n.inteiro);
    // Drops the sign of a result that rounded to zero: -0.004 to 2 places is written as 0.00, not
    // -0.00.
    if (n.Zero())
        n.negativo = false;
}

// A number typed into a text: its digits, commas, hyphens and points read with
// the program's decimal comma (Brazilian thousands points allowed); 0 otherwise.
TKxDecimal NumeroDeTexto(const QString& texto)
{
    // Keeps only digits, commas, hyphens and points, so "R$ 1.234,56" reaches TryParse as
    // "1.234,56". A text that still fails to parse gives 0 at scale 0.
    QString limpo;
    limpo.reserve(texto.size());
    for (QChar c : texto)
        if (c.isDigit() || c == u',' || c == u'-' || c == u'.')
            limpo.append(c);
    TKxDecimal d;
    if (!TKxDecimal::TryParse(limpo, &d))
        return TKxDecimal(0, 0);
    return d;
}

bool Inteiro(const QVariant& v, qint64* out)
{
    // Accepts only integer QVariant types. Bool, floating point, strings and custom types answer
    // false, and so does a ULongLong above the qint64 maximum.
    switch (v.typeId()) {
    case QMetaType::LongLong:
        *out = *static_cast<const qlonglong*>(v.constData());
        return true;
    case QMetaType::Int:
        *out = *static_cast<const int*>(v.constData());
        return true;
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        *out = v.toLongLong();
        return true;
    case QMetaType::ULongLong:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return false;
        *out = v.toLongLong();
        return true;
    default:
        return false;
    }
}

// Text of a decimal with a comma and without trailing zeros: "12,5".
QString TextoDecimal(const TKxDecimal& d)
{
    QString s = d.ToString();
    // Trailing zeros are cut only when the text has a point, so "1200" keeps its zeros while
    // "12.50" becomes "12,5" and "3.00" becomes "3".
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    s.replace(u'.', u',');
    return s;
}

// Date and time of a value without building a QDateTime for plain dates and
// times (local time zone lookups cost more than all the rest of a line).
bool DataHora(const QVariant& v, QDate* data, QTime* hora)
{
    *hora = QTime(0, 0);
    // The time starts at midnight, so sources that carry only a date answer 00:00. A time alone is
    // given the day KxDayZero. A string is tried first as a full timestamp and then as a time
    // alone.
    switch (v.typeId()) {
    case QMetaType::QDate:
        *data = v.toDate();
        return data->isValid();
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        *data = dt.date();
        *hora = dt.time();
        return dt.isValid();
    }
    case QMetaType::QTime:
        *data = KxDayZero();
        *hora = v.toTime();
        return hora->isValid();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        TKxTimeStamp ts;
        if (KxParseTimeStamp(s, &ts)) {
            *data = ts.Date();
            *hora = KxTimeOfTicks(ts.Ticks());
            return true;
        }
        if (KxParseTime(s, hora)) {
            *data = KxDayZero();
            return true;
        }
        return false;
    }
    default:
        break;
    }
    // TKxTimeStamp is a custom type whose id is known only at run time, so it cannot be a case
    // label and is tested after the switch.
    if (v.typeId() == qMetaTypeId<TKxTimeStamp>()) {
        const TKxTimeStamp ts = v.value<TKxTimeStamp>();
        *data = ts.Date();
        *hora = KxTimeOfTicks(ts.Ticks());
        return ts.IsValid();
    }
    double serial = 0;
    qint64 i = 0;
    // Integers, doubles and decimals are read as a day serial number that may carry a fraction for
    // the time of day. Any other type is not a date.
    if (Inteiro(v, &i))
        serial = double(i);
    else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        serial = v.toDouble();
    else if (v.typeId() == qMetaTypeId<TKxDecimal>())
        serial = v.value<TKxDecimal>().ToDouble();
    else
        return false;
    // Days since 30/12/1899 from 01/01/0001 to 31/12/9999; a number read from a
    // file may be anything, and only these are dates.
    constexpr double kPrimeiroDia = -693593;
    constexpr double kAposUltimoDia = 2958466;
    // Written as a negated range test so that NaN also fails it.
    if (!(serial >= kPrimeiroDia && serial < kAposUltimoDia))
        return false;
    const QDateTime dt = KxSerialToDateTime(serial);
    *data = dt.date();
    *hora = dt.time();
    return dt.isValid();
}

void Digitos(QString& out, int valor, int largura)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, valor);
    // Pads with zeros on the left up to `largura`: 7 with width 2 gives "07", and 123 with width 2
    // stays "123".
    for (int n = int(r.ptr - buf); n < largura; ++n)
        out.append(u'0');
    for (const char* p = buf; p < r.ptr; ++p)
        out.append(QLatin1Char(*p));
}

// Letter of a date or time mask position: upper case, "A" (ano) read as "Y".
inline char16_t LetraMascara(QChar c)
{
    // ASCII letters are upper-cased by arithmetic and only other characters through QChar. 'A' is
    // then read as 'Y', so the masks "DD/MM/AAAA" and "DD/MM/YYYY" behave the same.
    char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        u = char16_t(u - 32);
    else if (u >= 128)
        u = c.toUpper().unicode();
    return u == u'A' ? u'Y' : u;
}

// Appends a number with at least `largura` digits.
void PoeDigitos(QVarLengthArray<char16_t, 32>& out, int valor, int largura)
{
    // A direct path for the two-digit day, month and short year fields, which are the usual case.
    if (largura == 2 && valor >= 0 && valor < 100) {
        out.append(char16_t(u'0' + valor / 10));
        out.append(char16_t(u'0' + valor % 10));
        return;
    }
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, valor);
    for (int n = int(r.ptr - buf); n < largura; ++n)
        out.append(u'0');
    for (const char* p = buf; p < r.ptr; ++p)
        out.append(char16_t(*p));
}

// Reduces a text to its digits.
void SoDigitos(QStringView texto, std::string& out)
{
    // Keeps ASCII digits only; digits of other scripts are dropped.
    out.clear();
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            out.push_back(char(u));
    }
}


// 10^0 through 10^19, the largest power of ten a quint64 holds. Indexes must stay within 0..19.
constexpr quint64 kPot10[20] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
                                100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
                                10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                                100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};

// units / 10^escala as a whole number of 10^-casas, rounded as Arredonda does;
// false when it does not fit 64 bits.
bool ArredondaInteiro(quint64 unidades, int escala, int casas, quint64* out)
{
    if (escala > casas) {
        // Drops k digits and rounds on the remainder. Units 2675 at scale 3 to 2 places: q is 267
        // and r is 5 out of p 10. The usual method raises since 10 >= 10, giving 268; method 2
        // keeps 267 because 500 is not above 550. The 128-bit remainder keeps r*100 from
        // overflowing when p is near 10^19.
        const int k = escala - casas;
        if (k > 19) {
            *out = 0;  // under a tenth of the last place kept
            return true;
        }
        const quint64 p = kPot10[k];
        quint64 q = unidades / p;
        const unsigned __int128 r = unidades % p;
        const bool sobe = RoundingMethod() == 2 ? r * 100 > (unsigned __int128)p * 55 : r * 2 >= p;
        *out = q + (sobe ? 1 : 0);
        return true;
    }
    // When the value has fewer decimals than kept, each missing place multiplies by 10: units 5 at
    // scale 0 to 2 places gives 500. It answers false before a multiplication would overflow.
    quint64 v = unidades;
    for (int i = escala; i < casas; ++i) {
        if (v > std::numeric_limits<quint64>::max() / 10)
            return false;
        v *= 10;
    }
    *out = v;
    return true;
}

// A double of ordinary size rounded to `casas` decimals straight from its binary
// value, as Arredonda would round its shortest decimal text: the two differ by far
// less than 1e-6 of the last place kept, so only a value that close to the
// rounding threshold needs the text (false).
bool DoubleRapido(double v, int casas, bool* negativo, quint64* unidades)
{
    // At most 9 places keeps the kPot10 index in range and the scaled value small.
    if (!std::isfinite(v) || casas < 0 || casas > 9)
        return false;
    const double x = std::fabs(v) * double(kPot10[casas]);
    // Below 2^30 the double keeps at least 23 bits for the fraction, finer than the 1e-6 band
    // tested next.
    if (!(x < 1073741824.0))
        return false;
    const double base = std::floor(x);
    const double fracao = x - base;
    const double limite = RoundingMethod() == 2 ? 0.55 : 0.5;
    // Example: 2.675 to 2 places gives x of about 267.4999999999999, whose fraction is within 1e-6
    // of 0.5. So this answers false, and the text "2.675" is rounded instead, giving 2.68.
    if (std::fabs(fracao - limite) < 1e-6)
        return false;
    *negativo = v < 0;
    *unidades = quint64(base) + (fracao > limite ? 1 : 0);
    return true;
}

// The type letter of a column ("C", "N", "D", "H"), upper case; 0 when empty.
inline char16_t LetraTipo(const QString& formato)
{
    if (formato.isEmpty())
        return 0;
    const char16_t c = formato.at(0).unicode();
    // Only ASCII letters are upper-cased; any other first character is returned as it stands.
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

} // namespace KxColFormatImpl

using namespace KxColFormatImpl;

size_t KxColNameHash(QStringView name)
{
    // Trims only when an end really is whitespace, so the usual already-trimmed name is not
    // copied.
    if (!name.isEmpty() && (name.front().isSpace() || name.back().isSpace()))
        name = name.trimmed();
    // The length and a few characters from each end, upper case: enough to tell
    // the columns of a layout apart; the rare collision costs one comparison.
    auto letra = [](char16_t u) -> size_t {
        if (u >= u'a' && u <= u'z')
            return size_t(u - 32);
        if (u >= 128)
            return QChar(u).toUpper().unicode();
        return u;
    };
    const char16_t* p = name.utf16();
    const qsizetype n = name.size();
    // The length, spread by the multiplier, seeds the hash, so names of different lengths start
    // apart.
    size_t h = size_t(n) * 0x9E3779B97F4A7C15ull;
    const qsizetype pontas = qMin<qsizetype>(n, 4);
    // Mixes the last up to four characters, each shifted 16 bits further, with an FNV-style
    // multiply. Names of four characters or fewer are hashed in full.
    for (qsizetype i = 0; i < pontas; ++i)
        h = (h ^ (letra(p[n - 1 - i]) << (16 * i))) * 1099511628211ull;
    if (n > 4)
        h = (h ^ letra(p[0]) ^ (letra(p[1]) << 16) ^ (letra(p[n / 2]) << 32)) * 1099511628211ull;
    return h;
}

QString KxColValueText(const QVariant& v)
{
    // A null value is always empty text; the switch handles only the non-null types.
    if (KxIsNull(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return KxFloatToStr(v.toDouble());
    case QMetaType::QDate:
        return KxDateToStr(v.toDate());
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight is written as its date alone.
        if (dt.time() == QTime(0, 0))
            return KxDateToStr(dt.date());
        return KxDateToStr(dt.date()) + u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    if (v.typeId() == qMetaTypeId<TKxDecimal>())
        return TextoDecimal(v.value<TKxDecimal>());
    if (v.typeId() == qMetaTypeId<TKxTimeStamp>())
        return KxColValueText(v.value<TKxTimeStamp>().ToDateTime());
    return v.toString();
}

TKxColFormat::TKxColFormat(TKxFormatText* engine)
    : m_engine(engine)
{
}

void TKxColFormat::SetNome(const QString& nome)
{
    // The name is stored trimmed and upper case, and the hash is taken from that stored form so
    // lookups can compare like with like. A name containing '#' marks the column as a macro.
    m_nome = nome.trimmed().toUpper();
    m_hash = KxColNameHash(m_nome);
    m_macro = m_nome.contains(u'#');
}

const QVariant& TKxColFormat::ValorNulo()
{
    // Returns a static empty QVariant by reference, so callers can return a const reference
    // without a temporary.
    static const QVariant nulo;
    return nulo;
}

void TKxColFormat::RestauraPadrao()
{
    // Without a default the column only turns null, keeping its storage.
    if (Padrao.isValid())
        SetValue(Padrao);
    else
        m_nulo = true;
}

void TKxColFormat::Limpa()
{
    // Empties the value and the name. The hash is recomputed for the empty name so it still
    // matches m_nome.
    m_value = QVariant();
    m_nulo = false;
    m_nome.clear();
    m_hash = KxColNameHash(m_nome);
    m_macro = false;
}

QString TKxColFormat::AsString() const
{
    return KxColValueText(Value());
}

int TKxColFormat::AsInteger() const
{
    // Numbers answer as their text would, without making it.
    qint64 inteiro = 0;
    // Integers outside the int range answer 0; they are not truncated.
    if (Inteiro(Value(), &inteiro))
        return inteiro >= std::numeric_limits<int>::min() && inteiro <= std::numeric_limits<int>::max() ? int(inteiro) : 0;
    if (Value().typeId() == qMetaTypeId<TKxDecimal>()) {
        const TKxDecimal d = *static_cast<const TKxDecimal*>(Value().constData());
        // A decimal answers only when it is a whole number: 1200 at scale 2 gives 12, while 1250
        // at scale 2 gives 0. A scale beyond 18 or below 0 also gives 0.
        if (d.Scale() < 0 || d.Scale() > 18 || d.Units() % qint64(kPot10[d.Scale()]) != 0)
            return 0;
        const qint64 v = d.Units() / qint64(kPot10[d.Scale()]);
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? int(v) : 0;
    }
    // Any other type is parsed from its text; failure gives 0.
    bool ok = false;
    const int v = AsString().trimmed().toInt(&ok);
    return ok ? v : 0;
}

qint64 TKxColFormat::AsCurrency() const
{
    TKxDecimal d;
    qint64 inteiro = 0;
    // The result is in ten-thousandths, the same unit SetAsCurrency takes: 12,5 gives 125000. Text
    // that does not parse, and a rescale that throws, both give 0.
    if (Value().typeId() == qMetaTypeId<TKxDecimal>())
        d = *static_cast<const TKxDecimal*>(Value().constData());
    else if (Inteiro(Value(), &inteiro))
        d = TKxDecimal(inteiro, 0);
    else if (!TKxDecimal::TryParse(AsString().trimmed(), &d))
        return 0;
    try {
        return d.Rescaled(4).Units();
    } catch (const EKxError&) {
        return 0;
    }
}

QDateTime TKxColFormat::AsDateTime() const
{
    QDate data;
    QTime hora;
    // Null, and any value DataHora cannot read, throw instead of returning an invalid QDateTime.
    if (KxIsNull(Value()) || !DataHora(Value(), &data, &hora))
        throw EKxError(QStringLiteral("Não foi possível converter o valor \"%1\" da coluna %2 em data.")
                           .arg(AsString(), Descricao()));
    return QDateTime(data, hora);
}

void TKxColFormat::SetAsCurrency(qint64 tenThousandths)
{
    Guarda(TKxDecimal(tenThousandths, 4));
}

QString TKxColFormat::Descricao() const
{
    // The name with its start and end positions, used in every error message of this file.
    return QStringLiteral("%1 (posições %2 a %3)").arg(m_nome).arg(Inicio).arg(Fim);
}

void TKxColFormat::RefuseWidth(const QString& text) const
{
    throw EKxError(QStringLiteral("-O valor \"%1\" não cabe na coluna %2.").arg(text, Descricao()));
}

const QString& TKxColFormat::MascaraData() const
{
    // Without an engine: the program's short date and long time formats.
    static const QString semMotor = QStringLiteral("DD/MM/YYYY");
    return m_engine ? m_engine->FormatoData : semMotor;
}

const QString& TKxColFormat::MascaraHora() const
{
    static const QString semMotor = QStringLiteral("HH:MM:SS");
    return m_engine ? m_engine->FormatoHora : semMotor;
}

QString TKxColFormat::TextoFormatado()
{
    // Passes no buffer, so every formatter writes into `out`.
    QString out;
    FormatTo(out);
    return out;
}

void TKxColFormat::CheckLimits() const
{
    // Checked on each format so that positions or decimals outside the line limits fail before
    // anything is written.
    if (Inicio > MaxPosicao || Fim > MaxPosicao || Tamanho() > MaxPosicao)
        throw EKxError(QStringLiteral("-A coluna %1 passa da posição %2, o limite de uma linha.")
                           .arg(Descricao())
                           .arg(MaxPosicao));
    if (Decimal > MaxDecimais)
        throw EKxError(QStringLiteral("-A coluna %1 tem %2 casas decimais; o limite é %3.")
                           .arg(Descricao())
                           .arg(Decimal)
                           .arg(MaxDecimais));
}

bool TKxColFormat::FormatTo(QString& out, char16_t* direto)
{
    CheckLimits();
    // Dispatches on the first letter of Formato, case-insensitive for ASCII.
    switch (LetraTipo(Formato)) {
    case u'C':
        return FormatText(out, direto);
    case u'N':
        return FormatNumber(out, direto);
    case u'D':
        return FormatDate(out, direto);
    case u'H':
        return FormatTime(out, direto);
    default:
        return FormatOther(out);
    }
}

bool TKxColFormat::FormatText(QString& out, char16_t* direto) const
{
    // A negative width formats as an empty field.
    const int tamanho = qMax(0, Tamanho());
    QString convertido;
    const QString* texto = nullptr;
    // A string value is read in place; any other value is turned into text by AsString first.
    if (Value().typeId() == QMetaType::QString) {
        texto = static_cast<const QString*>(Value().constData());
    } else {
        convertido = AsString();
        texto = &convertido;
    }
    const char16_t* src = reinterpret_cast<const char16_t*>(texto->constData());
    const char16_t* mapa = TabelaTexto().mapa;
    auto caractere = [mapa](char16_t c) { return c < 256 ? mapa[c] : CaractereTexto(c); };
    qsizetype ini = 0;
    qsizetype fim = texto->size();
    // Trimming tests the mapped character, so leading or trailing signs that map to blanks, such
    // as '*', are trimmed as well.
    while (ini < fim && caractere(src[ini]) == u' ')
        ++ini;
    while (fim > ini && caractere(src[fim - 1]) == u' ')
        --fim;
    // Longer text is cut to the column width without an error, unlike numbers and dates.
    const qsizetype usados = qMin<qsizetype>(fim - ini, tamanho);
    char16_t* dst = direto;
    // A non-null `direto` must have room for `tamanho` characters.
    if (!dst) {
        out.resize(tamanho);
        dst = reinterpret_cast<char16_t*>(out.data());
    }
    for (qsizetype i = 0; i < usados; ++i)
        dst[i] = caractere(src[ini + i]);
    for (qsizetype i = usados; i < tamanho; ++i)
        dst[i] = u' ';
    return direto != nullptr;
}

bool TKxColFormat::FormatNumber(QString& out, char16_t* direto)
{
    const int tamanho = Tamanho();
    char16_t separador = 0;
    // Only the first letter of the engine setting counts: P gives a point, V a comma, and anything
    // else gives no separator, so the decimals are implied.
    if (m_engine && !m_engine->SeparadorDecimal.isEmpty()) {
        const char16_t s = m_engine->SeparadorDecimal.at(0).unicode();
        if (s == u'P' || s == u'p')
            separador = u'.';
        else if (s == u'V' || s == u'v')
            separador = u',';
    }
    // Without an engine numbers are padded with zeros.
    const bool zeros = !m_engine || m_engine->ZerosEsquerda;
    const int casas = qMax(0, Decimal);

    // The value as sign, integer digits without leading zeros and exactly `casas`
    // decimals. A null or text value is replaced by the number written.
    bool negativo = false;
    quint64 unidades = 0;
    int escala = 0;
    bool exato = true;
    TNumero lento;
    qint64 inteiro = 0;
    // A null value is stored as 0 and written as zero, since the units stay 0.
    if (KxIsNull(Value())) {
        SetValue(0);
    } else if (m_value.typeId() == QMetaType::QString) {
        // More digits than a number holds would be written as zeros: refused,
        // as a value too wide for the column is.
        int significativos = 0;
        // Counts digits from the first non-zero one, so leading zeros do not count toward the
        // limit of 18.
        for (const QChar c : m_value.toString()) {
            if (c.isDigit() && (significativos > 0 || c != u'0'))
                ++significativos;
        }
        if (significativos > 18)
            throw EKxError(QStringLiteral("-O valor \"%1\" da coluna %2 tem mais de 18 dígitos e não pode ser "
                                          "escrito como número.")
                               .arg(m_value.toString().trimmed(), Descricao()));
        // The text is replaced by the parsed decimal, so later reads of the column see a number.
        const TKxDecimal d = NumeroDeTexto(m_value.toString());
        SetValue(QVariant::fromValue(d));
        negativo = d.Units() < 0;
        unidades = negativo ? quint64(0) - quint64(d.Units()) : quint64(d.Units());
        escala = d.Scale();
    } else if (Inteiro(m_value, &inteiro)) {
        negativo = inteiro < 0;
        unidades = negativo ? quint64(0) - quint64(inteiro) : quint64(inteiro);
    } else if (m_value.typeId() == qMetaTypeId<TKxDecimal>()) {
        const TKxDecimal d = *static_cast<const TKxDecimal*>(m_value.constData());
        negativo = d.Units() < 0;
        unidades = negativo ? quint64(0) - quint64(d.Units()) : quint64(d.Units());
        escala = d.Scale();
    } else {
        bool ok = false;
        double d = 0;
        if (m_value.typeId() == QMetaType::QDate || m_value.typeId() == QMetaType::QDateTime
            || m_value.typeId() == qMetaTypeId<TKxTimeStamp>()) {
            QDate data;
            QTime hora;
            ok = DataHora(m_value, &data, &hora);
            d = ok ? KxDateTimeToSerial(QDateTime(data, hora)) : 0;
        } else {
            d = m_value.toDouble(&ok);
        }
        // A value that does not convert writes 0.
        if (ok && DoubleRapido(d, casas, &negativo, &unidades)) {
            escala = casas;
        } else if (ok && !LeDouble(d, &negativo, &unidades, &escala)) {
            exato = DeDouble(d, &lento);
            if (!exato)
                lento = TNumero();
            exato = false;
        }
    }

    char bufInteiro[24];
    const char* digInteiro = bufInteiro;
    int nInteiro = 0;
    char bufFracao[64];
    const char* digFracao = bufFracao;
    quint64 arredondado = 0;
    // ArredondaInteiro fails only on 64-bit overflow, and that case drops to the digit-string path
    // below.
    if (exato && casas <= 40 && ArredondaInteiro(unidades, escala, casas, &arredondado)) {
        char digitos[24];
        const int n = int(std::to_chars(digitos, digitos + sizeof digitos, arredondado).ptr - digitos);
        // The usual case, a positive number padded with zeros and no separator, is
        // just its digits right-aligned in the column.
        if (zeros && !separador && n <= tamanho && tamanho > casas && (!negativo || arredondado == 0)) {
            char16_t* dst = direto;
            if (!dst) {
                out.resize(tamanho);
                dst = reinterpret_cast<char16_t*>(out.data());
            }
            const int zerosAntes = tamanho - n;
            for (int i = 0; i < zerosAntes; ++i)
                dst[i] = u'0';
            for (int i = 0; i < n; ++i)
                dst[zerosAntes + i] = char16_t(digitos[i]);
            return direto != nullptr;
        }
        // The last `casas` digits of the rounded units are the fraction. 5 at 2 places gives no
        // integer digits and fraction "05". A zero result has no integer digits and loses its
        // sign.
        const int nFracao = qMin(n, casas);
        nInteiro = n - nFracao;
        if (arredondado == 0)
            nInteiro = 0;
        std::memcpy(bufInteiro, digitos, size_t(nInteiro));
        std::memset(bufFracao, '0', size_t(casas - nFracao));
        std::memcpy(bufFracao + (casas - nFracao), digitos + nInteiro, size_t(nFracao));
        if (arredondado == 0)
            negativo = false;
    } else {
        if (exato) {
            // Too many digits for the quick way: round the digit texts.
            lento = TNumero();
            lento.negativo = negativo;
            lento.inteiro = std::to_string(unidades);
            if (escala > 0) {
                if (int(lento.inteiro.size()) < escala)
                    lento.inteiro.insert(0, size_t(escala) - lento.inteiro.size(), '0');
                lento.fracao = lento.inteiro.substr(lento.inteiro.size() - size_t(escala));
                lento.inteiro.erase(lento.inteiro.size() - size_t(escala));
            }
            TiraZerosEsquerda(lento.inteiro);
        }
        Arredonda(lento, casas);
        negativo = lento.negativo;
        digInteiro = lento.inteiro.data();
        nInteiro = int(lento.inteiro.size());
        digFracao = lento.fracao.data();
    }

    // The mask of the layout: with zero padding "000...0" or "000...0.00" whose
    // integer places cover the column (and a separator's place); without it
    // "#...#0.00". Digits the column cannot hold are refused, never cut.
    const int comSeparador = separador ? 1 : 0;
    // The integer places the zero-padding mask holds. With width 8 and 2 places that is 6 without
    // a separator, or 7 with one, so the mask is one place wider than the column; the extra
    // leading zero is dropped by the overflow test below. With 0 places it is the width itself.
    const int lugaresInteiros = casas == 0 ? qMax(0, tamanho - 1) + 1 : qMax(0, tamanho - casas - 1 + comSeparador) + 1;
    // Without zero padding a number keeps at least one integer digit, as in "0,50".
    const int nInteiroCorpo = qMax(nInteiro, zeros ? lugaresInteiros : 1);
    const int zerosEsquerda = nInteiroCorpo - nInteiro;
    const int corpo = nInteiroCorpo + (casas > 0 ? comSeparador + casas : 0);
    auto caractere = [&](int i) -> char16_t {
        if (i < zerosEsquerda)
            return u'0';
        if (i < nInteiroCorpo)
            return char16_t(digInteiro[i - zerosEsquerda]);
        i -= nInteiroCorpo;
        if (comSeparador) {
            if (i == 0)
                return separador;
            --i;
        }
        return char16_t(digFracao[i]);
    };
    // Overflowing characters are allowed only when every one of them is a leading zero of the
    // mask.
    auto sobraSoZeros = [&](int quantos) {
        if (quantos > corpo)
            return false;
        for (int i = 0; i < quantos; ++i)
            if (caractere(i) != u'0')
                return false;
        return true;
    };
    // The minus sign takes a place. With zero padding it replaces a leading zero: -12,5 in width 6
    // with 2 places writes "-01250" in place of "001250".
    const int sobra = corpo + (negativo ? 1 : 0) - tamanho;
    const bool cabe = zeros ? sobraSoZeros(sobra) : sobra <= 0;
    if (!cabe) {
        QString valor = negativo ? QStringLiteral("-") : QString();
        valor += nInteiro ? QString::fromLatin1(digInteiro, nInteiro) : QStringLiteral("0");
        if (casas > 0)
            valor += u',' + QString::fromLatin1(digFracao, casas);
        const int semSinal = sobra - 1;
        // When the number would fit without its sign, the error says that no place is left for the
        // sign instead of reporting width.
        if (negativo && tamanho > 0 && (zeros ? sobraSoZeros(semSinal) : semSinal <= 0))
            throw EKxError(QStringLiteral("-O valor %1 é negativo e não há posição para o sinal na coluna %2.")
                               .arg(valor, Descricao()));
        RefuseWidth(valor);
    }
    // Unused width goes to the left as blanks; with zero padding it was already taken by zeros.
    const int brancos = qMax(0, -sobra);  // without zero padding the number stands on the right
    const int inicio = qMax(0, sobra);
    const int total = brancos + (negativo ? 1 : 0) + corpo - inicio;
    // Writes in place only when the built length matches the column width.
    const bool noDestino = direto && total == tamanho;
    char16_t* dst = direto;
    if (!noDestino) {
        out.resize(total);
        dst = reinterpret_cast<char16_t*>(out.data());
    }
    for (int i = 0; i < brancos; ++i)
        *dst++ = u' ';
    if (negativo)
        *dst++ = u'-';
    for (int i = inicio; i < corpo; ++i)
        *dst++ = caractere(i);
    return noDestino;
}

bool TKxColFormat::FormatDate(QString& out, char16_t* direto) const
{
    const QString& mascara = MascaraData();
    QDate data;
    bool vazio = false;
    // A QDate value is taken as stored; an invalid one counts as an empty date.
    if (Value().typeId() == QMetaType::QDate) {
        // The usual value, taken without a conversion.
        data = *static_cast<const QDate*>(Value().constData());
        vazio = !data.isValid();
    } else if (KxIsNull(Value())) {
        vazio = true;
    } else {
        qint64 i = 0;
        // The integer 0, the double 0 and blank text all mean no date. Every other value must
        // convert, or the call throws.
        if (Inteiro(Value(), &i) && i == 0)
            vazio = true;
        else if ((Value().typeId() == QMetaType::Double || Value().typeId() == QMetaType::Float) && Value().toDouble() == 0)
            vazio = true;
        else if (Value().typeId() == QMetaType::QString && Value().toString().trimmed().isEmpty())
            vazio = true;
        if (!vazio) {
            QTime hora;
            if (!DataHora(Value(), &data, &hora))
                throw EKxError(QStringLiteral("Não foi possível converter o valor \"%1\" da coluna %2 em data.")
                                   .arg(AsString(), Descricao()));
        }
    }
    int ano = 0, mes = 0, dia = 0;
    if (!vazio)
        data.getDate(&ano, &mes, &dia);
    QVarLengthArray<char16_t, 32> texto;
    const char16_t* m = reinterpret_cast<const char16_t*>(mascara.constData());
    const qsizetype n = mascara.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t letra = LetraMascara(QChar(m[i]));
        qsizetype fim = i + 1;
        // Runs of the same D, M or Y letter form one field. Any other mask character is copied as
        // a literal, one at a time.
        if (letra == u'D' || letra == u'M' || letra == u'Y') {
            while (fim < n && LetraMascara(QChar(m[fim])) == letra)
                ++fim;
        }
        const int run = int(fim - i);
        // An empty date writes one zero per letter, so "DD/MM/YYYY" gives "00/00/0000".
        if (vazio && (letra == u'D' || letra == u'M' || letra == u'Y')) {
            for (int k = 0; k < run; ++k)
                texto.append(u'0');
        } else if (letra == u'D') {
            // A single letter writes the number without padding, such as "5"; two or more letters
            // write at least two digits, such as "05".
            PoeDigitos(texto, dia, run == 1 ? 1 : 2);
        } else if (letra == u'M') {
            PoeDigitos(texto, mes, run == 1 ? 1 : 2);
        } else if (letra == u'Y') {
            // A year field of one or two letters writes the last two digits; a longer one writes
            // four.
            if (run <= 2)
                PoeDigitos(texto, ano % 100, 2);
            else
                PoeDigitos(texto, ano, 4);
        } else {
            texto.append(m[i]);
        }
        i = fim;
    }
    const int tamanho = Tamanho();
    // A date longer than the column throws; a shorter one is padded with blanks on the right.
    if (texto.size() > tamanho)
        throw EKxError(QStringLiteral("-A data no formato \"%1\" não cabe na coluna %2.").arg(mascara, Descricao()));
    while (texto.size() < tamanho)
        texto.append(u' ');
    if (direto) {
        std::copy_n(texto.constData(), texto.size(), direto);
        return true;
    }
    out.resize(texto.size());
    std::copy_n(texto.constData(), texto.size(), reinterpret_cast<char16_t*>(out.data()));
    return false;
}

bool TKxColFormat::FormatTime(QString& out, char16_t* direto) const
{
    // Cleared because the time is built by appending to `out`.
    out.resize(0);
    const QString& mascara = MascaraHora();
    // A null time throws, because unlike dates a time has no empty form here.
    if (KxIsNull(Value()))
        throw EKxError(QStringLiteral("Não foi possível converter o valor nulo da coluna %1 em hora.").arg(Descricao()));
    QDate data;
    QTime hora;
    if (!DataHora(Value(), &data, &hora))
        throw EKxError(QStringLiteral("Não foi possível converter o valor \"%1\" da coluna %2 em hora.")
                           .arg(AsString(), Descricao()));
    for (qsizetype i = 0; i < mascara.size();) {
        // Upper-cases with QChar rather than LetraMascara, so 'A' has no special meaning here, and
        // 'M' means minutes.
        const char16_t letra = mascara.at(i).toUpper().unicode();
        qsizetype fim = i + 1;
        if (letra == u'H' || letra == u'M' || letra == u'S') {
            while (fim < mascara.size() && mascara.at(fim).toUpper().unicode() == letra)
                ++fim;
        }
        const int largura = fim - i == 1 ? 1 : 2;
        if (letra == u'H')
            Digitos(out, hora.hour(), largura);
        else if (letra == u'M')
            Digitos(out, hora.minute(), largura);
        else if (letra == u'S')
            Digitos(out, hora.second(), largura);
        else
            out.append(mascara.at(i));
        i = fim;
    }
    const int tamanho = Tamanho();
    if (out.size() > tamanho)
        throw EKxError(QStringLiteral("-A hora no formato \"%1\" não cabe na coluna %2.").arg(mascara, Descricao()));
    // A shorter time is padded with zeros on the right, whereas dates are padded with blanks.
    while (out.size() < tamanho)
        out.append(u'0');
    // The time is always built in `out` and copied to `direto` only when its length equals the
    // width.
    if (direto && out.size() == tamanho) {
        std::copy_n(reinterpret_cast<const char16_t*>(out.constData()), tamanho, direto);
        return true;
    }
    return false;
}

bool TKxColFormat::FormatOther(QString& out) const
{
    // A type letter the layouts do not use: the value's text as it stands.
    const QString texto = AsString();
    const int tamanho = qMax(0, Tamanho());
    // Text wider than the column is refused; shorter text is padded with blanks.
    if (texto.size() > tamanho)
        RefuseWidth(texto);
    out = texto;
    while (out.size() < tamanho)
        out.append(u' ');
    return false;
}

void TKxColFormat::Recusa(QStringView texto)
{
    // The value turns null, the invalid flag is set and the raw text is kept so the column can
    // report what it read.
    SetValue(QVariant());
    m_invalido = true;
    m_textoLido = texto.toString();
}

namespace {

// A date or time field left empty: blanks or zeros wherever the mask puts a
// digit (the mask's separators may be anything).
bool CampoVazio(QStringView texto, const QString& mascara, const char16_t (&letras)[3])
{
    // Blanks and zeros are always accepted. Another character fails only where the mask has one of
    // the given letters, so "  .  .    " is empty under "DD/MM/YYYY". A character beyond the end
    // of the mask counts as data.
    for (qsizetype k = 0; k < texto.size(); ++k) {
        const char16_t c = texto.at(k).unicode();
        if (c == u' ' || c == u'0')
            continue;
        if (k >= mascara.size())
            return false;
        const char16_t letra = LetraMascara(mascara.at(k));
        if (letra == letras[0] || letra == letras[1] || letra == letras[2])
            return false;
    }
    return true;
}

}  // namespace

void TKxColFormat::SetTexto(QStringView texto)
{
    // Cleared on every read, so one bad field does not mark later lines invalid.
    m_invalido = false;
    switch (LetraTipo(Formato)) {
    case u'C':
        // The text is stored exactly as read, with no trimming or mapping.
        if (m_value.typeId() == QMetaType::QString) {
            // Reuses the text's storage: lines are read by the hundred thousand.
            QString* valor = static_cast<QString*>(m_value.data());
            valor->resize(texto.size());
            std::copy_n(texto.data(), texto.size(), valor->data());
            m_nulo = false;
        } else {
            SetValue(texto.toString());
        }
        break;
    case u'D': {
        const QString& mascara = MascaraData();
        const qsizetype n = qMin(mascara.size(), texto.size());
        int partes[3] = {0, 0, 0};  // day, month, year
        int digitos[3] = {0, 0, 0};
        bool ok = true;
        // Reads by mask position and skips the separator positions. More than 9 digits in one part
        // fails before the int could overflow.
        for (qsizetype k = 0; k < n; ++k) {
            const char16_t letra = LetraMascara(mascara.at(k));
            const int parte = letra == u'D' ? 0 : letra == u'M' ? 1 : letra == u'Y' ? 2 : -1;
            if (parte < 0)
                continue;
            const char16_t c = texto.at(k).unicode();
            if (c < u'0' || c > u'9' || digitos[parte] >= 9) {
                ok = false;
                break;
            }
            partes[parte] = partes[parte] * 10 + (c - u'0');
            ++digitos[parte];
        }
        // The day, the month and the year must each have at least one digit.
        ok = ok && digitos[0] && digitos[1] && digitos[2];
        int ano = partes[2];
        // A year below 1000 gets 2000 added, so a two-digit year yy becomes 20yy.
        if (ano < 1000)
            ano += 2000;
        // QDate rejects impossible days, such as day 31 in month 2. Such a field is then either
        // empty or refused.
        const QDate data = ok && ano <= 9999 ? QDate(ano, partes[1], partes[0]) : QDate();
        if (data.isValid())
            Guarda(data);
        else if (CampoVazio(texto, mascara, {u'D', u'M', u'Y'}))
            SetValue(QVariant());
        else
            Recusa(texto);
        break;
    }
    case u'H': {
        const QString& mascara = MascaraHora();
        const qsizetype n = qMin(mascara.size(), texto.size());
        // Parts missing from the mask stay 0, so a mask "HH:MM" reads seconds as 0.
        int partes[3] = {0, 0, 0};  // hours, minutes, seconds; a part the mask lacks counts as 0
        int digitos[3] = {0, 0, 0};
        bool ok = true;
        for (qsizetype k = 0; k < n; ++k) {
            const char16_t letra = LetraMascara(mascara.at(k));
            const int parte = letra == u'H' ? 0 : letra == u'M' ? 1 : letra == u'S' ? 2 : -1;
            if (parte < 0)
                continue;
            const char16_t c = texto.at(k).unicode();
            if (c < u'0' || c > u'9' || digitos[parte] >= 9) {
                ok = false;
                break;
            }
            partes[parte] = partes[parte] * 10 + (c - u'0');
            ++digitos[parte];
        }
        // Hours must be below 24, and minutes and seconds below 60; otherwise the field is empty
        // or refused.
        if (ok && partes[0] < 24 && partes[1] < 60 && partes[2] < 60)
            Guarda(QTime(partes[0], partes[1], partes[2]));
        else if (CampoVazio(texto, mascara, {u'H', u'M', u'S'}))
            SetValue(QVariant());
        else
            Recusa(texto);
        break;
    }
    case u'N': {
        // The last `Decimal` characters are the decimals. What the engine
        // writes is taken (blanks on the left when it pads without zeros, a
        // minus sign, its decimal separator); blanks on the right only for a
        // whole number, where they cannot move the decimals.
        const int casas = qMax(0, Decimal);
        qsizetype inicio = 0;
        qsizetype fim = texto.size();
        while (inicio < fim && texto.at(inicio) == u' ')
            ++inicio;
        if (casas == 0)
            while (fim > inicio && texto.at(fim - 1) == u' ')
                --fim;
        // A blank field reads as zero, with the column's number of decimals.
        if (inicio == fim) {
            if (casas > 0)
                Guarda(TKxDecimal(0, casas));
            else
                Guarda(qint64(0));
            break;
        }
        // The sign is accepted only as the first character after the leading blanks.
        const bool negativo = texto.at(inicio) == u'-';
        if (negativo)
            ++inicio;
        char16_t separador = 0;
        if (m_engine && !m_engine->SeparadorDecimal.isEmpty()) {
            const char16_t s = m_engine->SeparadorDecimal.at(0).unicode();
            separador = s == u'P' || s == u'p' ? u'.' : s == u'V' || s == u'v' ? u',' : 0;
        }
        // The fraction starts `casas` characters before the end. For "  -0012345" with 2 places,
        // the integer digits are "00123" and the fraction "45", giving units 12345 at scale 2,
        // which is -123,45.
        const qsizetype corte = qMax<qsizetype>(inicio, fim - casas);
        // The separator is accepted only in the place just before the fraction; anywhere else it
        // makes the field refused.
        const qsizetype posSeparador = separador && casas > 0 ? corte - 1 : -1;
        quint64 unidades = 0;
        int significativos = 0;
        int nFracao = 0;
        bool algum = false;
        bool ok = true;
        for (qsizetype k = inicio; k < fim; ++k) {
            const char16_t c = texto.at(k).unicode();
            if (k == posSeparador && c == separador)
                continue;
            if (c < u'0' || c > u'9') {
                ok = false;
                break;
            }
            algum = true;
            if (k >= corte)
                ++nFracao;
            // Leading zeros add nothing to the units and do not count as significant, though zeros
            // after the cut still count as fraction places.
            if (unidades == 0 && c == u'0')
                continue;
            ++significativos;
            // Digits past the 18th are counted but not added, and they send the value to the
            // double path below.
            if (significativos <= 18)
                unidades = unidades * 10 + (c - u'0');
        }
        if (!ok || !algum) {
            Recusa(texto);
            break;
        }
        if (significativos > 18) {
            // Beyond what the integer holds: through a double, as before.
            std::string inteiro, fracao;
            for (qsizetype k = inicio; k < fim; ++k)
                if (k != posSeparador || texto.at(k).unicode() != separador)
                    (k >= corte ? fracao : inteiro).push_back(char(texto.at(k).unicode()));
            const double d = QString::fromStdString((inteiro.empty() ? std::string("0") : inteiro) + "." + fracao)
                                 .toDouble();
            SetValue(negativo ? -d : d);
        } else if (nFracao == 0) {
            Guarda(negativo ? -qint64(unidades) : qint64(unidades));
        } else {
            Guarda(TKxDecimal(negativo ? -qint64(unidades) : qint64(unidades), nFracao));
        }
        break;
    }
    default:
        // Other type letters leave the value as it was.
        break;
    }
}
