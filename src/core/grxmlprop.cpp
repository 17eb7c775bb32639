/*
 * Holds one node of the XML property tree: a value kept as text under a type name, with child
 * properties in a list the node creates and deletes. SetValue turns a variant into the text form
 * of the current type and throws when it cannot. GetValue parses Boolean and Color text, and
 * GetTypedValue reads the text as any asked type. Seek and FindProp follow dotted paths down the
 * child lists, Seek optionally creating missing steps. The destructor frees a subtree by a loop
 * rather than by recursion.
 */
#include "grxmlprop.h"

#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "kxexception.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QUuid>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct TGrColorName {
    const char* name;
    quint32 value;
};

// Standard color names as layouts and labels store them, values in the
// platform's BGR order; system colors carry 0xFF in the high byte. Where two
// names share a value the first is the one written.
constexpr TGrColorName kGrColorNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002},
    {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},
    {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},
    {"clCaptionText", 0xFF000009},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A},
    {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013},
    {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},
    {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clWindowText", 0xFF000008},
    // Read only: aliases of clGray and clSilver.
    {"clDkGray", 0x808080},
    {"clLtGray", 0xC0C0C0},
};

// The stored type text is compared with these case-sensitively.
const QString kGrTypeNone = QStringLiteral("None");
const QString kGrTypeString = QStringLiteral("String");
const QString kGrTypeInteger = QStringLiteral("Integer");
const QString kGrTypeBoolean = QStringLiteral("Boolean");
const QString kGrTypeColor = QStringLiteral("Color");
const QString kGrTypeFloat = QStringLiteral("Float");

// Decimal only, after trimming. On failure the output is left as it was: " 42 " gives 42, and
// "4,2" fails.
bool GrTextToInteger(const QString& text, qint64* value)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

// Text of a value for a String property, in the program's fixed format.
QString GrVariantText(const QVariant& value)
{
    // Booleans become True/False here, unlike GrBooleanText's -1/0. A date-time at midnight drops
    // its time.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return TGRXMLProp::FloatToText(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return value.toString();
    }
}

bool GrIsTextVariant(const QVariant& value)
{
    // Only text variants go through the text parsers; other types convert through QVariant.
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

// The message shows the value as a String property would store it.
[[noreturn]] void GrThrowConversion(const QVariant& value, const QString& valueType)
{
    throw EKxError(QStringLiteral("Não é possível converter \"%1\" para o tipo %2.")
                       .arg(GrVariantText(value), valueType));
}

QString GrIntegerText(const QVariant& value)
{
    // True is stored as -1.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    if (GrIsTextVariant(value)) {
        qint64 v = 0;
        double d = 0;
        if (GrTextToInteger(value.toString(), &v))
            return QString::number(v);
        // Text that is not an integer may still be a float, rounded half away from zero: "2,5"
        // gives 3.
        if (TGRXMLProp::TextToFloat(value.toString(), &d) && std::isfinite(d))
            return QString::number(std::llround(d));
        GrThrowConversion(value, kGrTypeInteger);
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            GrThrowConversion(value, kGrTypeInteger);
        return QString::number(std::llround(d));
    }
    // Any other type converts directly, and a failure throws.
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    if (!ok)
        GrThrowConversion(value, kGrTypeInteger);
    return QString::number(v);
}

QString GrBooleanText(const QVariant& value)
{
    bool b = false;
    if (GrIsTextVariant(value)) {
        if (!TGRXMLProp::TextToBool(value.toString(), &b))
            GrThrowConversion(value, kGrTypeBoolean);
    } else if (value.typeId() == QMetaType::Bool) {
        b = value.toBool();
    } else {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            GrThrowConversion(value, kGrTypeBoolean);
        // A number is true when nonzero: 0.5 gives -1.
        b = d != 0;
    }
    return b ? QStringLiteral("-1") : QStringLiteral("0");
}

QString GrColorText(const QVariant& value)
{
    qint32 color = 0;
    if (GrIsTextVariant(value)) {
        if (!TGRXMLProp::TextToColor(value.toString(), &color))
            GrThrowConversion(value, kGrTypeColor);
    } else {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        // Accepts both signed and unsigned 32-bit readings: 4294967295 keeps the same bits as -1.
        if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<quint32>::max())
            GrThrowConversion(value, kGrTypeColor);
        color = qint32(quint32(v));
    }
    return TGRXMLProp::ColorToText(color);
}

