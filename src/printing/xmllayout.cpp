/*
 * Models a printable page layout as a tree and moves it to and from XML. Areas hold a position and
 * size relative to their parent band, and bands nest other bands and hold labels and fields. A
 * TXMLLayout is the root band and also carries a group name and named properties. Setters notify
 * through Changed, which clamps the area to its parent and passes the notice to the enclosing
 * coordinate objects, while list insertions and removals are reported up the band chain through
 * OnStructureChange. Reading XML assigns fields directly, with no clamping or notices, and
 * LoadFromXML puts back the previous tree when a read fails.
 */
#include "xmllayout.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "printxmlnode.h"

#include <QSet>

#include <algorithm>

namespace xmllayout {

// One entry of kColors: the name a stored layout may use for a colour, and the value it maps to.
struct TNamedColor {
    const char* name;
    TLayoutColor value;
};

// The platform's colour table, as stored layouts name their colours.
constexpr TNamedColor kColors[] = {
    {"clBlack", 0x000000},   {"clMaroon", 0x000080},  {"clGreen", 0x008000},   {"clOlive", 0x008080},
    {"clNavy", 0x800000},    {"clPurple", 0x800080},  {"clTeal", 0x808000},    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},     {"clLime", 0x00FF00},    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},  {"clDefault", 0x20000000},
};

// A stored Boolean: "True"/"False" in any letter case, or a number (0 off).
bool ReadBool(const QString& text, const QString& attribute)
{
    // Surrounding spaces are ignored, so " TRUE " gives true. Any integer is also accepted, "2"
    // giving true and "0" false, and anything else, such as "yes", throws naming the attribute.
    const QString value = text.trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("'%1' não é um valor lógico válido para o atributo %2.").arg(text, attribute));
    return number != 0;
}

// Trims before converting and throws, naming the attribute, on text that is not a whole number
// within int range.
int ParseInt(const QString& text, const QString& attribute)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("'%1' não é um valor inteiro válido para o atributo %2.").arg(text, attribute));
    return value;
}

// The band at the top of a band's tree.
TLayoutBand* RootOf(TLayoutBand* band)
{
    // Climbs GetParent until a band has no parent band; a band already at the top returns itself.
    while (TLayoutBand* parent = band->GetParent())
        band = parent;
    return band;
}

// The first data set used by two bands of the tree (without regard to case), '' when none.
QString RepeatedDataSet(TLayoutBand* band, QSet<QString>& seen)
{
    // Visits the tree depth first, each band before its children, and skips bands with no data
    // set. Names are kept upper-cased in seen, and the name returned has the spelling used by the
    // second band found.
    if (!band->DataSetName().isEmpty()) {
        const QString key = band->DataSetName().toUpper();
        if (seen.contains(key))
            return band->DataSetName();
        seen.insert(key);
    }
    for (int i = 0; i < band->Bands()->Count(); ++i) {
        const QString repeated = RepeatedDataSet(band->Bands()->GetBand(i), seen);
        if (!repeated.isEmpty())
            return repeated;
    }
    return QString();
}

}  // namespace xmllayout

QString LayoutColorToString(TLayoutColor color)
{
    // A value listed in kColors is written by name. Any other value is written as '$' and eight
    // upper-case hex digits, e.g. 0x123456 gives "$00123456", which LayoutColorFromString reads
    // back.
    for (const auto& named : xmllayout::kColors) {
        if (named.value == color)
            return QString::fromLatin1(named.name);
    }
    return QStringLiteral("$%1").arg(static_cast<quint32>(color), 8, 16, QLatin1Char('0')).toUpper();
}

