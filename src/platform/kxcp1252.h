#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Windows-1252, the one-byte code page of the bank, fiscal and EDI exchange
// files. Qt has no codec for it without ICU, so it is spelled out here: Latin-1
// plus the characters of 0x80-0x9F. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the control characters of
// the same number and write back as the same byte, so any file reads back
// byte for byte.

// Appends the bytes of `text` to `out`. Stops at the first character the code
// page cannot hold and returns its index in `text` (nothing of it is appended);
// -1 when the whole text was written.
qsizetype KxCp1252Append(QStringView text, QByteArray& out);

// The bytes of `text`; throws EKxError naming the first character the code page
// cannot hold (we refuse rather than write "?" into an exchange file).
QByteArray KxCp1252Encode(QStringView text);

// Every byte is one character.
QString KxCp1252Decode(const char* data, qsizetype size);
inline QString KxCp1252Decode(const QByteArray& bytes) { return KxCp1252Decode(bytes.constData(), bytes.size()); }
// Decodes into `out`, reusing its storage.
void KxCp1252DecodeInto(const char* data, qsizetype size, QString& out);

// The byte of one character, or -1 when the code page does not hold it.
int KxCp1252Byte(char16_t c);
