/*
 * Builds a raw MIME mail message in memory. Compose writes the headers and then the body: a single
 * text part, a mixed multipart of text and attachments, or for HTML a mixed multipart led by an
 * alternative of a fixed plain text and the HTML. Every part is base64 in 76-character lines with
 * CR LF endings, and non-ASCII header text becomes UTF-8 encoded words. ParseAddressList turns a
 * typed list into bare addresses and throws a refusal on the first bad entry.
 */
#include "kxmimemessage.h"

#include "kxexception.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QUuid>

namespace kxmimemessage {

const QByteArray Crlf = QByteArrayLiteral("\r\n");

bool IsPlainAscii(const QString& text)
{
    // Only printable ASCII from space to tilde passes; a tab or any accented letter means the text
    // must be encoded.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// No header may hold a line break: CR and LF become blanks before encoding.
QString OneLine(const QString& text)
{
    QString result = text;
    // CR LF is replaced first so that it yields one blank, not two.
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

// Base64 in lines of 76 characters, as a MIME body.
QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray result;
    // This reserves room for the encoded text plus one CR LF per line: 100 bytes encode to 136
    // characters, which make lines of 76 and 60 with two CR LFs, for 140 in all.
    result.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        result += encoded.mid(at, 76) + Crlf;
    return result;
}

// Text parts travel with CR LF line ends whatever the caller used.
QByteArray CanonicalText(const QString& text)
{
    QString result = text;
    // Every ending is first made LF and then each LF becomes CR LF, so "a\r\nb\rc\n" gives
    // "a\r\nb\r\nc\r\n" with no doubled CR.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    result.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return result.toUtf8();
}

QByteArray QuotedParameter(const QString& text)
{
    QByteArray result = "\"";
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            result += '\\';
        // Only the low byte of each character is kept; both callers pass only text that
        // IsPlainAscii accepted.
        result += char(c.unicode());
    }
    return result + '"';
}

// RFC 2231 value: UTF-8 with every byte outside the safe set escaped.
QByteArray ExtendedParameter(const QString& text)
{
    // toPercentEncoding keeps letters, digits and -._~, the include list also escapes ' ( ) *, and
    // the UTF-8'' prefix names the charset with no language.
    return "UTF-8''" + text.toUtf8().toPercentEncoding(QByteArray(), QByteArrayLiteral("'()*"));
}

QByteArray Boundary()
{
    // The prefix is followed by two random 64-bit numbers in hex; '_' is not a base64 character,
    // so no base64 part body can contain the boundary.
    return "=_Kova_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
        + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

QByteArray MailboxHeader(const QString& name, const QString& address)
{
    const QString cleanName = OneLine(name).trimmed();
    if (cleanName.isEmpty())
        return '<' + address.toUtf8() + '>';
    QByteArray encodedName;
    // A plain name still needs quotes when it holds the specials of an address.
    if (IsPlainAscii(cleanName) && !cleanName.contains(QRegularExpression(QStringLiteral("[()<>\\[\\]:;@\\\\,.\"]"))))
        encodedName = cleanName.toLatin1();
    else if (IsPlainAscii(cleanName))
        encodedName = QuotedParameter(cleanName);
    else
        encodedName = TKxMimeMessage::EncodeHeaderText(cleanName);
    // The name and the address are folded onto two lines, and the address line starts with a blank
    // to mark it as a continuation.
    return encodedName + "\r\n <" + address.toUtf8() + '>';
}

QByteArray AddressListHeader(const QStringList& addresses)
{
    QByteArray result;
    for (const QString& address : addresses) {
        if (!result.isEmpty())
            result += ",\r\n ";
        result += '<' + address.toUtf8() + '>';
    }
    return result;
}

QByteArray TextPart(const QByteArray& subtype, const QString& text)
{
    return "Content-Type: text/" + subtype + "; charset=UTF-8" + Crlf
        + "Content-Transfer-Encoding: base64" + Crlf + Crlf
        + Base64Lines(CanonicalText(text));
}

QByteArray AnexoPart(const TKxMimeMessage::TAnexo& anexo)
{
    // The database is built once and shared; the type comes from the file name's extension only,
    // and the data is not inspected.
    static const QMimeDatabase mimeDatabase;
    QString mimeType = mimeDatabase.mimeTypeForFile(anexo.FileName, QMimeDatabase::MatchExtension).name();
    if (mimeType.isEmpty())
        mimeType = QStringLiteral("application/octet-stream");
    const QString name = OneLine(anexo.FileName);
    QByteArray nameParameter;
    QByteArray fileNameParameters;
    if (IsPlainAscii(name)) {
        nameParameter = QuotedParameter(name);
        fileNameParameters = "filename=" + QuotedParameter(name);
    } else {
        // The encoded word for older readers, RFC 2231 for the rest.
        nameParameter = '"' + TKxMimeMessage::EncodeHeaderText(name).replace("\r\n ", " ") + '"';
        fileNameParameters = "filename=" + nameParameter + ";\r\n\tfilename*=" + ExtendedParameter(name);
    }
    return "Content-Type: " + mimeType.toLatin1() + ";\r\n\tname=" + nameParameter + Crlf
        + "Content-Transfer-Encoding: base64" + Crlf
        + "Content-Disposition: attachment;\r\n\t" + fileNameParameters + Crlf + Crlf
        + Base64Lines(anexo.Data);
}

QByteArray Multipart(const QByteArray& subtype, const QList<QByteArray>& parts)
{
    const QByteArray boundary = Boundary();
    // The boundary is quoted in the header; each part opens with -- and the boundary, and the
    // whole body closes with --boundary--.
    QByteArray result = "Content-Type: multipart/" + subtype + ";\r\n\tboundary=\"" + boundary + '"' + Crlf + Crlf;
    for (const QByteArray& part : parts)
        result += "--" + boundary + Crlf + part + Crlf;
    result += "--" + boundary + "--" + Crlf;
    return result;
}

QString DomainOf(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QString domain = at >= 0 ? address.mid(at + 1) : QString();
    // An address with no @, or with nothing after it, takes a fixed local domain for the
    // Message-ID.
    return domain.isEmpty() ? QStringLiteral("kova.local") : domain;
}

}  // namespace kxmimemessage

void TKxMimeMessage::AddAnexoFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened throws and leaves the attachment list unchanged; the attachment
    // keeps only the file name, not the path.
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("Não foi possível ler o anexo %1: %2").arg(path, file.errorString()));
    Anexos.append({QFileInfo(path).fileName(), file.readAll()});
}

