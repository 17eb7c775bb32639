/*
 * Turns a loaded layout and the rows of its data sets into merged pages of placed text items, and
 * formats field values for it. Execute prepares every data set through the loader, then Merge adds
 * one page at a time and walks the band tree from the layout down. MergeBand repeats bound bands
 * once per row, descends into child bands and lets an overlong wrapped field spill onto the next
 * page. EmitObject and ValueOf place each object's formatted value on the newest page. m_merged is
 * held only while Execute runs, and each band method first selects its band's data set on the
 * shared loader, so calls must not rely on a selection made elsewhere.
 */
#include "layoutdatamerge.h"

#include "datasetgrouploader.h"
#include "empresa.h"
#include "kxdateutils.h"
#include "kxexception.h"
#include "kxnumberutils.h"
#include "kxtextutils.h"
#include "kxvalues.h"
#include "mergedlayout.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "xmllayout.h"

namespace layoutdatamerge {

// A field's value as the layout formats read it: numbers with the decimal
// comma and no grouping (exact for NUMERIC columns), dates in the short form.
QString ValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.metaType() == QMetaType::fromType<TKxDecimal>()) {
        // As a number reads, without the column's trailing zeros: 2500,5 and not 2500,5000.
        QString text = value.value<TKxDecimal>().ToString();
        // Only a text with a decimal point loses trailing zeros: "100.000" becomes "100", while
        // "2500" keeps its zeros.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        return text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    if (value.metaType() == QMetaType::fromType<TKxTimeStamp>()) {
        const TKxTimeStamp stamp = value.value<TKxTimeStamp>();
        // A stamp with no time part prints as a bare date, the same rule the QDateTime case
        // applies to midnight.
        if (stamp.Ticks() == 0)
            return KxDateToStr(stamp.Date());
        return KxDateToStr(stamp.Date()) + QLatin1Char(' ') + stamp.ToDateTime().time().toString(QStringLiteral("hh:mm:ss"));
    }
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return KxFloatToStr(value.toDouble());
    case QMetaType::QDate:
        return KxDateToStr(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (moment.time() == QTime(0, 0))
            return KxDateToStr(moment.date());
        return KxDateToStr(moment.date()) + QLatin1Char(' ') + moment.time().toString(QStringLiteral("hh:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

TKxDecimal ReadNumber(const QString& text)
{
    // A blank text reads as a default number rather than a refusal, so an empty column formats
    // without error.
    if (text.trimmed().isEmpty())
        return TKxDecimal();
    TKxDecimal number;
    if (!TKxDecimal::TryParse(text, &number))
        throw EKxError(QStringLiteral("-Erro na conversão do valor ") + text + QStringLiteral(" para Numero."));
    return number;
}

QDate ReadDate(const QString& text)
{
    QDate date;
    // A text the parser accepts but that makes no real date is refused as well.
    if (!KxTryStrToDate(text.trimmed(), &date) || !date.isValid())
        throw EKxError(QStringLiteral("-Erro na conversão do valor ") + text + QStringLiteral(" para Data."));
    return date;
}

// Thousands point, decimal comma, at least one integer digit; the number is
// already at its scale.
QString GroupedNumber(const TKxDecimal& number)
{
    // Written from the units digit by digit: every number a layout formats
    // comes through here.
    const TKxDecimal magnitude = number.Abs();
    // Example: -1234567,89 at scale 2 has units 123456789, which gives nine digits and seven
    // integer digits, and it prints as "-1.234.567,89".
    quint64 units = quint64(magnitude.Units());
    const int scale = magnitude.Scale();
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + units % 10);
        units /= 10;
    } while (units != 0);
    // At least one integer digit, and every decimal place even when the
    // units have fewer digits.
    while (count < scale + 1)
        digits[count++] = '0';
    // Integer digits are what is left above the scale: units 5 at scale 2 are padded to "500" in
    // reverse, which gives one integer digit and "0,05".
    const int integer = count - scale;
    QString result;
    result.reserve(count + integer / 3 + 2);
    if (number.Sign() < 0)
        result += QLatin1Char('-');
    for (int i = 0; i < integer; ++i) {
        // A point goes before each digit that starts a group of three counted from the right,
        // never before the first digit.
        if (i > 0 && (integer - i) % 3 == 0)
            result += QLatin1Char('.');
        result += QLatin1Char(digits[count - 1 - i]);
    }
    if (scale > 0) {
        result += QLatin1Char(',');
        for (int i = integer; i < count; ++i)
            result += QLatin1Char(digits[count - 1 - i]);
    }
    return result;
}

// An edit mask ("99.999.999/9999-99;0;") over the value's characters in
// order: each placeholder takes the next character, blank when none is
// left; the other characters of the mask are written as they stand.
QString ApplyMask(const QString& mask, const QString& value)
{
    // Only the part before the first ';' is the pattern; the later sections are ignored.
    const QString pattern = mask.section(QLatin1Char(';'), 0, 0);
    QString result;
    int next = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A backslash writes the next mask character literally, even when that character is a
        // placeholder.
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            result += pattern.at(++i);
        } else if (QStringLiteral("90#LlAaCc").contains(c)) {
            // Example: "99999-999" over "01310100" gives "01310-100"; a shorter value leaves
            // blanks where its characters run out.
            result += next < value.size() ? value.at(next) : QLatin1Char(' ');
            ++next;
        } else if (c == QLatin1Char('!') || c == QLatin1Char('>') || c == QLatin1Char('<')) {
            continue;
        } else {
            result += c;
        }
    }
    return result;
}

