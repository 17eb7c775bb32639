/*
 * Converts between UTF-16 text and Windows-1252 bytes. Encoding goes through KxCp1252Append, which
 * grows the output once and fills it in place: in 16-character SSE2 blocks while the text stays
 * ASCII, then one character at a time through KxCp1252Byte. KxCp1252Encode wraps it and throws on
 * the first character that has no byte. Decoding works the same way: SSE2 blocks of ASCII bytes,
 * then a per-byte lookup in kHigh for 0x80-0x9F.
 */
#include "kxcp1252.h"

#include "kxexception.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace KxCp1252Impl {

// Characters of the bytes 0x80-0x9F; the undefined ones keep their own number.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A linear search of the 32 entries. The index found is the byte's offset from 0x80, so 0x20AC at
// index 0 gives 0x80.
int HighByte(char16_t c)
{
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace KxCp1252Impl

int KxCp1252Byte(char16_t c)
{
    // Below 0x80 and 0xA0-0xFF map to themselves. Everything else goes to the table, so U+0081
    // finds 0x81 but U+0080 gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    return KxCp1252Impl::HighByte(c);
}

qsizetype KxCp1252Append(QStringView text, QByteArray& out)
{
    const qsizetype start = out.size();
    const qsizetype n = text.size();
    out.resize(start + n);
    char* dst = out.data() + start;
    const char16_t* src = text.utf16();
    qsizetype i = 0;
    // Exchange lines are nearly always plain ASCII: narrow them a block at a time.
#ifdef __SSE2__
    const __m128i alto = _mm_set1_epi16(short(0xFF80));
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
        // OR the two halves and keep only bits 0x80 and up: the mask is 0xFFFF only when all 16
        // characters are below 0x80, so the saturating pack keeps them exact. A block holding any
        // other character breaks out with i at its start, and the loop below redoes it.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), alto), _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80) {
            dst[i] = char(c);
            continue;
        }
        const int b = KxCp1252Byte(c);
        if (b < 0) {
            // Keeps the bytes before the bad character: for "ab" followed by U+4E2D, out grows by
            // two bytes and 2 is returned.
            out.resize(start + i);
            return i;
        }
        dst[i] = char(b);
    }
    return -1;
}

QByteArray KxCp1252Encode(QStringView text)
{
    QByteArray out;
    const qsizetype bad = KxCp1252Append(text, out);
    if (bad >= 0) {
        const char16_t c = text.at(bad).unicode();
        // The code point is written in uppercase hex padded to four digits, so U+E9 gives "00E9".
        throw EKxError(QStringLiteral("-O caractere \"%1\" (U+%2) não existe na página de código Windows-1252.")
                           .arg(QString(QChar(c)),
                                QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    }
    return out;
}

void KxCp1252DecodeInto(const char* data, qsizetype size, QString& out)
{
    out.resize(size);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // Any byte with its top bit set ends the fast path, and the loop below takes over from
        // that block.
        if (_mm_movemask_epi8(a) != 0)
            break;
        // Zero-extends the low and high eight bytes into sixteen char16_t.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(a, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(a, _mm_setzero_si128()));
    }
#endif
    for (; i < size; ++i) {
        const uchar b = uchar(data[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? KxCp1252Impl::kHigh[b - 0x80] : char16_t(b);
    }
}

QString KxCp1252Decode(const char* data, qsizetype size)
{
    QString out;
    KxCp1252DecodeInto(data, size, out);
    return out;
}