QStringList TKxMimeMessage::Recipients() const
{
    // Bcc addresses are only envelope recipients; Compose writes no Bcc header.
    return To + Cc + Bcc;
}

QByteArray TKxMimeMessage::Compose() const
{
    QByteArray headers;
    // The date is taken when Compose runs, so each call gives a new Date, Message-ID and
    // boundaries.
    headers += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + kxmimemessage::Crlf;
    headers += "From: " + kxmimemessage::MailboxHeader(FromName, FromAddress) + kxmimemessage::Crlf;
    if (!ReplyTo.isEmpty())
        headers += "Reply-To: <" + ReplyTo.toUtf8() + '>' + kxmimemessage::Crlf;
    if (!To.isEmpty())
        headers += "To: " + kxmimemessage::AddressListHeader(To) + kxmimemessage::Crlf;
    if (!Cc.isEmpty())
        headers += "Cc: " + kxmimemessage::AddressListHeader(Cc) + kxmimemessage::Crlf;
    headers += "Subject: " + EncodeHeaderText(Subject) + kxmimemessage::Crlf;
    headers += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@'
        + kxmimemessage::DomainOf(FromAddress).toUtf8() + '>' + kxmimemessage::Crlf;
    // The read-receipt and priority headers are written only for HTML mail; a plain message
    // ignores ReadReceipt.
    if (Html && ReadReceipt) {
        headers += "X-Priority: 1" + kxmimemessage::Crlf;
        headers += "Importance: High" + kxmimemessage::Crlf;
        headers += "Disposition-Notification-To: <" + FromAddress.toUtf8() + '>' + kxmimemessage::Crlf;
    }
    headers += "MIME-Version: 1.0" + kxmimemessage::Crlf;

    QByteArray body;
    if (Html) {
        const QByteArray alternative = kxmimemessage::Multipart("alternative", {
            kxmimemessage::TextPart("plain", QStringLiteral("This message contains HTML and images.")),
            kxmimemessage::TextPart("html", Body)});
        QList<QByteArray> parts{alternative};
        for (const TAnexo& anexo : Anexos)
            parts.append(kxmimemessage::AnexoPart(anexo));
        body = kxmimemessage::Multipart("mixed", parts);
    } else if (Anexos.isEmpty()) {
        body = kxmimemessage::TextPart("plain", Body);
    } else {
        QList<QByteArray> parts{kxmimemessage::TextPart("plain", Body)};
        for (const TAnexo& anexo : Anexos)
            parts.append(kxmimemessage::AnexoPart(anexo));
        body = kxmimemessage::Multipart("mixed", parts);
    }
    return headers + body;
}