QString GrFloatText(const QVariant& value)
{
    double d = 0;
    if (GrIsTextVariant(value)) {
        if (!TGRXMLProp::TextToFloat(value.toString(), &d))
            GrThrowConversion(value, kGrTypeFloat);
    } else {
        bool ok = false;
        d = value.toDouble(&ok);
        if (!ok)
            GrThrowConversion(value, kGrTypeFloat);
    }
    // The parsed number is written out again, so "1.5" is stored as "1,5".
    return TGRXMLProp::FloatToText(d);
}

} // namespace

TGRXMLProp::TGRXMLProp(TGRObject* boss)
    : TGRObjectChild(boss)
    , m_children(new TGRXMLPropList(this, nullptr, this))
{
}

namespace {

// Empties a child list as releasing it would, except that a property it would
// free goes to `orphans` instead, to be freed once its own children are gone.
void GrTakeChildren(TGRXMLPropList* list, std::vector<TGRXMLProp*>& orphans)
{
    // Holds are counted before Remove, as in ReleaseAll: a property held only by this list becomes
    // an orphan.
    while (list->Count() > 0) {
        TGRObjectChild* child = list->Items().first();
        const int holds = child->HolderCount() + (child->KeptByOwner() ? 1 : 0);
        list->Remove(child);
        // Still held by another list or kept by an owner: left alone.
        if (holds >= 2 || child->HolderCount() > 0)
            continue;
        // Only properties are deferred; any other child is deleted at once.
        if (auto* prop = dynamic_cast<TGRXMLProp*>(child))
            orphans.push_back(prop);
        else
            delete child;
    }
}

} // namespace

// A tree built in code may be deeper than the stack: the subtree is freed by a
// loop, each property emptied of its children before it is deleted.
TGRXMLProp::~TGRXMLProp()
{
    // The orphans act as a stack. Each property popped first hands over its own children, so its
    // delete finds an empty list and the calls never nest deeply.
    std::vector<TGRXMLProp*> orphans;
    GrTakeChildren(m_children, orphans);
    while (!orphans.empty()) {
        TGRXMLProp* prop = orphans.back();
        orphans.pop_back();
        GrTakeChildren(prop->m_children, orphans);
        delete prop;
    }
    // The list is empty by now, so deleting it frees nothing more.
    delete m_children;
}

int TGRXMLProp::ChildCount() const
{
    return m_children->Count();
}

TGRXMLReader* TGRXMLProp::Reader() const
{
    // The reader is that of the nearest property list up the Boss chain, or nil when there is
    // none.
    const TGRXMLPropList* list = FindBoss<TGRXMLPropList>();
    return list ? list->Reader() : nullptr;
}

// The flag also goes to the child list, which is what Seek reads.
void TGRXMLProp::SetCreateOnSeek(bool value)
{
    m_createOnSeek = value;
    m_children->SetCreateOnSeek(value);
}

// Only this property's flag changes; the child list's flag, which Seek reads, stays as it is.
void TGRXMLProp::SetOwnCreateOnSeek(bool value)
{
    m_createOnSeek = value;
}

TGRXMLProp* TGRXMLProp::Seek(const QString& path)
{
    return SeekPath(path, m_children->CreateOnSeek());
}

// Never creates, whatever the create-on-seek setting.
TGRXMLProp* TGRXMLProp::FindProp(const QString& path)
{
    return SeekPath(path, false);
}

TGRXMLProp* TGRXMLProp::SeekPath(const QString& path, bool create)
{
    // Splits the path at dots and looks each name up among the current property's children: "a.b"
    // finds a under this property, then b under a. With create set, a missing name is requested
    // with the None type; a nil result ends the loop with nil.
    TGRXMLProp* prop = this;
    QStringView rest(path);
    while (prop) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        const QStringView head = dot < 0 ? rest : rest.left(dot);
        rest = dot < 0 ? QStringView() : rest.mid(dot + 1);
        // An empty name could never be written back.
        if (head.isEmpty())
            return nullptr;
        prop = prop->Children()->FindOrCreate(head.toString(), kGrTypeNone, create);
        // A trailing dot also ends the walk: "a." yields a, while "a..b" meets an empty name and
        // gives nil.
        if (rest.isEmpty())
            break;
    }
    return prop;
}

QVariant TGRXMLProp::GetValue() const
{
    // Boolean text that does not parse throws.
    if (m_valueType == kGrTypeBoolean) {
        bool b = false;
        if (!TextToBool(m_value, &b))
            throw EKxError(QStringLiteral("\"%1\" não é um valor lógico válido.").arg(m_value));
        return b;
    }
    if (m_valueType == kGrTypeColor) {
        qint32 color = 0;
        if (!m_value.isEmpty() && !TextToColor(m_value, &color))
            throw EKxError(QStringLiteral("\"%1\" não é uma cor válida.").arg(m_value));
        // Returned as a signed 32-bit value, so values with the top bit set read as negative.
        return color;
    }
    // Float, Integer, String, None and any type of someone else's: the text.
    return m_value;
}