QString FillStars(const QString& text, int width)
{
    // Pads with stars to one less than the width: "abc" at width 6 becomes "abc**"; a text already
    // that long stays as it is.
    if (text.size() < width - 1)
        return text + QString(width - 1 - text.size(), QLatin1Char('*'));
    return text;
}

QString FormatOnly(const QString& format, const QString& value, int width)
{
    if (format == QLatin1String("0,00") || format == QLatin1String("0,000") || format == QLatin1String("0,0000")
        || format == QLatin1String("0,00000")) {
        // Rounded in decimal, as a person rounds: 2,675 gives 2,68.
        return GroupedNumber(ReadNumber(value).Rescaled(format.size() - 2));
    }
    if (format == QLatin1String("CNPJ_CPF")) {
        // Only 14-character and 11-character values get a mask; any other length is returned
        // unchanged.
        if (value.size() == 14)
            return ApplyMask(QStringLiteral("99.999.999/9999-99;0;"), value);
        if (value.size() == 11)
            return ApplyMask(QStringLiteral("999.999.999-99;0;"), value);
        return value;
    }
    if (format == QLatin1String("CEP"))
        return ApplyMask(QStringLiteral("99999-999;0;"), value);
    if (format == QLatin1String("FONE_FAX")) {
        // Fewer than ten characters take the mask without an area code; longer values take the one
        // with the parenthesised code.
        if (value.size() < 10)
            return ApplyMask(QStringLiteral("9999-9999;0;"), value);
        return ApplyMask(QStringLiteral("(99)9999-9999;0;"), value);
    }
    if (format == QLatin1String("NUMERO_EXTENSO") || format == QLatin1String("VALOR_EXTENSO")) {
        // A value of exactly "0" prints nothing, without spelling out zero.
        if (value == QLatin1String("0"))
            return QString();
        const TKxDecimal number = ReadNumber(value).Rescaled(2);
        return FillStars(ValorExtenso(format == QLatin1String("VALOR_EXTENSO"), number.ToDouble()), width);
    }
    if (format == QLatin1String("MES_EXTENSO"))
        return TLayoutDataMerge::MonthNames().at(ReadDate(value).month() - 1);
    if (format == QLatin1String("DATA_EXTENSO")) {
        const QDate date = ReadDate(value);
        // The year is padded to four digits (987 gives 0987) and a full stop ends the text.
        return QString::number(date.day()) + QStringLiteral(" de ") + TLayoutDataMerge::MonthNames().at(date.month() - 1)
               + QStringLiteral(" de ") + QString::number(date.year()).rightJustified(4, QLatin1Char('0'))
               + QLatin1Char('.');
    }
    return value;
}

