/*
 * Builds the property entries that the layout screen lists for a design object, and converts flags
 * and colours to and from the Portuguese words those lists show. Each entry keeps its allowed
 * values in its own TGRValues and reports them as text through Choices. Colours are first matched
 * against a fixed table of four words and otherwise fall back to the layouts' colour text.
 */
#include "grpublishedprops.h"

#include "grvalues.h"
#include "grxmlprop.h"

TGRPublishedProp::TGRPublishedProp(TGRObject* boss)
    : TGRObjectChild(boss)
    , m_values(std::make_unique<TGRValues>(this))
{
}

TGRPublishedProp::~TGRPublishedProp() = default;

QStringList TGRPublishedProp::Choices() const
{
    // Each stored value is turned into its text form, in the order the values are held, so a list
    // of choices comes back as it was added.
    QStringList out;
    for (const QVariant& value : m_values->Values())
        out << value.toString();
    return out;
}

TGRPublishedProp* TGRPublishedProps::AddProp(const QString& caption, const QString& value,
                                             const QStringList& choices)
{
    auto* prop = AddNew<TGRPublishedProp>();
    prop->Name = caption;
    prop->Value = value;
    prop->Values()->AddStrings(choices);
    return prop;
}

TGRPublishedProp* TGRPublishedProps::FindProp(const QString& caption) const
{
    // Walking backwards means that when two entries share a caption, the one added later is the
    // one found.
    for (int i = Count() - 1; i >= 0; --i) {
        if (Item(i)->Name.compare(caption, Qt::CaseInsensitive) == 0)
            return Item(i);
    }
    return nullptr;
}

QString TGRPublishedProps::ValueOf(const QString& caption) const
{
    const TGRPublishedProp* prop = FindProp(caption);
    return prop ? prop->Value : QString();
}

void TGRPublishedProps::SortByName()
{
    // Insertion sort through Exchange, so the list's holders stay right.
    for (int i = 1; i < Count(); ++i) {
        // Strict greater-than keeps entries with equal captions in their original order. The
        // comparison is case-sensitive, so "Z" sorts before "a".
        for (int j = i; j > 0 && Item(j - 1)->Name.compare(Item(j)->Name, Qt::CaseSensitive) > 0; --j)
            Exchange(j - 1, j);
    }
}

QString TGRPublishedProps::YesNo(bool value)
{
    return value ? QStringLiteral("Sim") : QStringLiteral("Não");
}

QStringList TGRPublishedProps::YesNoChoices()
{
    return {QStringLiteral("Sim"), QStringLiteral("Não")};
}

namespace {

struct TGrColorWord {
    qint32 color;
    const char16_t* word;
};

// Both directions use this table. ColorWord matches values exactly, and ColorFromWord matches
// words without regard to case.
constexpr TGrColorWord kGrColorWords[] = {
    {0, u"Preto"}, {255, u"Vermelho"}, {32768, u"Verde"}, {16711680, u"Azul"}};

} // namespace

QString TGRPublishedProps::ColorWord(qint32 color)
{
    for (const TGrColorWord& entry : kGrColorWords) {
        if (entry.color == color)
            return QString::fromUtf16(entry.word);
    }
    // Any value that is not in the table is written as the layouts' colour text rather than as a
    // word.
    return TGRXMLProp::ColorToText(color);
}

qint32 TGRPublishedProps::ColorFromWord(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const TGrColorWord& entry : kGrColorWords) {
        if (trimmed.compare(QString::fromUtf16(entry.word), Qt::CaseInsensitive) == 0)
            return entry.color;
    }
    qint32 color = 0;
    // Text that is neither a table word nor readable colour text yields 0, which is also the value
    // the first table entry gives.
    return TGRXMLProp::TextToColor(trimmed, &color) ? color : 0;
}

QStringList TGRPublishedProps::ColorChoices()
{
    // These are the same four words as the table, listed in a different order.
    return {QStringLiteral("Preto"), QStringLiteral("Azul"), QStringLiteral("Vermelho"), QStringLiteral("Verde")};
}