TLayoutColor LayoutColorFromString(const QString& text)
{
    // Colour names match in any letter case.
    const QString value = text.trimmed();
    for (const auto& named : xmllayout::kColors) {
        if (value.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.value;
    }
    bool ok = false;
    qint64 number = 0;
    // '$' marks hexadecimal, as written by LayoutColorToString; otherwise the text is read as
    // decimal. For example, "$FF" and "255" both give 255.
    if (value.startsWith(QLatin1Char('$')))
        number = value.mid(1).toLongLong(&ok, 16);
    else
        number = value.toLongLong(&ok, 10);
    // Both signed and unsigned 32-bit readings are allowed, so "-1" passes the range test and
    // becomes 0xFFFFFFFF through the unsigned cast. Text outside that range, or unreadable text,
    // throws.
    if (!ok || number < INT32_MIN || number > UINT32_MAX)
        throw EKxError(QStringLiteral("'%1' não é uma cor válida.").arg(text));
    return static_cast<TLayoutColor>(static_cast<quint32>(number));
}

QString LayoutFontStyleToString(int style)
{
    QStringList words;
    // Words are joined with ", " in the fixed order Bold, Italic, Underline; style 0 gives an
    // empty string.
    if (style & fsLayoutBold)
        words << QStringLiteral("Bold");
    if (style & fsLayoutItalic)
        words << QStringLiteral("Italic");
    if (style & fsLayoutUnderline)
        words << QStringLiteral("Underline");
    return words.join(QStringLiteral(", "));
}

int LayoutFontStyleFromString(const QString& text)
{
    int style = 0;
    // Each word is looked for anywhere in the text, with letter case counting. The output of
    // LayoutFontStyleToString reads back exactly, but "bold" sets nothing, and an empty text gives
    // 0.
    if (text.contains(QLatin1String("Bold")))
        style |= fsLayoutBold;
    if (text.contains(QLatin1String("Italic")))
        style |= fsLayoutItalic;
    if (text.contains(QLatin1String("Underline")))
        style |= fsLayoutUnderline;
    return style;
}

const QStringList& LayoutFormats()
{
    // The number and text formats a field may take, in a fixed order that starts with an empty
    // entry.
    static const QStringList formats{QString(),
                                     QStringLiteral("0,00"),
                                     QStringLiteral("0,000"),
                                     QStringLiteral("0,0000"),
                                     QStringLiteral("0,00000"),
                                     QStringLiteral("CNPJ_CPF"),
                                     QStringLiteral("CEP"),
                                     QStringLiteral("FONE_FAX"),
                                     QStringLiteral("NUMERO_EXTENSO"),
                                     QStringLiteral("VALOR_EXTENSO"),
                                     QStringLiteral("MES_EXTENSO"),
                                     QStringLiteral("DATA_EXTENSO")};
    return formats;
}

// ---------------------------------------------------------------- TLayoutFont

TLayoutFont::TLayoutFont(TGRObject* boss)
    : TGRObject(boss)
{
    SetID(QStringLiteral("Arial"));
}

void TLayoutFont::SetSize(int size)
{
    // Each font setter returns early on an unchanged value, so OnChange fires only for real
    // changes.
    if (size == m_size)
        return;
    m_size = size;
    if (OnChange)
        OnChange();
}

void TLayoutFont::SetColor(TLayoutColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    if (OnChange)
        OnChange();
}

void TLayoutFont::SetStyle(int style)
{
    if (style == m_style)
        return;
    m_style = style;
    if (OnChange)
        OnChange();
}

void TLayoutFont::Assign(const TLayoutFont& other)
{
    // Goes through the setters, so OnChange fires once for each property that differs and not at
    // all when the fonts already match.
    SetName(other.Name());
    SetSize(other.Size());
    SetColor(other.Color());
    SetStyle(other.Style());
}

// ---------------------------------------------------------------- TLayoutCoord

TLayoutCoord::TLayoutCoord(TGRObject* boss)
    : TGRObjectChild(boss)
    , m_tagName(QStringLiteral("Coord"))
{
}

void TLayoutCoord::SetLeft(int value)
{
    if (value == m_left)
        return;
    m_left = value;
    // Changed(nullptr) marks this object as the source of the change, which makes it validate
    // itself before notifying anyone.
    Changed(nullptr);
}

void TLayoutCoord::SetTop(int value)
{
    if (value == m_top)
        return;
    m_top = value;
    Changed(nullptr);
}

void TLayoutCoord::SetText(const QString& value)
{
    if (value == m_text)
        return;
    m_text = value;
    Changed(nullptr);
}

void TLayoutCoord::Changed(TLayoutCoord* sender)
{
    // m_changing blocks reentry while Validate runs. A clamp such as SetLeft(0) calls Changed
    // again and returns here, so the correction is reported only once, by the call that started
    // it.
    if (m_changing)
        return;
    // A null sender means the change is this object's own, and only then is it validated. A notice
    // passed up from a nested area is forwarded without touching this object.
    if (!sender)
        sender = this;
    if (sender == this) {
        m_changing = true;
        // The flag is cleared on an exception too; otherwise every later change to this object
        // would be ignored.
        try {
            Validate();
        } catch (...) {
            m_changing = false;
            throw;
        }
        m_changing = false;
    }
    TKxTracer* tracer = GetTracer();
    if (tracer->Active)
        tracer->Add(static_cast<const QObject*>(nullptr), QStringLiteral("Changed event :: Object ") + sender->ClassName());
    if (OnChange) {
        if (tracer->Active)
            tracer->Add(static_cast<const QObject*>(nullptr), QStringLiteral("Calling changed event :: ") + ClassName());
        OnChange(sender);
    }
    // The original sender is handed to the nearest enclosing coordinate object. Each level above
    // therefore hears of the change once, with the changed object as sender, and does not
    // revalidate itself.
    if (TLayoutCoord* above = FindBoss<TLayoutCoord>())
        above->Changed(sender);
}

void TLayoutCoord::Validate()
{
    // Negative positions are clamped to 0; TLayoutArea adds the clamp against the parent's size.
    if (m_left < 0)
        SetLeft(0);
    if (m_top < 0)
        SetTop(0);
}

TPrintXmlNode* TLayoutCoord::WriteXML(TPrintXmlNode* parent) const
{
    // Left, Top and Text are always written, Text even when empty, under the tag set by the
    // constructor (Coord, Area, Band, Layout, Label or Field).
    TPrintXmlNode* node = parent->AddChild(m_tagName);
    node->SetAttribute(QStringLiteral("Left"), QString::number(m_left));
    node->SetAttribute(QStringLiteral("Top"), QString::number(m_top));
    node->SetAttribute(QStringLiteral("Text"), m_text);
    return node;
}

void TLayoutCoord::ReadXML(const TPrintXmlNode& node)
{
    // Fields are set directly rather than through the setters, so loading neither validates nor
    // raises change notices; Left and Top are required.
    m_left = ReadInt(node, QStringLiteral("Left"));
    m_top = ReadInt(node, QStringLiteral("Top"));
    m_text = node.Attribute(QStringLiteral("Text"));
}

int TLayoutCoord::ReadInt(const TPrintXmlNode& node, const QString& name)
{
    // A missing attribute throws naming both the attribute and the element, e.g. a Band without
    // LoopDirection.
    if (!node.HasAttribute(name))
        throw EKxError(QStringLiteral("O atributo %1 do elemento %2 é obrigatório.").arg(name, node.Name()));
    return xmllayout::ParseInt(node.Attribute(name), name);
}

// ---------------------------------------------------------------- TLayoutArea

TLayoutArea::TLayoutArea(TGRObject* boss)
    : TLayoutCoord(boss)
{
    SetTagName(QStringLiteral("Area"));
}

void TLayoutArea::SetWidth(int value)
{
    if (value == m_width)
        return;
    m_width = value;
    Changed(nullptr);
}

void TLayoutArea::SetHeight(int value)
{
    if (value == m_height)
        return;
    m_height = value;
    Changed(nullptr);
}

void TLayoutArea::SetBounds(int left, int top, int width, int height)
{
    // Each setter notifies on its own, so this can raise up to four notices. Position goes first,
    // so the width and height clamps are checked against the new left and top.
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

TLayoutBand* TLayoutArea::GetParent() const
{
    // The parent is the boss only when the boss is a band; an area whose boss is anything else, or
    // nothing, has no parent.
    return dynamic_cast<TLayoutBand*>(Boss());
}

void TLayoutArea::SetParent(TLayoutBand* band)
{
    SetBoss(band);
}

void TLayoutArea::ResetOffsets()
{
    // Offsets are the print-time shift moved by Advance; they are never written to XML.
    OffsetX = 0;
    OffsetY = 0;
}

int TLayoutArea::AbsLeft() const
{
    const TLayoutBand* parent = GetParent();
    // Adds the offsets and left edges of every band up the tree. For example, left 10 with OffsetX
    // 20, inside a root band at left 5, gives 35.
    return m_left + OffsetX + (parent ? parent->AbsLeft() : 0);
}

int TLayoutArea::AbsTop() const
{
    const TLayoutBand* parent = GetParent();
    return m_top + OffsetY + (parent ? parent->AbsTop() : 0);
}

void TLayoutArea::Validate()
{
    TLayoutCoord::Validate();
    // Shrinks width and height so the area ends at or before its parent's right and bottom edges,
    // e.g. left 30 and width 90 in a parent 100 wide leave width 70. The area is never widened,
    // and the setters' reentry into Changed is stopped by m_changing.
    if (const TLayoutBand* parent = GetParent()) {
        SetWidth(std::min(m_width, parent->Width() - m_left));
        SetHeight(std::min(m_height, parent->Height() - m_top));
    }
}

TPrintXmlNode* TLayoutArea::WriteXML(TPrintXmlNode* parent) const
{
    TPrintXmlNode* node = TLayoutCoord::WriteXML(parent);
    node->SetAttribute(QStringLiteral("Width"), QString::number(m_width));
    node->SetAttribute(QStringLiteral("Height"), QString::number(m_height));
    return node;
}

void TLayoutArea::ReadXML(const TPrintXmlNode& node)
{
    TLayoutCoord::ReadXML(node);
    m_width = ReadInt(node, QStringLiteral("Width"));
    m_height = ReadInt(node, QStringLiteral("Height"));
}

// ---------------------------------------------------------------- lists

TLayoutAreaList::TLayoutAreaList(TLayoutBand* band, const QString& tagName)
    : TGRObjectChildList(band)
    , m_band(band)
    , m_tagName(tagName)
{
    SetKeptByOwner(true);
}

TLayoutArea* TLayoutAreaList::GetArea(int index) const
{
    return static_cast<TLayoutArea*>(GetItem(index));
}

void TLayoutAreaList::FreeAll()
{
    ReleaseAll();
}

TLayoutBandList::TLayoutBandList(TLayoutBand* band)
    : TLayoutAreaList(band, QStringLiteral("Bands"))
{
}

TLayoutBand* TLayoutBandList::GetBand(int index) const
{
    return static_cast<TLayoutBand*>(GetItem(index));
}

TLayoutBand* TLayoutBandList::AddBand()
{
    // The band is created without a boss and attached through SetParent, which sets the boss and
    // adds the band to this list.
    auto* band = new TLayoutBand(nullptr);
    band->SetParent(Band());
    return band;
}

TLayoutBand* TLayoutBandList::FindBandByDataSet(const QString& name) const
{
    // Searches each child's subtree in list order, depth first; the first match wins.
    for (int i = 0; i < Count(); ++i) {
        if (TLayoutBand* found = GetBand(i)->FindBandByDataSet(name))
            return found;
    }
    return nullptr;
}

TLayoutObjectsList::TLayoutObjectsList(TLayoutBand* band)
    : TLayoutAreaList(band, QStringLiteral("Objects"))
{
}

TLayoutLabel* TLayoutObjectsList::GetObject(int index) const
{
    return static_cast<TLayoutLabel*>(GetItem(index));
}

TLayoutLabel* TLayoutObjectsList::AddLabel()
{
    auto* label = new TLayoutLabel(nullptr);
    AddObject(label);
    return label;
}

TLayoutField* TLayoutObjectsList::AddField()
{
    // A field takes its data set from its band, so a band without one cannot hold a field.
    // ReadBandChildren depends on the band's name being read before its objects.
    if (Band()->DataSetName().isEmpty())
        throw EKxError(QStringLiteral("-A banda deve ter uma tabela."));
    auto* field = new TLayoutField(nullptr);
    AddObject(field);
    return field;
}

void TLayoutObjectsList::AddObject(TLayoutLabel* object)
{
    // The boss is set before the object joins the list, so the object already answers GetParent
    // with this band when the list reports it.
    object->SetParent(Band());
    Add(object);
}

// ---------------------------------------------------------------- TLayoutBand

TLayoutBand::TLayoutBand(TGRObject* boss)
    : TLayoutArea(boss)
    , m_bands(new TLayoutBandList(this))
    , m_objects(new TLayoutObjectsList(this))
{
    SetTagName(QStringLiteral("Band"));
    // List insertions report code 0 and deletions code 1 through StructureChanged.
    m_bands->SetOnAdd([this](int index) { StructureChanged(m_bands->GetBand(index), 0); });
    m_bands->SetOnDelete([this](int index) { StructureChanged(m_bands->GetBand(index), 1); });
    m_objects->SetOnAdd([this](int index) { StructureChanged(m_objects->GetObject(index), 0); });
    m_objects->SetOnDelete([this](int index) { StructureChanged(m_objects->GetObject(index), 1); });
}

TLayoutBand::~TLayoutBand()
{
    // The handler is dropped first, so nothing removed while the lists are deleted is reported to
    // this band's own handler.
    OnStructureChange = nullptr;
    delete m_objects;
    delete m_bands;
}

void TLayoutBand::StructureChanged(TLayoutArea* object, int code)
{
    // Starts at this band and walks up every parent, innermost first, so a handler on the root
    // hears of insertions and removals anywhere below it.
    for (TLayoutBand* band = this; band; band = band->GetParent()) {
        if (band->OnStructureChange)
            band->OnStructureChange(object, code);
    }
}

void TLayoutBand::SetLoopDirection(int value)
{
    if (value == m_loopDirection)
        return;
    m_loopDirection = value;
    Changed(nullptr);
}

void TLayoutBand::SetDataSetName(const QString& name)
{
    if (name == m_dataSetName)
        return;
    // A non-empty name is checked, ignoring letter case, against every band of the layout, or of
    // the topmost band when this band is outside a TXMLLayout. This way the setter keeps each data
    // set to one band.
    if (!name.isEmpty()) {
        TLayoutBand* root = GetLayout();
        if (!root)
            root = xmllayout::RootOf(this);
        if (root->FindBandByDataSet(name))
            throw EKxError(QStringLiteral("-Já existe uma banda usando este dataset"));
    }
    m_dataSetName = name;
    Changed(nullptr);
    // Clearing the name deletes the band's fields, which cannot exist without a data set; labels
    // stay.
    if (name.isEmpty())
        RemoveFields();
}

void TLayoutBand::SetLineForInch(const QString& value)
{
    if (value == m_lineForInch)
        return;
    m_lineForInch = value;
    Changed(nullptr);
}

TLayoutBand* TLayoutBand::FindBandByDataSet(const QString& name)
{
    // Tests this band first, then its nested bands, ignoring letter case.
    if (m_dataSetName.compare(name, Qt::CaseInsensitive) == 0)
        return this;
    return m_bands->FindBandByDataSet(name);
}

TXMLLayout* TLayoutBand::GetLayout()
{
    // Walks up to the nearest band that is a TXMLLayout; returns null for a tree not rooted in
    // one.
    for (TLayoutBand* band = this; band; band = band->GetParent()) {
        if (auto* layout = dynamic_cast<TXMLLayout*>(band))
            return layout;
    }
    return nullptr;
}

void TLayoutBand::RemoveFields()
{
    // Walks backwards so removing an entry does not shift the entries still to be visited; each
    // field is deleted here after leaving the list.
    for (int i = m_objects->Count() - 1; i >= 0; --i) {
        if (auto* field = dynamic_cast<TLayoutField*>(m_objects->GetObject(i))) {
            m_objects->Remove(field);
            delete field;
        }
    }
}

bool TLayoutBand::Advance()
{
    const TLayoutBand* parent = GetParent();
    // A band with no parent has no room to fill and never reports itself full.
    if (!parent)
        return false;
    const int bottom = parent->AbsTop() + parent->Height();
    const int right = parent->AbsLeft() + parent->Width();
    // Direction 0 steps down, 1 steps right, 2 steps down and wraps to a new column, and 3 steps
    // right and wraps to a new row. The result is true when the parent has no room for another
    // repetition.
    switch (m_loopDirection) {
    case 0:
        // Full when the next row would not fit, not only when it would start
        // right after the parent's last line: a band whose height does not
        // divide the room left printed its last row past the parent.
        OffsetY += m_height;
        // Take a parent at top 0, 100 high, and a band at top 0, 30 high. Rows start at 0, 30 and
        // 60; the step to 90 would end at 120, so the offset goes back to 0 and the band reports
        // full.
        if (AbsTop() + m_height > bottom) {
            OffsetY = 0;
            return true;
        }
        return false;
    case 1:
        OffsetX += m_width;
        // The same test across the width: OffsetX goes back to 0 when the next column would pass
        // the parent's right edge.
        if (AbsLeft() + m_width > right) {
            OffsetX = 0;
            return true;
        }
        return false;
    case 2:
        // The new column is tested the same way as a row: one starting at
        // (or running past) the parent's right edge would print outside it.
        OffsetY += m_height;
        if (bottom < AbsTop() + m_height) {
            // A full column moves one band width right and back to the top. The band is full only
            // when that new column passes the right edge.
            OffsetX += m_width;
            OffsetY = 0;
            return AbsLeft() + m_width > right;
        }
        return false;
    case 3:
        OffsetX += m_width;
        if (right < AbsLeft() + m_width) {
            // The mirror of direction 2: a full row moves one band height down and back to the
            // left edge. The band is full only when that new row passes the bottom.
            OffsetY += m_height;
            OffsetX = 0;
            return AbsTop() + m_height > bottom;
        }
        return false;
    default:
        // Other direction values leave the offsets as they are and never report full.
        return false;
    }
}

void TLayoutBand::SetParent(TLayoutBand* band)
{
    TLayoutBand* old = GetParent();
    // Nothing to do when the band is already listed under this parent, or when the old and new
    // parents are both null.
    if (old == band && (!band || band->Bands()->IndexOf(this) >= 0))
        return;
    // The band leaves the old parent's list before joining the new one.
    if (old && old != band)
        old->Bands()->Remove(this);
    SetBoss(band);
    // The IndexOf check stops a band from being listed twice, e.g. one constructed with the parent
    // as boss and then given to SetParent.
    if (band && band->Bands()->IndexOf(this) < 0)
        band->Bands()->Add(this);
}

void TLayoutBand::ResetOffsets()
{
    // Nested bands are reset too, so a new print pass starts every band at its stored place; the
    // labels' offsets are left as they are.
    TLayoutArea::ResetOffsets();
    for (int i = 0; i < m_bands->Count(); ++i)
        m_bands->GetBand(i)->ResetOffsets();
}

void TLayoutBand::WriteBandAttributes(TPrintXmlNode* node) const
{
    node->SetAttribute(QStringLiteral("DataSetName"), m_dataSetName);
    node->SetAttribute(QStringLiteral("LineForInch"), m_lineForInch);
    node->SetAttribute(QStringLiteral("LoopDirection"), QString::number(m_loopDirection));
}

void TLayoutBand::WriteBandChildren(TPrintXmlNode* node) const
{
    // Objects are written before Bands. A container is left out when its list is empty, and
    // ReadBandChildren reads that absence as keeping the current list.
    if (m_objects->Count() > 0) {
        TPrintXmlNode* objects = node->AddChild(m_objects->TagName());
        for (int i = 0; i < m_objects->Count(); ++i)
            m_objects->GetObject(i)->WriteXML(objects);
    }
    if (m_bands->Count() > 0) {
        TPrintXmlNode* bands = node->AddChild(m_bands->TagName());
        for (int i = 0; i < m_bands->Count(); ++i)
            m_bands->GetBand(i)->WriteXML(bands);
    }
}

TPrintXmlNode* TLayoutBand::WriteXML(TPrintXmlNode* parent) const
{
    TPrintXmlNode* node = TLayoutArea::WriteXML(parent);
    WriteBandAttributes(node);
    WriteBandChildren(node);
    return node;
}

void TLayoutBand::ReadXML(const TPrintXmlNode& node)
{
    TLayoutArea::ReadXML(node);
    // Stored as read: a repeated name is refused once the whole tree is in.
    m_dataSetName = node.Attribute(QStringLiteral("DataSetName"));
    // LineForInch falls back to "1/6" when absent; LoopDirection is required.
    m_lineForInch = node.Attribute(QStringLiteral("LineForInch"), QStringLiteral("1/6"));
    m_loopDirection = ReadInt(node, QStringLiteral("LoopDirection"));
    ReadBandChildren(node);
}

void TLayoutBand::ReadBandChildren(const TPrintXmlNode& node)
{
    // A container that is present replaces its whole list, and a missing container keeps what the
    // band already holds. Objects are read after DataSetName, so AddField's check sees the band's
    // data set.
    if (const TPrintXmlNode* objects = node.FindChild(QStringLiteral("Objects"))) {
        m_objects->FreeAll();
        for (int i = 0; i < objects->ChildCount(); ++i) {
            const TPrintXmlNode& element = *objects->Child(i);
            TLayoutLabel* object = nullptr;
            // The element name picks the class, with letter case counting; any other name throws
            // and leaves the objects read so far in the band.
            if (element.Name() == QLatin1String("Label"))
                object = m_objects->AddLabel();
            else if (element.Name() == QLatin1String("Field"))
                object = m_objects->AddField();
            else
                throw EKxError(QStringLiteral("-Tipo de objeto não reconhecido. :: ") + element.Name());
            object->ReadXML(element);
        }
    }
    if (const TPrintXmlNode* bands = node.FindChild(QStringLiteral("Bands"))) {
        m_bands->FreeAll();
        for (int i = 0; i < bands->ChildCount(); ++i)
            m_bands->AddBand()->ReadXML(*bands->Child(i));
    }
}

// ---------------------------------------------------------------- properties

TXMLLayoutProperty* TXMLLayoutProperties::GetProperty(int index) const
{
    return static_cast<TXMLLayoutProperty*>(GetItem(index));
}

TXMLLayoutProperty* TXMLLayoutProperties::Add(const QString& name)
{
    // The property shares the list's boss rather than being owned by the list object.
    auto* property = new TXMLLayoutProperty(Boss());
    property->SetID(name);
    TGRObjectChildList::Add(property);
    return property;
}

TXMLLayoutProperty* TXMLLayoutProperties::AddProperty(const QString& name, const QString& value,
                                                      const QStringList& allowedValues)
{
    TXMLLayoutProperty* property = Add(name);
    property->Value = value;
    // Allowed values are appended to whatever Ranges already holds.
    property->Ranges.append(allowedValues);
    return property;
}

TXMLLayoutProperty* TXMLLayoutProperties::FindProperty(const QString& name) const
{
    // Searches from the end, so when two properties share a name in any letter case, the one added
    // last is found.
    for (int i = Count() - 1; i >= 0; --i) {
        TXMLLayoutProperty* property = GetProperty(i);
        if (property->Name().compare(name, Qt::CaseInsensitive) == 0)
            return property;
    }
    return nullptr;
}

// ---------------------------------------------------------------- TXMLLayout

TXMLLayout::TXMLLayout()
    : TLayoutBand(nullptr)
    , m_properties(new TXMLLayoutProperties(this))
{
    SetTagName(QStringLiteral("Layout"));
    // Every new layout starts with one property, "Linhas Pol.", set to 6 with 6 and 8 allowed. A
    // read that has a Properties element replaces it.
    m_properties->AddProperty(QStringLiteral("Linhas Pol."), QStringLiteral("6"),
                              {QStringLiteral("6"), QStringLiteral("8")});
}

TXMLLayout::~TXMLLayout()
{
    delete m_properties;
}

void TXMLLayout::SaveToXML(const QString& fileName, QString& xmlText) const
{
    TPrintXmlNode document;
    // The layout is written as a child of an empty document, which is where LoadFromXML looks for
    // the Layout element. The text is always returned, and the file is written only when a name is
    // given.
    WriteXML(&document);
    xmlText = document.ToText();
    if (!fileName.isEmpty())
        document.SaveToFile(fileName);
}

QString TXMLLayout::SaveToXML() const
{
    QString text;
    SaveToXML(QString(), text);
    return text;
}

void TXMLLayout::LoadFromXML(const QString& xmlText)
{
    const std::unique_ptr<TPrintXmlNode> document = TPrintXmlNode::Parse(xmlText);
    // Layout must be a direct child of the parsed document.
    const TPrintXmlNode* root = document->FindChild(QStringLiteral("Layout"));
    if (!root)
        throw EKxError(QStringLiteral("-O texto não contém um layout (elemento \"Layout\")."));
    // A load that fails half way must not leave a half layout behind: the
    // designer would save it over the stored one.
    const QString before = SaveToXML();
    try {
        ReadXML(*root);
        QSet<QString> seen;
        // Checked only after the whole tree is in, because ReadXML stores data-set names without
        // the check SetDataSetName makes.
        const QString repeated = xmllayout::RepeatedDataSet(this, seen);
        if (!repeated.isEmpty())
            throw EKxError(QStringLiteral("-Já existe uma banda usando este dataset: ") + repeated);
    } catch (...) {
        // Clearing comes first because the snapshot leaves out empty Objects and Bands containers,
        // so reading it over the failed tree would keep whatever the failed read added. The
        // original exception is rethrown after the restore.
        ClearAll();
        const std::unique_ptr<TPrintXmlNode> saved = TPrintXmlNode::Parse(before);
        ReadXML(*saved->FindChild(QStringLiteral("Layout")));
        throw;
    }
}

void TXMLLayout::ClearAll()
{
    // Empties every list and the two names; LayoutID and the position and size are left for the
    // next read to set.
    Objects()->FreeAll();
    Bands()->FreeAll();
    m_properties->ReleaseAll();
    m_dataSetName.clear();
    DataSetGroup.clear();
}

TPrintXmlNode* TXMLLayout::WriteXML(TPrintXmlNode* parent) const
{
    // Starts from TLayoutArea rather than TLayoutBand::WriteXML so that LayoutID and DataSetGroup
    // join the band attributes before the children are added. Properties follows Objects and Bands
    // and is written even when empty.
    TPrintXmlNode* node = TLayoutArea::WriteXML(parent);
    WriteBandAttributes(node);
    node->SetAttribute(QStringLiteral("LayoutID"), GetLayoutID());
    node->SetAttribute(QStringLiteral("DataSetGroup"), DataSetGroup);
    WriteBandChildren(node);
    TPrintXmlNode* properties = node->AddChild(QStringLiteral("Properties"));
    for (int i = 0; i < m_properties->Count(); ++i) {
        const TXMLLayoutProperty* property = m_properties->GetProperty(i);
        TPrintXmlNode* element = properties->AddChild(QStringLiteral("Property"));
        element->SetAttribute(QStringLiteral("Name"), property->Name());
        element->SetAttribute(QStringLiteral("Value"), property->Value);
        // A Ranges element is written only for a property with allowed values.
        if (!property->Ranges.isEmpty()) {
            TPrintXmlNode* ranges = element->AddChild(QStringLiteral("Ranges"));
            for (const QString& value : property->Ranges)
                ranges->AddChild(QStringLiteral("Item"))->SetAttribute(QStringLiteral("Value"), value);
        }
    }
    return node;
}

void TXMLLayout::ReadXML(const TPrintXmlNode& node)
{
    TLayoutBand::ReadXML(node);
    SetLayoutID(node.Attribute(QStringLiteral("LayoutID")));
    DataSetGroup = node.Attribute(QStringLiteral("DataSetGroup"));
    // Properties, when present, replaces the list, including the default from the constructor;
    // each property starts empty and takes its values from its Ranges element.
    if (const TPrintXmlNode* properties = node.FindChild(QStringLiteral("Properties"))) {
        m_properties->ReleaseAll();
        for (int i = 0; i < properties->ChildCount(); ++i) {
            const TPrintXmlNode& element = *properties->Child(i);
            TXMLLayoutProperty* property = m_properties->Add(element.Attribute(QStringLiteral("Name")));
            property->Value = element.Attribute(QStringLiteral("Value"));
            if (const TPrintXmlNode* ranges = element.FindChild(QStringLiteral("Ranges"))) {
                property->Ranges.clear();
                for (int j = 0; j < ranges->ChildCount(); ++j)
                    property->Ranges << ranges->Child(j)->Attribute(QStringLiteral("Value"));
            }
        }
    }
}

// ---------------------------------------------------------------- labels and fields

TLayoutLabel::TLayoutLabel(TGRObject* boss)
    : TLayoutArea(boss)
    , m_font(new TLayoutFont(this))
{
    SetTagName(QStringLiteral("Label"));
    // A new label's font is named "default".
    m_font->SetName(QStringLiteral("default"));
    // Font changes come back as this label's own change, so they are validated and passed up the
    // band tree like a move or resize.
    m_font->OnChange = [this] { Changed(nullptr); };
}

TLayoutLabel::~TLayoutLabel()
{
    // The callback captures this label, so it is cleared before the font is deleted.
    m_font->OnChange = nullptr;
    delete m_font;
}

void TLayoutLabel::SetHorzAlign(int value)
{
    if (value == m_horzAlign)
        return;
    m_horzAlign = value;
    Changed(nullptr);
}

void TLayoutLabel::SetVertAlign(int value)
{
    if (value == m_vertAlign)
        return;
    m_vertAlign = value;
    Changed(nullptr);
}

TPrintXmlNode* TLayoutLabel::WriteXML(TPrintXmlNode* parent) const
{
    TPrintXmlNode* node = TLayoutArea::WriteXML(parent);
    node->SetAttribute(QStringLiteral("HorzAlign"), QString::number(m_horzAlign));
    node->SetAttribute(QStringLiteral("VertAlign"), QString::number(m_vertAlign));
    node->SetAttribute(QStringLiteral("PrintMode"), QString::number(PrintMode));
    node->SetAttribute(QStringLiteral("PMString"), PMString);
    node->SetAttribute(QStringLiteral("FontName"), m_font->Name());
    node->SetAttribute(QStringLiteral("FontSize"), QString::number(m_font->Size()));
    node->SetAttribute(QStringLiteral("FontColor"), LayoutColorToString(m_font->Color()));
    node->SetAttribute(QStringLiteral("FontStyle"), LayoutFontStyleToString(m_font->Style()));
    return node;
}

void TLayoutLabel::ReadXML(const TPrintXmlNode& node)
{
    TLayoutArea::ReadXML(node);
    m_horzAlign = ReadInt(node, QStringLiteral("HorzAlign"));
    m_vertAlign = ReadInt(node, QStringLiteral("VertAlign"));
    // PrintMode is optional and defaults to 0. FontSize and FontColor are required, while a
    // missing FontStyle gives no style.
    PrintMode = node.HasAttribute(QStringLiteral("PrintMode")) ? ReadInt(node, QStringLiteral("PrintMode")) : 0;
    PMString = node.Attribute(QStringLiteral("PMString"));
    // The font's callback is set aside while the font is filled, so loading raises no change
    // notice, as with the fields assigned directly. It is put back at the end.
    const std::function<void()> onChange = std::exchange(m_font->OnChange, nullptr);
    m_font->SetName(node.Attribute(QStringLiteral("FontName")));
    m_font->SetSize(ReadInt(node, QStringLiteral("FontSize")));
    if (!node.HasAttribute(QStringLiteral("FontColor")))
        throw EKxError(QStringLiteral("O atributo FontColor do elemento %1 é obrigatório.").arg(node.Name()));
    m_font->SetColor(LayoutColorFromString(node.Attribute(QStringLiteral("FontColor"))));
    m_font->SetStyle(LayoutFontStyleFromString(node.Attribute(QStringLiteral("FontStyle"))));
    m_font->OnChange = onChange;
}

TLayoutField::TLayoutField(TGRObject* boss)
    : TLayoutLabel(boss)
{
    SetTagName(QStringLiteral("Field"));
}

QString TLayoutField::GetDataSetName() const
{
    // A field has no data set of its own: it reports its band's, or an empty name when it has no
    // band.
    const TLayoutBand* parent = GetParent();
    return parent ? parent->DataSetName() : QString();
}

TPrintXmlNode* TLayoutField::WriteXML(TPrintXmlNode* parent) const
{
    TPrintXmlNode* node = TLayoutLabel::WriteXML(parent);
    node->SetAttribute(QStringLiteral("Format"), Format);
    // Wrap is written as True or False. On reading, a missing attribute means false, and ReadBool
    // also accepts numbers.
    node->SetAttribute(QStringLiteral("Wrap"), Wrap ? QStringLiteral("True") : QStringLiteral("False"));
    return node;
}

void TLayoutField::ReadXML(const TPrintXmlNode& node)
{
    TLayoutLabel::ReadXML(node);
    Format = node.Attribute(QStringLiteral("Format"));
    Wrap = node.HasAttribute(QStringLiteral("Wrap"))
               ? xmllayout::ReadBool(node.Attribute(QStringLiteral("Wrap")), QStringLiteral("Wrap"))
               : false;
}
