/*
 * Reads and writes a data set as an XML data packet: a DATAPACKET root whose METADATA/FIELDS part
 * declares the fields and whose ROWDATA part holds one ROW per record, with field values as
 * attributes. Loading first parses the whole packet into field declarations and value rows. Only
 * then does it close the data set, replace its field definitions, create it and append each row,
 * merging the change log at the end. Saving first measures unsized string fields, then writes one
 * FIELD per field and one ROW per record, walking from First to Eof and going back to the record
 * it started on. Values use fixed, locale-free forms: yyyyMMdd dates, hh:mm:sszzz times, base64
 * blobs and plain decimal numbers.
 */
#include "kxdatapacket.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxvalues.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// One declared field of a packet: the definition the data set receives, the trimmed and
// lower-cased fieldtype kept for error messages, and the required flag, which PacketLoad applies
// only after the rows are in.
struct TPacketField {
    TKxFieldDef Def;
    QString Type;      // fieldtype as written
    bool Required = false;
};

// Names are compared without case, so WIDTH and width both match. A missing attribute gives an
// empty string, which toInt turns into 0.
QString PacketAttr(const QXmlStreamAttributes& attrs, const QString& name)
{
    for (const QXmlStreamAttribute& a : attrs) {
        if (a.name().compare(name, Qt::CaseInsensitive) == 0)
            return a.value().toString();
    }
    return QString();
}

// Every structural error of a packet goes through this one exception, with the reason appended to
// a common prefix.
[[noreturn]] void PacketFail(const QString& what)
{
    throw EKxError(QStringLiteral("Pacote de dados inválido: %1").arg(what));
}