QStringList TKxMimeMessage::ParseAddressList(const QString& text)
{
    QStringList result;
    QString normalized = text;
    // Commas and semicolons both separate entries; empty entries, such as one left by a trailing
    // ";", are skipped.
    normalized.replace(QLatin1Char(','), QLatin1Char(';'));
    for (const QString& entry : normalized.split(QLatin1Char(';'))) {
        QString address = entry.trimmed();
        if (address.isEmpty())
            continue;
        const qsizetype open = address.lastIndexOf(QLatin1Char('<'));
        if (open >= 0) {
            const qsizetype close = address.indexOf(QLatin1Char('>'), open);
            if (close < 0)
                throw EKxError(QStringLiteral("-Endereço de e-mail inválido: %1").arg(entry.trimmed()));
            address = address.mid(open + 1, close - open - 1).trimmed();
        }
        if (!IsValidAddress(address))
            throw EKxError(QStringLiteral("-Endereço de e-mail inválido: %1").arg(entry.trimmed()));
        result.append(address);
    }
    return result;
}

bool TKxMimeMessage::IsValidAddress(const QString& address)
{
    if (address.isEmpty() || address.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return false;
        if (QStringLiteral("<>()[]\\,;:\"").contains(c))
            return false;
    }
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // The last @ must have text on both sides: "a@b" passes while "@b" and "a@" fail, and earlier
    // @ signs are allowed.
    return at > 0 && at < address.size() - 1;
}

QByteArray TKxMimeMessage::EncodeHeaderText(const QString& text)
{
    const QString line = kxmimemessage::OneLine(text);
    if (kxmimemessage::IsPlainAscii(line))
        return line.toLatin1();
    // Cut on whole characters so that no encoded word splits a UTF-8 sequence;
    // 39 bytes of UTF-8 make a word of 64, so that a line with the header's
    // name stays within 78.
    QByteArray result;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!result.isEmpty())
            result += "\r\n ";
        result += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype at = 0; at < line.size(); ++at) {
        QString character(line.at(at));
        // A surrogate pair is kept together, so a character of four UTF-8 bytes is never split
        // across two words.
        if (line.at(at).isHighSurrogate() && at + 1 < line.size())
            character += line.at(++at);
        const QByteArray bytes = character.toUtf8();
        // A word is closed before it would pass 39 bytes: 38 bytes plus a two-byte "ç" would make
        // 40, so the "ç" starts the next word.
        if (chunk.size() + bytes.size() > 39)
            flush();
        chunk += bytes;
    }
    flush();
    return result;
}