void TGRXMLProp::SetValue(const QVariant& value)
{
    // Only these four types convert; any other type, None included, stores the variant's text and
    // becomes String.
    const bool typed = m_valueType == kGrTypeInteger || m_valueType == kGrTypeBoolean
        || m_valueType == kGrTypeColor || m_valueType == kGrTypeFloat;
    // A null value leaves an empty text, which reads back as the type's default.
    if (typed && value.isNull()) {
        m_value.clear();
        return;
    }
    if (m_valueType == kGrTypeInteger) {
        m_value = GrIntegerText(value);
    } else if (m_valueType == kGrTypeBoolean) {
        m_value = GrBooleanText(value);
    } else if (m_valueType == kGrTypeColor) {
        m_value = GrColorText(value);
    } else if (m_valueType == kGrTypeFloat) {
        m_value = GrFloatText(value);
    } else {
        m_value = GrVariantText(value);
        m_valueType = kGrTypeString;
    }
}

void TGRXMLProp::SetTypedValue(const QString& valueType, const QVariant& value)
{
    // The type is set before converting, so a value that fails to convert throws with the new type
    // in place and the old text kept.
    m_valueType = valueType;
    SetValue(value);
}

QVariant TGRXMLProp::GetTypedValue(const QString& valueType) const
{
    // Reads the text as the asked type, whatever type is stored, and never throws: text that does
    // not parse gives 0, false or 0.0.
    if (valueType == kGrTypeInteger) {
        // "2,5" read as Integer gives 0, since it is not integer text.
        qint64 v = 0;
        return GrTextToInteger(m_value, &v) ? v : qint64(0);
    }
    if (valueType == kGrTypeBoolean) {
        bool b = false;
        return TextToBool(m_value, &b) && b;
    }
    if (valueType == kGrTypeColor) {
        qint32 color = 0;
        return TextToColor(m_value, &color) ? color : qint32(0);
    }
    if (valueType == kGrTypeFloat) {
        double d = 0;
        return TextToFloat(m_value, &d) ? d : 0.0;
    }
    return m_value;
}

QString TGRXMLProp::FloatToText(double value)
{
    // Up to 15 significant digits, with the dot swapped for a comma: 0.1 gives "0,1".
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

bool TGRXMLProp::TextToFloat(const QString& text, double* value)
{
    QString s = text.trimmed();
    // Text with both a comma and a dot is refused, so "1.000,5" fails.
    if (s.isEmpty() || (s.contains(QLatin1Char(',')) && s.contains(QLatin1Char('.'))))
        return false;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // The C locale reads the dot whatever the system locale is.
    const double v = QLocale::c().toDouble(s, &ok);
    if (ok)
        *value = v;
    return ok;
}

bool TGRXMLProp::TextToBool(const QString& text, bool* value)
{
    const QString s = text.trimmed();
    // Accepts True or False in any case, or else any number, true when nonzero: "-1" and "0,5" are
    // both true.
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    double d = 0;
    if (!TextToFloat(s, &d))
        return false;
    *value = d != 0;
    return true;
}

QString TGRXMLProp::ColorToText(qint32 color)
{
    for (const TGrColorName& entry : kGrColorNames) {
        if (qint32(entry.value) == color)
            return QString::fromLatin1(entry.name);
    }
    // A value with no name is written as $ and eight upper-case hex digits: 0x00123456 gives
    // "$00123456".
    return QStringLiteral("$%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool TGRXMLProp::TextToColor(const QString& text, qint32* color)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    // Names match in any case, aliases included. Otherwise a $ or 0x prefix selects hexadecimal,
    // and any other text is read as decimal.
    for (const TGrColorName& entry : kGrColorNames) {
        if (s.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            *color = qint32(entry.value);
            return true;
        }
    }
    bool ok = false;
    qint64 v = 0;
    if (s.startsWith(QLatin1Char('$')))
        v = s.mid(1).toLongLong(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toLongLong(&ok, 16);
    else
        v = s.toLongLong(&ok, 10);
    // Both signed and unsigned 32-bit ranges are accepted and kept as the same bits: "$FFFFFFFF"
    // and "-1" both give -1.
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<quint32>::max())
        return false;
    *color = qint32(quint32(v));
    return true;
}