// FormatValue of the value's text. A number that a decimal format rounds is
// rounded as it came, without the text and back: the same number, so the same
// digits. Anything the short way refuses goes the long way, which gives the
// refusal its usual words.
QString FormatField(const QString& format, const QVariant& value, int width, int align)
{
    const bool decimalFormat = format == QLatin1String("0,00") || format == QLatin1String("0,000")
                               || format == QLatin1String("0,0000") || format == QLatin1String("0,00000");
    // A null value or a non-decimal type goes the long way, through its text.
    if (decimalFormat && value.metaType() == QMetaType::fromType<TKxDecimal>() && !value.isNull()) {
        try {
            return TLayoutDataMerge::AlignText(
                GroupedNumber(value.value<TKxDecimal>().Rescaled(int(format.size()) - 2)), width, align, format);
        } catch (const EKxError&) {
        }
    }
    return TLayoutDataMerge::FormatValue(format, ValueText(value), width, align);
}

bool IsNoteGroup(const QString& group)
{
    // Note groups are the ones named with the "NF" prefix, such as "NF ENTRADA"; only these get a
    // page total.
    return group.startsWith(QLatin1String("NF"));
}

}  // namespace layoutdatamerge

TLayoutDataMerge::TLayoutDataMerge(TXMLLayout* layout, std::shared_ptr<IDataSetGroupLoader> loader)
    : m_layout(layout)
    , m_loader(std::move(loader))
{
}

TLayoutDataMerge::~TLayoutDataMerge() = default;

