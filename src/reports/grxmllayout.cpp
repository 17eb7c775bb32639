/*
 * Loads a report layout from XML text into bands of panels tied to a stored query. Load reads the
 * page settings and creates one band per element under "Bands", then links bands by "LinkBand" and
 * deletes bands whose link cannot be resolved. It then hands each summarized panel to the band
 * that shows its column, gathers the page-start and page-end bands along the detail chain, and
 * lists every panel once in the reader. The query must be set before Load, because panels and
 * bands resolve their column, parameter and break IDs through it while loading. Linked-band
 * lookups are cached per band.
 */
#include "grxmllayout.h"

#include "grquery.h"
#include "grquerybreak.h"
#include "grqueryparam.h"
#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "grxmlutil.h"
#include "kxexception.h"

namespace {

// A flag of a font style: its value converted by its stored type equals True
// (a Boolean, or -1 as Delphi's True reads as a number; also under "Color").
bool StyleFlag(TGRXMLProp* parent, const QString& path)
{
    // A missing property reads as false.
    TGRXMLProp* prop = parent->FindProp(path);
    if (!prop)
        return false;
    const QVariant value = prop->GetValue();
    // A value already typed Boolean is used as is; otherwise the text is tried as a Boolean word,
    // then as a number where only -1 counts, so a stored 1 reads as false.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    bool flag = false;
    if (TGRXMLProp::TextToBool(prop->Value().trimmed(), &flag))
        return flag;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok && number == -1;
}

// A missing property and text that TextToColor cannot parse both give 0.
qint32 ColorOf(TGRXMLProp* parent, const QString& path)
{
    TGRXMLProp* prop = parent->FindProp(path);
    if (!prop)
        return 0;
    qint32 color = 0;
    return TGRXMLProp::TextToColor(prop->Value().trimmed(), &color) ? color : 0;
}

void ReadBorders(TGRXMLProp* element, TGRBorders& borders)
{
    // Edges are indexed top 0, bottom 1, left 2, right 3, so the write order here differs from the
    // index order.
    borders.Edges[0] = grxml::Flag(element, QStringLiteral("Border.Top"));
    borders.Edges[2] = grxml::Flag(element, QStringLiteral("Border.Left"));
    borders.Edges[3] = grxml::Flag(element, QStringLiteral("Border.Right"));
    borders.Edges[1] = grxml::Flag(element, QStringLiteral("Border.Bottom"));
    borders.Color = ColorOf(element, QStringLiteral("Border.Color"));
    // Width keeps its earlier value when the property is absent, unlike the edges and color, which
    // are always overwritten.
    if (element->FindProp(QStringLiteral("Border.Width")))
        borders.Width = grxml::Integer(element, QStringLiteral("Border.Width"));
}

bool SameName(const QString& a, const QString& b)
{
    // Surrounding spaces and case are ignored, so " Total" matches "total".
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------- objects

TGRXMLLayoutPanel* TGRXMLLayoutPanelList::AddPanel()
{
    auto* panel = AddNew<TGRXMLLayoutPanel>();
    // The panel needs the list's query before LoadFromXML, which resolves column and parameter IDs
    // through it.
    panel->Query = Query;
    return panel;
}

TGRXMLLayoutPanel* TGRXMLLayoutPanelList::Item(int index) const
{
    return static_cast<TGRXMLLayoutPanel*>(GetItem(index));
}

int TGRXMLLayoutPanelList::IndexOfName(const QString& name) const
{
    // The search runs from the end, so when two panels share a name the one added last is found.
    for (int i = Count() - 1; i >= 0; --i) {
        if (SameName(Item(i)->Object_Name, name))
            return i;
    }
    return -1;
}

TGRXMLLayoutPanel* TGRXMLLayoutPanelList::FindByName(const QString& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? nullptr : Item(index);
}

void TGRXMLLayoutPanel::SetClassName(const QString& name)
{
    static const char* const kClasses[] = {"TGRReportLabelPanel", "TGRReportMacroPanel", "TGRQueryColumnPanel",
                                           "TGRReportImagePanel", "TGRReportParamPanel"};
    // The position in kClasses becomes TKind(i), so the array order must follow the enum order.
    // The match ignores case, but the spelling given is what gets stored.
    for (int i = 0; i < 5; ++i) {
        if (name.compare(QLatin1String(kClasses[i]), Qt::CaseInsensitive) == 0) {
            Kind = TKind(i);
            ClassName = name;
            return;
        }
    }
    // An unknown class aborts the whole load with EKxError.
    throw EKxError(QStringLiteral("Classe não reconhecida - ") + name + QStringLiteral(". (TGRXMLLayoutPanel)"));
}

bool TGRXMLLayoutPanel::LoadFromXML(TGRXMLProp* element)
{
    // The class is set first, so Kind is known for the switch below and an unknown class throws
    // before anything else is read.
    SetClassName(grxml::Text(element, QStringLiteral("ClassName")));
    SetID(grxml::Text(element, QStringLiteral("Object_ID")));
    X_Pos = grxml::Integer(element, QStringLiteral("X_Pos"));
    Y_Pos = grxml::Integer(element, QStringLiteral("Y_Pos"));
    X_Size = grxml::Integer(element, QStringLiteral("X_Size"));
    Y_Size = grxml::Integer(element, QStringLiteral("Y_Size"));
    Text = grxml::Text(element, QStringLiteral("Text"));
    ReadBorders(element, Borders);
    Alignment = quint8(grxml::Integer(element, QStringLiteral("Alignment")));
    Function_Code = grxml::Text(element, QStringLiteral("Function_Code"));
    Object_Name = grxml::Text(element, QStringLiteral("Object_Name"));
    // Name and size keep their earlier values when absent or empty; color and the three styles are
    // always overwritten, so a missing style reads as off.
    if (TGRXMLProp* font = element->FindProp(QStringLiteral("Font"))) {
        const QString name = grxml::Text(font, QStringLiteral("Name"));
        if (!name.isEmpty())
            Font.Name = name;
        if (font->FindProp(QStringLiteral("Size")))
            Font.Size = grxml::Integer(font, QStringLiteral("Size"));
        Font.Color = ColorOf(font, QStringLiteral("Color"));
        Font.Bold = StyleFlag(font, QStringLiteral("Style.Bold"));
        Font.Italic = StyleFlag(font, QStringLiteral("Style.Italic"));
        Font.Underline = StyleFlag(font, QStringLiteral("Style.Underline"));
    }
    switch (Kind) {
    case pkMacro:
        IsMacro = grxml::Flag(element, QStringLiteral("IsMacro"));
        break;
    case pkImage:
        // The picture's PNG bytes written as hexadecimal text.
        Picture = QByteArray::fromHex(grxml::Text(element, QStringLiteral("ImageData")).trimmed().toLatin1());
        break;
    case pkColumn: {
        Summarize = grxml::Flag(element, QStringLiteral("Summarize"));
        SummaryMethod = quint8(grxml::Integer(element, QStringLiteral("SummaryMethod")));
        const QString id = grxml::Text(element, QStringLiteral("QueryColumnID"));
        // A blank ID, no query, or an ID naming an object of another type leaves QueryColumn null,
        // and the false result makes the band drop this panel.
        QueryColumn = Query && !id.trimmed().isEmpty() ? dynamic_cast<TGRQueryColumn*>(Query->Columns()->FindByID(id))
                                                       : nullptr;
        return QueryColumn != nullptr;
    }
    case pkParam: {
        const QString id = grxml::Text(element, QStringLiteral("ParamID"));
        // As with columns, the panel is kept only when the ID resolves to a parameter of the
        // query.
        Param = Query && !id.trimmed().isEmpty() ? dynamic_cast<TGRQueryParam*>(Query->Params()->FindByID(id)) : nullptr;
        ValueIndex = grxml::Text(element, QStringLiteral("ValueIndex"));
        return Param != nullptr;
    }
    default:
        break;
    }
    return true;
}

void TGRXMLLayoutPanel::SetValue(const QVariant& value)
{
    Value = value;
    // A macro panel keeps its Text (the macro itself) and stores only the value; other panels show
    // the value's string form.
    if (!IsMacro)
        Text = value.toString();
}

// ---------------------------------------------------------------- bands

TGRXMLLayoutBand* TGRXMLLayoutBandList::AddBand()
{
    auto* band = AddNew<TGRXMLLayoutBand>();
    // The query goes to the band and to both of its panel lists, so panels later added through
    // either list inherit it.
    band->Query = Query;
    band->Objects()->Query = Query;
    band->Summaries()->Query = Query;
    return band;
}

TGRXMLLayoutBand* TGRXMLLayoutBandList::Item(int index) const
{
    return static_cast<TGRXMLLayoutBand*>(GetItem(index));
}

// Returns the first band of the type in list order; with no link given, a band matches whatever
// its link is.
TGRXMLLayoutBand* TGRXMLLayoutBandList::FindBand(int bandType, const TGRXMLLayoutBand* link) const
{
    for (int i = 0; i < Count(); ++i) {
        TGRXMLLayoutBand* band = Item(i);
        if (band->BandType == bandType && (!link || band->LinkBand == link))
            return band;
    }
    return nullptr;
}

TGRXMLLayoutBand* TGRXMLLayoutBandList::PageHeader()
{
    // Only a found header is cached, so a missing header is searched for again on each call; the
    // footer instead records that it was sought, so a missing one stays cached as null.
    if (!m_pageHeader)
        m_pageHeader = FindBand(TGRXMLLayoutBand::btPageHeader);
    return m_pageHeader;
}

TGRXMLLayoutBand* TGRXMLLayoutBandList::PageFooter()
{
    if (!m_pageFooterSought) {
        m_pageFooter = FindBand(TGRXMLLayoutBand::btPageFooter);
        m_pageFooterSought = true;
    }
    return m_pageFooter;
}

void TGRXMLLayoutBandList::ForgetPageBands()
{
    // Must run before the bands are released, or the cached header and footer would point at freed
    // bands.
    m_pageHeader = nullptr;
    m_pageFooter = nullptr;
    m_pageFooterSought = false;
}

TGRXMLLayoutBand::TGRXMLLayoutBand(TGRObject* boss)
    : TGRObjectChild(boss)
    , m_objects(std::make_unique<TGRXMLLayoutPanelList>(this))
    , m_summaries(std::make_unique<TGRXMLLayoutPanelList>(this))
{
}

TGRXMLLayoutBand::~TGRXMLLayoutBand()
{
    // The summary list only refers to panels held by other bands, so it is emptied before the
    // band's own lists go.
    m_summaries->RemoveAll();
}

void TGRXMLLayoutBand::LoadFromXML(TGRXMLProp* element)
{
    ClassName = grxml::Text(element, QStringLiteral("ClassName"));
    SetID(grxml::Text(element, QStringLiteral("Object_ID")));
    Lines = grxml::Integer(element, QStringLiteral("Lines"));
    Columns = grxml::Integer(element, QStringLiteral("Columns"));
    BandType = quint8(grxml::Integer(element, QStringLiteral("BandType")));
    ReadBorders(element, Borders);
    PrintOption = quint8(grxml::Integer(element, QStringLiteral("PrintOption")));
    AfterPrintBand = quint8(grxml::Integer(element, QStringLiteral("AfterPrintBand")));
    BeforePrintBand = quint8(grxml::Integer(element, QStringLiteral("BeforePrintBand")));
    PrintIF = grxml::Text(element, QStringLiteral("PrintIF"));
    if (TGRXMLProp* controls = element->FindProp(QStringLiteral("Controls"))) {
        // Each control gets a panel before loading; on an exception the panel is deleted and the
        // error rethrown, and a panel whose reference does not resolve is silently dropped.
        for (int i = 0; i < grxml::ChildCount(controls); ++i) {
            TGRXMLLayoutPanel* panel = m_objects->AddPanel();
            bool keep = false;
            try {
                keep = panel->LoadFromXML(grxml::Child(controls, i));
            } catch (...) {
                delete panel;
                throw;
            }
            if (!keep)
                delete panel;
        }
    }
    // QueryBreak is set only for a break band that has a QueryBreakID; otherwise it keeps its
    // earlier value.
    if (ClassName.compare(QLatin1String("TGRBreakBand"), Qt::CaseInsensitive) == 0 &&
        element->FindProp(QStringLiteral("QueryBreakID"))) {
        const QString id = grxml::Text(element, QStringLiteral("QueryBreakID"));
        QueryBreak = Query ? dynamic_cast<TGRQueryBreak*>(Query->Breaks()->FindByID(id)) : nullptr;
    }
}

TGRXMLLayoutBand* TGRXMLLayoutBand::GetLinkedBand(int role)
{
    // Role 0 to 3 picks header, footer, summary or sub-detail; any other role gives null.
    static const quint8 kTypes[4] = {btHeader, btFooter, btSummary, btSubDetail};
    if (role < 0 || role > 3)
        return nullptr;
    // The result, including null, is cached per role, so a band linked after the first lookup is
    // not seen. Without a Reader the null result is cached too.
    if (!m_linkedFound[role]) {
        m_linked[role] = Reader ? Reader->Bands()->FindBand(kTypes[role], this) : nullptr;
        m_linkedFound[role] = true;
    }
    return m_linked[role];
}

TGRXMLLayoutBand* TGRXMLLayoutBand::FindColumnBand(const TGRQueryColumn* column)
{
    for (int i = 0; i < m_objects->Count(); ++i) {
        TGRXMLLayoutPanel* panel = m_objects->Item(i);
        // A panel counts only if it shows the column without summarizing it.
        if (panel->QueryColumn == column && !panel->Summarize)
            return this;
    }
    TGRXMLLayoutBand* sub = GetLinkedBand(lrSubDetail);
    // Otherwise the search follows the sub-detail chain; a band linked to itself ends it.
    return sub && sub != this ? sub->FindColumnBand(column) : nullptr;
}

// ---------------------------------------------------------------- reader

TGRXMLLayoutReader::TGRXMLLayoutReader(TGRObject* boss)
    : TGRObject(boss)
    , m_objects(std::make_unique<TGRXMLLayoutPanelList>(this))
    , m_pageStart(std::make_unique<TGRXMLLayoutBandList>(this))
    , m_pageEnd(std::make_unique<TGRXMLLayoutBandList>(this))
    , m_bands(std::make_unique<TGRXMLLayoutBandList>(this))
{
}

TGRXMLLayoutReader::~TGRXMLLayoutReader()
{
    Clear();
}

void TGRXMLLayoutReader::Clear()
{
    // Only the bands own: the other lists let go first.
    m_objects->RemoveAll();
    // The page lists and the flat object list hold pointers owned elsewhere, so they are emptied
    // without deleting anything.
    m_pageStart->RemoveAll();
    m_pageEnd->RemoveAll();
    for (int b = 0; b < m_bands->Count(); ++b)
        m_bands->Item(b)->Summaries()->RemoveAll();
    // The cached page bands are dropped before the bands they point to are released.
    m_bands->ForgetPageBands();
    m_bands->ReleaseAll();
}

void TGRXMLLayoutReader::SetQuery(TGRQuery* query)
{
    // Setting the same query again does nothing. Otherwise the query is pushed to the lists, bands
    // and band panels already loaded.
    if (m_query == query)
        return;
    m_query = query;
    m_objects->Query = query;
    m_bands->Query = query;
    for (int b = 0; b < m_bands->Count(); ++b) {
        TGRXMLLayoutBand* band = m_bands->Item(b);
        band->Query = query;
        band->Objects()->Query = query;
        for (int o = 0; o < band->Objects()->Count(); ++o)
            band->Objects()->Item(o)->Query = query;
    }
}

void TGRXMLLayoutReader::Load(const QString& xml)
{
    // The query is required because panel and break IDs are resolved against it during loading.
    if (!m_query)
        throw EKxError(QStringLiteral("TGRQuery nao definida. (TGRXMLLayoutReader)"));
    Clear();
    Lines = Columns = 0;
    PrintArea = {};
    PaperType = PageOrientation = 0;
    TGRXMLReader reader;
    reader.SetCreateOnSeek(true);
    reader.SetXMLText(xml);
    reader.SetActive(true);
    TGRXMLProp* root = reader.GetRoot();
    TGRXMLProp* master = root ? root->FindProp(QStringLiteral("Master")) : nullptr;
    if (master) {
        Lines = grxml::Integer(master, QStringLiteral("Lines"));
        Columns = grxml::Integer(master, QStringLiteral("Columns"));
        PaperType = quint8(grxml::Integer(master, QStringLiteral("PaperType")));
        PageOrientation = quint8(grxml::Integer(master, QStringLiteral("PageOrientation")));
        PrintArea.Left = grxml::Integer(master, QStringLiteral("PrintArea.Left"));
        PrintArea.Top = grxml::Integer(master, QStringLiteral("PrintArea.Top"));
        PrintArea.Bottom = grxml::Integer(master, QStringLiteral("PrintArea.Bottom"));
        PrintArea.Right = grxml::Integer(master, QStringLiteral("PrintArea.Right"));
        if (TGRXMLProp* bands = master->FindProp(QStringLiteral("Bands"))) {
            // All bands are created before any link is resolved, so a LinkBand may name a band
            // that appears later in the XML.
            for (int i = 0; i < grxml::ChildCount(bands); ++i) {
                TGRXMLLayoutBand* band = m_bands->AddBand();
                band->Reader = this;
                band->LoadFromXML(grxml::Child(bands, i));
            }
            for (int i = 0; i < grxml::ChildCount(bands); ++i) {
                TGRXMLProp* element = grxml::Child(bands, i);
                if (!element->FindProp(QStringLiteral("LinkBand")))
                    continue;
                auto* band = static_cast<TGRXMLLayoutBand*>(
                    m_bands->FindByID(grxml::Text(element, QStringLiteral("Object_ID"))));
                if (!band)
                    continue;
                auto* link = static_cast<TGRXMLLayoutBand*>(
                    m_bands->FindByID(grxml::Text(element, QStringLiteral("LinkBand"))));
                // A band whose LinkBand names no loaded band is deleted; the loop below relies on
                // a deleted band no longer being found by IndexOf.
                if (link)
                    band->LinkBand = link;
                else
                    delete band;
            }
            // A band linked to a band freed above goes too.
            for (bool freed = true; freed;) {
                // The scan restarts after each deletion, so chains collapse: if C was deleted
                // above and B links to C and A links to B, B goes first and A on the next pass.
                freed = false;
                for (int b = 0; b < m_bands->Count() && !freed; ++b) {
                    TGRXMLLayoutBand* band = m_bands->Item(b);
                    if (band->LinkBand && m_bands->IndexOf(band->LinkBand) < 0) {
                        delete band;
                        freed = true;
                    }
                }
            }
        }
    }
    // Summaries and page bands are collected after all deletions, so neither refers to a freed
    // band.
    CollectSummaries();
    CollectPageBands();
    for (int b = 0; b < m_bands->Count(); ++b) {
        TGRXMLLayoutBand* band = m_bands->Item(b);
        for (int o = 0; o < band->Objects()->Count(); ++o)
            m_objects->AddUnique(band->Objects()->Item(o));
    }
}

void TGRXMLLayoutReader::CollectSummaries()
{
    // For each band with a summary band, every summarizing panel goes to the band in its
    // sub-detail chain that shows its column, added once by ID. If no band shows the column, it
    // goes to the band itself.
    for (int b = 0; b < m_bands->Count(); ++b) {
        TGRXMLLayoutBand* band = m_bands->Item(b);
        TGRXMLLayoutBand* summary = band->GetLinkedBand(TGRXMLLayoutBand::lrSummary);
        if (!summary)
            continue;
        for (int o = 0; o < summary->Objects()->Count(); ++o) {
            TGRXMLLayoutPanel* panel = summary->Objects()->Item(o);
            if (!panel->Summarize)
                continue;
            TGRXMLLayoutBand* target = band->FindColumnBand(panel->QueryColumn);
            if (target && target->Summaries()->IndexOfID(panel->GetID()) < 0)
                target->Summaries()->Add(panel);
            else if (!target)
                band->Summaries()->AddUnique(panel);
        }
    }
}

void TGRXMLLayoutReader::CollectPageBands()
{
    // The walk starts at the first detail band and follows sub-detail links; the seen list stops
    // it on a cycle.
    TGRXMLLayoutBand* band = m_bands->FindBand(TGRXMLLayoutBand::btDetail);
    QList<TGRXMLLayoutBand*> seen;
    while (band && !seen.contains(band)) {
        seen << band;
        TGRXMLLayoutBand* header = band->GetLinkedBand(TGRXMLLayoutBand::lrHeader);
        // Headers with PrintOption 1 go to the page start; footers and summaries with PrintOption
        // 2 go to the page end.
        if (header && header->PrintOption == 1)
            m_pageStart->AddUnique(header);
        TGRXMLLayoutBand* footer = band->GetLinkedBand(TGRXMLLayoutBand::lrFooter);
        if (footer && footer->PrintOption == 2)
            m_pageEnd->AddUnique(footer);
        TGRXMLLayoutBand* summary = band->GetLinkedBand(TGRXMLLayoutBand::lrSummary);
        if (summary && summary->PrintOption == 2)
            m_pageEnd->AddUnique(summary);
        band = band->GetLinkedBand(TGRXMLLayoutBand::lrSubDetail);
    }
}