// Unknown fieldtypes throw. For fixed types, Size holds the decimals and Precision holds the
// width: fieldtype="fixed" WIDTH="15" DECIMALS="2" gives ftBCD with Precision 15 and Size 2.
TPacketField PacketFieldOf(const QXmlStreamAttributes& attrs)
{
    TPacketField f;
    f.Def.Name = PacketAttr(attrs, QStringLiteral("attrname"));
    if (f.Def.Name.isEmpty())
        PacketFail(QStringLiteral("campo sem nome."));
    f.Type = PacketAttr(attrs, QStringLiteral("fieldtype")).trimmed().toLower();
    const QString subType = PacketAttr(attrs, QStringLiteral("SUBTYPE")).trimmed().toLower();
    const int width = PacketAttr(attrs, QStringLiteral("WIDTH")).toInt();
    const int decimals = PacketAttr(attrs, QStringLiteral("DECIMALS")).toInt();
    // Only the literal true, in any case, marks a field required; a missing or other value leaves
    // it optional.
    f.Required = PacketAttr(attrs, QStringLiteral("required")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;

    TKxFieldDef& def = f.Def;
    if (f.Type == QLatin1String("string") || f.Type == QLatin1String("string.uni")) {
        def.DataType = ftString;
        def.Size = width;
    } else if (f.Type == QLatin1String("i1") || f.Type == QLatin1String("i2") || f.Type == QLatin1String("ui1")) {
        def.DataType = ftSmallint;
    } else if (f.Type == QLatin1String("i4") || f.Type == QLatin1String("ui2")) {
        def.DataType = ftInteger;
    } else if (f.Type == QLatin1String("i8") || f.Type == QLatin1String("ui4")) {
        def.DataType = ftLargeint;
    } else if (f.Type == QLatin1String("r8")) {
        // r8 with SUBTYPE money becomes currency with Size 4; any other r8, including one with no
        // subtype, is a plain float.
        def.DataType = subType == QLatin1String("money") ? ftCurrency : ftFloat;
        if (def.DataType == ftCurrency)
            def.Size = 4;
    } else if (f.Type == QLatin1String("fixed") || f.Type == QLatin1String("fixedfmt")) {
        def.DataType = f.Type == QLatin1String("fixed") ? ftBCD : ftFMTBcd;
        def.Size = decimals;
        def.Precision = width;
    } else if (f.Type == QLatin1String("date")) {
        def.DataType = ftDate;
    } else if (f.Type == QLatin1String("time")) {
        def.DataType = ftTime;
    } else if (f.Type == QLatin1String("datetime") || f.Type == QLatin1String("sqldatetime")) {
        def.DataType = ftTimeStamp;
    } else if (f.Type == QLatin1String("boolean")) {
        def.DataType = ftBoolean;
    } else if (f.Type == QLatin1String("bin.hex")) {
        // bin.hex becomes a memo for the three text subtypes and a binary blob for anything else,
        // including no subtype at all.
        const bool text = subType == QLatin1String("text") || subType == QLatin1String("widetext")
                          || subType == QLatin1String("formatted");
        def.DataType = text ? ftMemo : ftBlob;
    } else {
        throw EKxError(QStringLiteral("Tipo de campo \"%1\" do campo %2 não é suportado no pacote de dados.")
                           .arg(f.Type, def.Name));
    }
    return f;
}

// hh:nn:ss followed by up to three digits of milliseconds.
bool PacketParseTime(const QString& text, QTime* time)
{
    // The fraction digits follow the seconds with no separator and are read as leading digits:
    // "14:05:0907" pads "07" to "070", giving 70 ms. isValid rejects out-of-range parts such as an
    // hour of 25.
    static const QRegularExpression re(QStringLiteral("^(\\d{2}):(\\d{2}):(\\d{2})(\\d{0,3})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    int ms = 0;
    if (!m.captured(4).isEmpty())
        ms = m.captured(4).leftJustified(3, QLatin1Char('0')).toInt();
    *time = QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
    return time->isValid();
}

// A machine-form number ("-12.50") kept exact.
bool PacketParseDecimal(const QString& text, TKxDecimal* out)
{
    // Builds the decimal from the integer and fraction digits joined together, plus the count of
    // fraction digits. For example, "-12.50" gives digits "1250", units -1250 and 2 fraction
    // digits.
    static const QRegularExpression re(QStringLiteral("^([-+]?)(\\d+)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    QString digits = m.captured(2) + m.captured(3);
    // Leading zeros are stripped so they do not count against the 18-digit limit: "0000.5" becomes
    // "5".
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // More than 18 significant digits may not fit a qint64, so this returns false and PacketValue
    // falls back to reading the text as a double.
    if (digits.size() > 18)
        return false;
    qint64 units = digits.toLongLong();
    if (m.captured(1) == QLatin1String("-"))
        units = -units;
    *out = TKxDecimal(units, m.captured(3).size());
    return true;
}

// Strings and memos are returned exactly as written; every other type is trimmed first. A value
// that does not parse throws with the text, the field name and the written type.
QVariant PacketValue(const TPacketField& f, const QString& text)
{
    bool ok = true;
    QVariant value;
    switch (f.Def.DataType) {
    case ftString:
    case ftMemo:
        return text;
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        value = text.trimmed().toLongLong(&ok);
        break;
    case ftFloat:
        value = text.trimmed().toDouble(&ok);
        break;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        TKxDecimal dec;
        if (PacketParseDecimal(text.trimmed(), &dec)) {
            value = QVariant::fromValue(dec);
        } else {
            // Also reached for numbers longer than 18 digits. FromDouble is given the field's
            // Size, which holds the declared decimals.
            const double d = text.trimmed().toDouble(&ok);  // exponent form
            if (ok)
                value = QVariant::fromValue(TKxDecimal::FromDouble(d, f.Def.Size));
        }
        break;
    }
    case ftDate: {
        const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyyMMdd"));
        ok = date.isValid();
        value = date;
        break;
    }
    case ftTime: {
        QTime time;
        ok = PacketParseTime(text.trimmed(), &time);
        value = time;
        break;
    }
    // Eight date digits alone give midnight. If a ninth character T follows, it is skipped;
    // otherwise the time starts right after the date. Ticks are milliseconds times 10, so 14:05:09
    // is 50709000 ms, or 507090000 ticks.
    case ftTimeStamp: {
        const QString t = text.trimmed();
        const QDate date = QDate::fromString(t.left(8), QStringLiteral("yyyyMMdd"));
        QTime time(0, 0);
        ok = date.isValid();
        if (ok && t.size() > 8) {
            const int from = t.at(8) == QLatin1Char('T') ? 9 : 8;
            ok = PacketParseTime(t.mid(from), &time);
        }
        value = QVariant::fromValue(TKxTimeStamp(date, qint64(time.msecsSinceStartOfDay()) * 10));
        break;
    }
    case ftBoolean: {
        const QString t = text.trimmed();
        // Only TRUE/FALSE in any case, or 1/0, are accepted; anything else, including an empty
        // value, fails.
        if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            value = true;
        else if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            value = false;
        else
            ok = false;
        break;
    }
    case ftBlob:
        value = QByteArray::fromBase64(text.toLatin1());
        break;
    default:
        ok = false;
        break;
    }
    if (!ok) {
        throw EKxError(QStringLiteral("Valor \"%1\" inválido para o campo %2 (%3) do pacote de dados.")
                           .arg(text, f.Def.Name, f.Type));
    }
    return value;
}

// Because the data set is touched only after parsing, a malformed packet throws while the data set
// still holds its old contents. The depth counter serves only to require that the root is
// DATAPACKET. A FIELD outside FIELDS, or a ROW outside ROWDATA, is ignored.
void PacketLoad(TKxClientDataSet* dataSet, QXmlStreamReader& xml)
{
    QVector<TPacketField> fields;
    QHash<QString, int> byName;      // attribute name, upper case
    QVector<QVector<QVariant>> rows;
    QVector<QVariant> original;      // the row before a logged change

    bool inPacket = false, inFields = false, inRowData = false;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            const auto name = xml.name();
            if (name == QLatin1String("FIELDS"))
                inFields = false;
            else if (name == QLatin1String("ROWDATA"))
                inRowData = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const auto name = xml.name();
        if (depth == 1) {
            if (name != QLatin1String("DATAPACKET"))
                PacketFail(QStringLiteral("o elemento raiz não é DATAPACKET."));
            inPacket = true;
        } else if (name == QLatin1String("FIELDS")) {
            if (inFields)
                PacketFail(QStringLiteral("campos aninhados não são suportados."));
            inFields = true;
        } else if (name == QLatin1String("FIELD") && inFields) {
            TPacketField f = PacketFieldOf(xml.attributes());
            const QString key = f.Def.Name.toUpper();
            // Names are compared in upper case, so A and a count as the same field and the second
            // one fails the load.
            if (byName.contains(key))
                PacketFail(QStringLiteral("campo %1 repetido.").arg(f.Def.Name));
            byName.insert(key, fields.size());
            fields.append(f);
        } else if (name == QLatin1String("ROWDATA")) {
            inRowData = true;
        } else if (name == QLatin1String("ROW") && inRowData) {
            const QXmlStreamAttributes attrs = xml.attributes();
            // RowState: 1 original of a changed row, 2 deleted, 4 inserted, 8 the change itself.
            const int state = PacketAttr(attrs, QStringLiteral("RowState")).toInt();
            QVector<QVariant> row(fields.size());
            // A change row (state 8) starts from the last stored original, so any field it leaves
            // out keeps the original's value. For example, an original with A=1, B=2 and a change
            // row carrying only B=3 gives A=1, B=3. If the sizes differ, the row starts empty.
            if ((state & 8) && original.size() == fields.size())
                row = original;
            for (const QXmlStreamAttribute& a : attrs) {
                const QString attrName = a.name().toString();
                if (attrName.compare(QLatin1String("RowState"), Qt::CaseInsensitive) == 0)
                    continue;
                // Row attributes are matched to declared fields without case. An attribute for a
                // field that was never declared fails the load.
                const int at = byName.value(attrName.toUpper(), -1);
                if (at < 0)
                    PacketFail(QStringLiteral("a linha traz o campo %1, que não foi declarado.").arg(attrName));
                row[at] = PacketValue(fields[at], a.value().toString());
            }
            // Deleted rows are dropped. An original row is held for the next change row instead of
            // being appended. Inserted, changed and plain (state 0) rows are appended.
            if (state & 2)
                continue;
            if (state & 1) {
                original = row;
                continue;
            }
            rows.append(row);
        }
    }
    // Reader errors, such as malformed XML, end the loop through atEnd and are reported here with
    // the line and column where they occurred.
    if (xml.hasError()) {
        PacketFail(QStringLiteral("%1 (linha %2, coluna %3).")
                       .arg(xml.errorString())
                       .arg(xml.lineNumber())
                       .arg(xml.columnNumber()));
    }
    if (!inPacket)
        PacketFail(QStringLiteral("DATAPACKET não encontrado."));
    // A packet with a DATAPACKET root but no fields is refused.
    if (fields.isEmpty())
        PacketFail(QStringLiteral("nenhum campo declarado."));

    // A width narrower than the packet's own values (earlier packets declared
    // width 1 for a field without a size) grows to fit them: the rows are what
    // they are, as with required below.
    for (int i = 0; i < fields.size(); ++i) {
        TKxFieldDef& def = fields[i].Def;
        if (def.DataType != ftString || def.Size <= 0)
            continue;
        // Values that are absent are not measured. Example: declared width 1 and values "AB" and
        // "ABCDE" give Size 5.
        for (const QVector<QVariant>& row : std::as_const(rows)) {
            if (row[i].isValid())
                def.Size = qMax(def.Size, int(row[i].toString().size()));
        }
    }

    // From here the data set is rebuilt: closed, given the new definitions, created empty and
    // filled row by row, with controls disabled during the appends.
    dataSet->Close();
    QVector<TKxFieldDef>& defs = dataSet->FieldDefs();
    defs.clear();
    for (const TPacketField& f : std::as_const(fields))
        defs.append(f.Def);
    dataSet->CreateDataSet();
    dataSet->DisableControls();
    try {
        for (const QVector<QVariant>& row : std::as_const(rows)) {
            dataSet->Append();
            for (int i = 0; i < row.size(); ++i) {
                // A field with no attribute in the row is not set on the appended record.
                if (row[i].isValid())
                    dataSet->Fields(i)->SetValue(row[i]);
            }
            dataSet->Post();
        }
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    // Merging turns the appended rows into the data set's starting content rather than leaving
    // them as logged appends.
    dataSet->MergeChangeLog();
    // Required only after loading: the packet's rows are what they are.
    for (int i = 0; i < fields.size(); ++i)
        dataSet->Fields(i)->Required = fields[i].Required;
    dataSet->First();
    dataSet->EnableControls();
}

// Produces the same forms PacketValue reads back. Floats use the shortest text that round-trips,
// and zzz always writes three millisecond digits.
QString PacketText(const TKxField* field)
{
    const QVariant v = field->Value();
    switch (field->DataType()) {
    case ftBoolean:
        return field->AsBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case ftFloat:
        return QString::number(field->AsFloat(), 'g', QLocale::FloatingPointShortest);
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return field->AsBCD().ToString();
    case ftDate:
        return field->AsDate().toString(QStringLiteral("yyyyMMdd"));
    case ftTime:
        return field->AsTime().toString(QStringLiteral("hh:mm:sszzz"));
    case ftTimeStamp: {
        const TKxTimeStamp ts = field->AsTimeStamp();
        // Ticks go back to milliseconds by dividing by 10: 507090000 ticks become 14:05:09.000.
        const QTime time = QTime(0, 0).addMSecs(int(ts.Ticks() / 10));
        return ts.Date().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T')
               + time.toString(QStringLiteral("hh:mm:sszzz"));
    }
    case ftBlob:
        return QString::fromLatin1(field->AsBytes().toBase64());
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return QString::number(field->AsLargeInt());
    default:
        return field->AsString();
    }
}

// The width a string field declares for a field without a size of its own:
// enough for every value written, and room for ordinary text typed after the
// packet is read back.
constexpr int kPacketStringWidth = 255;

// longest is nonzero only for unsized string fields. Such a field declares the larger of 255 and
// its longest value, so a longest of 300 gives WIDTH 300 and a longest of 20 gives 255. A sized
// string field declares its own Size.
void PacketWriteField(QXmlStreamWriter& xml, const TKxField* field, int longest)
{
    xml.writeEmptyElement(QStringLiteral("FIELD"));
    xml.writeAttribute(QStringLiteral("attrname"), field->FieldName());
    QString type, subType;
    // A decimals of -1 and a width of 0 mean the attribute is left out, so BCD fields write
    // DECIMALS even when it is 0.
    int width = 0, decimals = -1;
    switch (field->DataType()) {
    case ftString:
        type = QStringLiteral("string");
        width = qMax(field->Size() > 0 ? field->Size() : kPacketStringWidth, longest);
        break;
    case ftSmallint: type = QStringLiteral("i2"); break;
    case ftInteger: type = QStringLiteral("i4"); break;
    case ftLargeint: type = QStringLiteral("i8"); break;
    case ftBoolean: type = QStringLiteral("boolean"); break;
    case ftFloat: type = QStringLiteral("r8"); break;
    case ftCurrency:
        type = QStringLiteral("r8");
        subType = QStringLiteral("Money");
        break;
    case ftBCD:
    case ftFMTBcd:
        type = field->DataType() == ftBCD ? QStringLiteral("fixed") : QStringLiteral("fixedFMT");
        decimals = field->Size();
        // Without a precision, BCD fields declare 18 digits, the most PacketParseDecimal reads
        // exactly.
        width = field->Precision() > 0 ? field->Precision() : 18;
        break;
    case ftDate: type = QStringLiteral("date"); break;
    case ftTime: type = QStringLiteral("time"); break;
    case ftTimeStamp: type = QStringLiteral("dateTime"); break;
    case ftMemo:
        type = QStringLiteral("bin.hex");
        subType = QStringLiteral("Text");
        break;
    case ftBlob:
        type = QStringLiteral("bin.hex");
        subType = QStringLiteral("Binary");
        break;
    default:
        throw EKxError(QStringLiteral("O campo %1 (%2) não pode ser gravado no pacote de dados.")
                           .arg(field->FieldName(), QString::fromLatin1(FieldTypeName(field->DataType()))));
    }
    // The attribute order does not matter when reading back, since PacketFieldOf looks each
    // attribute up by name without case.
    xml.writeAttribute(QStringLiteral("fieldtype"), type);
    if (decimals >= 0)
        xml.writeAttribute(QStringLiteral("DECIMALS"), QString::number(decimals));
    if (width > 0)
        xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(width));
    if (!subType.isEmpty())
        xml.writeAttribute(QStringLiteral("SUBTYPE"), subType);
    if (field->Required)
        xml.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
}

// The longest value of each string field without a size, among the rows
// written: the width the field declares must fit every one of them, or the
// packet would not read back.
QVector<int> PacketLongestStrings(TKxClientDataSet* dataSet)
{
    // Unmeasured fields stay at 0, as does every field when the data set is closed or empty;
    // PacketWriteField then falls back to the field's own width.
    QVector<int> longest(dataSet->FieldCount(), 0);
    QVector<int> strings;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        if (dataSet->Fields(i)->DataType() == ftString && dataSet->Fields(i)->Size() <= 0)
            strings.append(i);
    }
    if (strings.isEmpty() || !dataSet->Active() || dataSet->IsEmpty())
        return longest;
    // Called before the walk from First to Eof; the bookmark taken next brings the cursor back to
    // the current record afterwards.
    dataSet->CheckBrowseMode();
    const TKxBookmark here = dataSet->GetBookmark();
    dataSet->DisableControls();
    try {
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            for (const int i : std::as_const(strings)) {
                const TKxField* field = dataSet->Fields(i);
                if (!field->IsNull())
                    longest[i] = qMax(longest[i], int(field->AsString().size()));
            }
        }
        dataSet->GotoBookmark(here);
    } catch (...) {
        // Controls are re-enabled before rethrowing so a failed walk does not leave them disabled.
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
    return longest;
}

} // namespace

void TKxDataPacket::LoadFromText(TKxClientDataSet* dataSet, const QString& text)
{
    QXmlStreamReader xml(text);
    PacketLoad(dataSet, xml);
}

void TKxDataPacket::LoadFromFile(TKxClientDataSet* dataSet, const QString& fileName)
{
    // A file that cannot be opened throws with the system's reason.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(fileName, file.errorString()));
    // Bytes, so that the file's own encoding declaration holds.
    QXmlStreamReader xml(file.readAll());
    PacketLoad(dataSet, xml);
}

// The field declarations are written even when the data set is closed or empty; ROWDATA is then
// empty. Null fields are left out of their ROW, which the loader leaves unset. No RowState is
// written, so every row loads as a plain row.
QString TKxDataPacket::SaveToText(TKxClientDataSet* dataSet)
{
    const QVector<int> longest = PacketLongestStrings(dataSet);
    QString text;
    QXmlStreamWriter xml(&text);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        PacketWriteField(xml, dataSet->Fields(i), longest[i]);
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("PARAMS"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    // The same walk as PacketLongestStrings, ending back on the record that was current before the
    // save.
    if (dataSet->Active() && !dataSet->IsEmpty()) {
        dataSet->CheckBrowseMode();
        const TKxBookmark here = dataSet->GetBookmark();
        dataSet->DisableControls();
        try {
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                xml.writeEmptyElement(QStringLiteral("ROW"));
                for (int i = 0; i < dataSet->FieldCount(); ++i) {
                    const TKxField* field = dataSet->Fields(i);
                    if (!field->IsNull())
                        xml.writeAttribute(field->FieldName(), PacketText(field));
                }
            }
            dataSet->GotoBookmark(here);
        } catch (...) {
            dataSet->EnableControls();
            throw;
        }
        dataSet->EnableControls();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

// The text is encoded as UTF-8. QSaveFile replaces the target only when commit succeeds, so a
// failed write throws and leaves any earlier file in place.
void TKxDataPacket::SaveToFile(TKxClientDataSet* dataSet, const QString& fileName)
{
    const QByteArray bytes = SaveToText(dataSet).toUtf8();
    // Under a temporary name until complete: other programs read these files.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, file.errorString()));
}