const QStringList& TLayoutDataMerge::MonthNames()
{
    // Built once on first use and shared by every caller.
    static const QStringList names{QStringLiteral("Janeiro"),  QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                                   QStringLiteral("Abril"),    QStringLiteral("Maio"),      QStringLiteral("Junho"),
                                   QStringLiteral("Julho"),    QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
                                   QStringLiteral("Outubro"),  QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    return names;
}

QString TLayoutDataMerge::FormatValue(const QString& format, const QString& value, int width, int align)
{
    try {
        return AlignText(layoutdatamerge::FormatOnly(format, value, width), width, align, format);
    } catch (const EKxError&) {
        // Any formatting refusal is rewritten so it names the mask and the raw value, whatever the
        // first message said.
        throw EKxError(QStringLiteral("-Erro na Formatação do campo\rMáscara: ") + format + QStringLiteral("  Valor: ")
                       + value);
    }
}

QString TLayoutDataMerge::AlignText(const QString& text, int width, int align, const QString& format)
{
    const int pad = width - int(text.size());
    switch (align) {
    // Left alignment pads on the right. None of the first three cases ever cuts a text longer than
    // the width.
    case 0:
        return pad > 0 ? text + QString(pad, QLatin1Char(' ')) : text;
    case 1:
        if (pad <= 0)
            return text;
        // Any odd extra space goes on the right: a pad of 5 puts 2 spaces before and 3 after.
        return QString(pad / 2, QLatin1Char(' ')) + text + QString(pad - pad / 2, QLatin1Char(' '));
    case 2:
        return pad > 0 ? QString(pad, QLatin1Char(' ')) + text : text;
    case 3: {
        if (width <= 0)
            return text;
        QStringList pieces;
        // Cuts the text into width-sized pieces joined by CRLF, so 25 characters at width 10 give
        // three lines.
        for (int at = 0; at < text.size(); at += width)
            pieces << text.mid(at, width);
        if (format == QLatin1String("VALOR_EXTENSO")) {
            // An empty amount in words still gets one starred line instead of nothing.
            if (pieces.isEmpty())
                pieces << QString();
            pieces.last() = layoutdatamerge::FillStars(pieces.last(), width);
        }
        return pieces.join(QStringLiteral("\r\n"));
    }
    default:
        return text;
    }
}

std::unique_ptr<TMergedLayout> TLayoutDataMerge::Execute()
{
    PrepareDataSets();
    auto merged = std::make_unique<TMergedLayout>();
    // A non-owning pointer used by the merge methods; it is cleared on success and on failure so
    // that it never outlives the object returned or freed here.
    m_merged = merged.get();
    try {
        Merge();
    } catch (...) {
        m_merged = nullptr;
        throw;
    }
    m_merged = nullptr;
    return merged;
}

void TLayoutDataMerge::PrepareDataSets()
{
    // The names are read once; Merge later works on these data sets without asking the loader for
    // names again.
    m_dataSetNames = m_loader->GetDataSetNames();
    for (const QString& name : std::as_const(m_dataSetNames)) {
        m_loader->SelectDataSet(name);
        if (OnDataSet)
            OnDataSet(name, m_loader->GetDataSet());
        // Rewinds after the callback, so that rows the callback added or reordered are read from
        // the first one.
        m_loader->First();
    }
}

void TLayoutDataMerge::ComputeTotalPages()
{
    // Cleared first, so a non-note group or a missing items-per-page value leaves the total empty.
    m_totalPages.clear();
    const QString& group = m_layout->DataSetGroup;
    if (!layoutdatamerge::IsNoteGroup(group))
        return;
    int perPage = ItensPorPagina;
    if (perPage < 0)
        perPage = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsInteger(
            TPrefComercial::QtdItensNota);
    // Without a number of items per page there is no page total to show.
    if (perPage <= 0)
        return;
    // The data set that holds the items depends on the note group: entry notes count "CONJUNTO
    // ITENS", all others "ITENS_PRODUTOS".
    m_loader->SelectDataSet(group == QLatin1String("NF ENTRADA") ? QStringLiteral("CONJUNTO ITENS")
                                                                 : QStringLiteral("ITENS_PRODUTOS"));
    const int items = m_loader->RecordCount();
    // Rounds up: 25 items at 10 per page give (25 + 9) / 10 = 3 pages.
    m_totalPages = QString::number((items + perPage - 1) / perPage);
}

void TLayoutDataMerge::Merge()
{
    ComputeTotalPages();
    for (;;) {
        NewPage();
        // The line spacing defaults to "1/6" when the layout gives none.
        m_merged->LineForInch = m_layout->LineForInch().isEmpty() ? QStringLiteral("1/6") : m_layout->LineForInch();
        MergeBand(m_layout);
        // The merge ends only when no bound band in the whole tree has rows left.
        if (!AnyRowsLeft(m_layout))
            break;
        // Data sets already at their end, such as a one-row header, start again from the first
        // row, so their bands print again on the next page.
        RewindExhausted(m_layout);
    }
}

void TLayoutDataMerge::NewPage()
{
    // Before every page after the first, the last-page texts are written onto the page that is
    // about to stop being the newest.
    if (m_merged->PageCount() > 0)
        ApplyLastPageTexts();
    m_merged->AddPage();
    // Offsets reset so that each page's bands start again from the layout's own positions.
    m_layout->ResetOffsets();
}

void TLayoutDataMerge::SelectBandDataSet(TLayoutBand* band)
{
    m_loader->SelectDataSet(band->DataSetName());
}

bool TLayoutDataMerge::AnyRowsLeft(TLayoutBand* band)
{
    if (!band->DataSetName().isEmpty()) {
        SelectBandDataSet(band);
        if (!m_loader->Eof())
            return true;
        // Bands inside one whose data set has no row are never printed: they
        // would ask for a new page forever.
        if (m_loader->RecordCount() == 0)
            return false;
    }
    for (int i = 0; i < band->Bands()->Count(); ++i) {
        if (AnyRowsLeft(band->Bands()->GetBand(i)))
            return true;
    }
    return false;
}

void TLayoutDataMerge::RewindExhausted(TLayoutBand* band)
{
    if (!band->DataSetName().isEmpty()) {
        SelectBandDataSet(band);
        if (m_loader->Eof())
            m_loader->First();
    }
    for (int i = 0; i < band->Bands()->Count(); ++i)
        RewindExhausted(band->Bands()->GetBand(i));
}

void TLayoutDataMerge::MergeBand(TLayoutBand* band)
{
    const bool bound = !band->DataSetName().isEmpty();
    TLayoutObjectsList* objects = band->Objects();
    // True while some object of this band still has wrapped lines of the current row to print.
    auto linesLeft = [objects] {
        for (int i = 0; i < objects->Count(); ++i) {
            if (objects->GetObject(i)->LineCounter > 0)
                return true;
        }
        return false;
    };
    for (;;) {
        if (bound) {
            SelectBandDataSet(band);
            if (m_loader->Eof())
                return;
        }
        bool wrapped = false;
        for (int i = 0; i < objects->Count(); ++i) {
            TLayoutLabel* object = objects->GetObject(i);
            if (!band->Continuing)
                object->LineCounter = 1;
            if (object->Text().left(10) == QLatin1String("COUNT_PAGE") || object->GetID() == QLatin1String("COUNT_PAGE")) {
                // The ID is set so that the object is still known as the page counter after its
                // text is replaced, on every later page.
                object->SetID(QStringLiteral("COUNT_PAGE"));
                // Example: on page 2 of 3 this prints "2/3"; without a page total it prints "2/".
                object->SetText(QString::number(m_merged->PageCount()) + QLatin1Char('/') + m_totalPages);
            }
            EmitObject(object);
            if (auto* field = dynamic_cast<TLayoutField*>(object); field && field->Wrap)
                wrapped = true;
        }
        // Child bands are merged in full once for each row of this band, before this band
        // advances.
        for (int i = 0; i < band->Bands()->Count(); ++i)
            MergeBand(band->Bands()->GetBand(i));
        bool full = band->Advance();
        if (wrapped) {
            for (;;) {
                if (!linesLeft())
                    break;
                // The row's remaining lines go on the next page; printed here
                // they would land on the band's first repetition again.
                if (full) {
                    // The row's data set is not advanced, so the same row and its line counters
                    // resume on the next page.
                    band->Continuing = true;
                    return;
                }
                bool emitted = false;
                for (int i = 0; i < objects->Count(); ++i) {
                    if (EmitObject(objects->GetObject(i)))
                        emitted = true;
                }
                // The band only advances when some object actually printed another line.
                if (emitted)
                    full = band->Advance();
            }
        }
        band->Continuing = false;
        if (bound) {
            SelectBandDataSet(band);
            m_loader->Next();
        } else {
            // An unbound band prints a single time per call.
            full = true;
        }
        if (full)
            return;
    }
}

bool TLayoutDataMerge::EmitObject(TLayoutLabel* object)
{
    // Print mode 1 objects appear on the first page only, and a counter below 1 means the object
    // has nothing left of its row to print.
    if ((object->PrintMode == 1 && m_merged->PageCount() > 1) || object->LineCounter < 1) {
        object->LineCounter = 0;
        return false;
    }
    const QString text = ValueOf(object);
    TLayoutPrintPage* page = m_merged->GetPage(m_merged->PageCount() - 1);
    TLayoutPrintCoord* item = page->Items()->AddItem();
    item->Place(object->AbsLeft(), object->AbsTop(), text);
    item->Font()->Assign(*object->Font());
    // The source object is kept so that ApplyLastPageTexts can find print mode 2 items later.
    item->Source = object;
    return true;
}

QString TLayoutDataMerge::ValueOf(TLayoutLabel* object)
{
    auto* field = dynamic_cast<TLayoutField*>(object);
    if (!field) {
        // A plain label has a single line, so its counter drops to 0 once it has printed.
        object->LineCounter = 0;
        return object->Text();
    }
    m_loader->SelectDataSet(field->GetDataSetName());
    QVariant value;
    // A field's text holds the column name it reads in its own data set.
    m_loader->GetFieldValue(field->Text(), value);
    const QString text = layoutdatamerge::FormatField(field->Format, value, field->Width(), field->HorzAlign());
    // A width of 0 cannot be cut into lines: the value prints whole.
    if (!field->Wrap || field->Width() <= 0) {
        field->LineCounter = 0;
        return text;
    }
    QString line;
    bool last = true;
    GetTextLine(text, field->LineCounter, field->Width(), line, last);
    // The counter numbers the next line to print: 25 characters at width 10 go 1, 2, 3 and then 0
    // after the last line.
    field->LineCounter = last ? 0 : field->LineCounter + 1;
    return line;
}

void TLayoutDataMerge::ApplyLastPageTexts()
{
    const int pages = m_merged->PageCount();
    // Every page made so far is scanned, and each print mode 2 item puts its text at the same
    // place on the newest page.
    for (int p = 0; p < pages; ++p) {
        TLayoutPrintCoordList* items = m_merged->GetPage(p)->Items();
        const int count = items->Count();
        for (int i = 0; i < count; ++i) {
            TLayoutPrintCoord* item = items->GetItem(i);
            if (item->Source && item->Source->PrintMode == 2)
                SetItemAt(item->Left(), item->Top(), *item->Font(), item->Source->PMString);
        }
    }
}

void TLayoutDataMerge::SetItemAt(int left, int top, const TLayoutFont& font, const QString& text)
{
    TLayoutPrintCoordList* items = m_merged->GetPage(m_merged->PageCount() - 1)->Items();
    // An item already at the same coordinates is rewritten instead of doubled.
    TLayoutPrintCoord* item = items->FindAt(left, top);
    if (!item)
        item = items->AddItem();
    item->Place(left, top, text);
    item->Font()->Assign(font);
}
