/*
 * Keeps the dictionary's domains as one list that starts with built-in entries, can be replaced
 * wholesale from an XML document and written back to one. LoadFromXML parses every child of the
 * Domains element into plain records before touching the list, so a thrown error leaves the list
 * intact. Masks are resolved on request, and a numeric mask is generated from the decimals when a
 * domain has none. RefreshMasks copies three masks into cached fields, so it must run again after
 * any load or edit.
 */
#include "dcdomainlist.h"

#include "dcxmlvalue.h"
#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "kxexception.h"

#include <QVector>

namespace {

// Plain copy of one parsed domain, held until the whole document has been read.
struct TDcDomainLoad {
    QString Name;
    quint8 DataType;
    QString Mask;
    int Length;
    int Decimals;
    double RangeStart;
    double RangeEnd;
    bool IsMultLevel;
    bool AllowLength;
    bool AllowScale;
};

} // namespace

// The built-ins must exist before RefreshMasks runs, or the cached masks and decimals would start
// empty and 0.
TDCDomainList::TDCDomainList(TGRObject* boss) : TDCObjectList<TDCDomain>(boss)
{
    AddBuiltIns();
    RefreshMasks();
}

// Both sides are trimmed and compared without regard to case, so " decimal " finds DECIMAL. With
// duplicate names the first one added wins, and empty slots are skipped.
TDCDomain* TDCDomainList::FindByName(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < Count(); ++i) {
        TDCDomain* domain = Item(i);
        if (domain && domain->Name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return domain;
    }
    return nullptr;
}

// Appends without checking for an existing name; RangeStart, RangeEnd and IsMultLevel keep their
// defaults of 0 and false.
TDCDomain* TDCDomainList::AddDomain(const QString& name, quint8 dataType, const QString& mask, int length,
                                    int decimals, bool allowLength, bool allowScale)
{
    TDCDomain* domain = AddItem();
    domain->Name = name;
    domain->DataType = dataType;
    domain->Mask = mask;
    domain->Length = length;
    domain->Decimals = decimals;
    domain->AllowLength = allowLength;
    domain->AllowScale = allowScale;
    return domain;
}

// Appends twelve entries after whatever the list already holds. QTD_PADRAO and VALOR_PADRAO share
// one mask with five decimals, and DECIMAL has two. Only CHAR, VARCHAR and the three float-typed
// entries allow a length.
void TDCDomainList::AddBuiltIns()
{
    using D = TDCDomain;
    const QString money = QStringLiteral("###,###,##0.00000");
    AddDomain(QStringLiteral("CHAR"), D::dtChar, QString(), 1, 0, true, false);
    AddDomain(QStringLiteral("VARCHAR"), D::dtVarchar, QString(), 15, 0, true, false);
    AddDomain(QStringLiteral("DATE"), D::dtDate, QString(), 0, 0, false, false);
    AddDomain(QStringLiteral("DATETIME"), D::dtDateTime, QString(), 0, 0, false, false);
    AddDomain(QStringLiteral("DATAEMISSAO"), D::dtDateTime, QString(), 0, 0, false, false);
    AddDomain(QStringLiteral("INTEGER"), D::dtInteger, QString(), 0, 0, false, false);
    AddDomain(QStringLiteral("DECIMAL"), D::dtFloat, QStringLiteral("##,###,###,##0.00"), 15, 2, true, true);
    AddDomain(QStringLiteral("TEXT"), D::dtText, QString(), 0, 0, false, false);
    AddDomain(QStringLiteral("IMAGE"), D::dtImage, QString(), 0, 0, false, false);
    AddDomain(QStringLiteral("QTD_PADRAO"), D::dtFloat, money, 15, 5, true, true);
    AddDomain(QStringLiteral("VALOR_PADRAO"), D::dtFloat, money, 15, 5, true, true);
    AddDomain(QStringLiteral("BIGINT"), D::dtInteger, QString(), 0, 0, false, false);
}

// Each child of the root's Domains element becomes one domain, in document order. The ranges are
// read as integers, so fractions do not survive a round trip.
void TDCDomainList::LoadFromXML(const QString& text)
{
    TGRXMLReader reader;
    reader.SetXMLText(text);
    reader.SetActive(true);
    TGRXMLProp* root = reader.GetRoot();
    TGRXMLProp* domains = root->FindProp(QStringLiteral("Domains"));
    if (!domains) {
        throw EKxError(QStringLiteral("Dominios não encontrados na String XML Passada! %1")
                           .arg(QStringLiteral("TDCDomainList")));
    }

    // Read everything first: a bad document leaves the list as it was.
    QVector<TDcDomainLoad> loaded;
    for (int i = 0; i < domains->Children()->Count(); ++i) {
        TGRXMLProp* item = domains->Children()->GetItem(i);
        if (!item)
            continue;
        loaded.append({DcXmlText(item, QStringLiteral("Name")),
                       static_cast<quint8>(DcXmlInteger(item, QStringLiteral("Type"))),
                       DcXmlText(item, QStringLiteral("Mask")),
                       static_cast<int>(DcXmlInteger(item, QStringLiteral("Length"))),
                       static_cast<int>(DcXmlInteger(item, QStringLiteral("Decimals"))),
                       static_cast<double>(DcXmlInteger(item, QStringLiteral("RangeStart"))),
                       static_cast<double>(DcXmlInteger(item, QStringLiteral("RangeEnd"))),
                       DcXmlBoolean(item, QStringLiteral("IsMultLevel")),
                       DcXmlBoolean(item, QStringLiteral("AllowLength")),
                       DcXmlBoolean(item, QStringLiteral("AllowScale"))});
        // A domain saved without a Name value takes its element's name instead.
        if (loaded.last().Name.isEmpty())
            loaded.last().Name = item->Name();
    }

    // The stamp is taken only after every child was read. Clear also drops the built-ins. Version
    // is left to the caller, and the cached masks stay stale until RefreshMasks runs.
    UpdateUser = DcXmlText(root, QStringLiteral("UpdateUser"));
    UpdateDate = DcXmlDateTime(root, QStringLiteral("UpdateDate"));
    Clear();
    for (const TDcDomainLoad& d : std::as_const(loaded)) {
        TDCDomain* domain = AddDomain(d.Name, d.DataType, d.Mask, d.Length, d.Decimals, d.AllowLength, d.AllowScale);
        domain->RangeStart = d.RangeStart;
        domain->RangeEnd = d.RangeEnd;
        domain->IsMultLevel = d.IsMultLevel;
    }
}

// Builds a fresh document with the stamp on the root and one element under Domains for each
// domain, in list order.
QString TDCDomainList::SaveToXML() const
{
    const QString sString = QStringLiteral("String");
    const QString sInteger = QStringLiteral("Integer");
    const QString sBoolean = QStringLiteral("Boolean");

    TGRXMLReader reader;
    reader.SetActive(true);
    TGRXMLProp* root = reader.GetRoot();
    DcXmlSet(root, QStringLiteral("UpdateUser"), sString, UpdateUser);
    DcXmlSetDateTime(root, QStringLiteral("UpdateDate"), UpdateDate);
    TGRXMLProp* domains = DcXmlNode(root, QStringLiteral("Domains"));
    for (int i = 0; i < Count(); ++i) {
        const TDCDomain* domain = Item(i);
        if (!domain)
            continue;
        // The fallback element name counts from 1 by list position, so a skipped empty slot still
        // uses up its number.
        TGRXMLProp* item = DcXmlNode(domains, DcXmlElementName(domain->Name, QStringLiteral("Domain%1").arg(i + 1)));
        DcXmlSet(item, QStringLiteral("Name"), sString, domain->Name);
        DcXmlSet(item, QStringLiteral("Type"), sInteger, domain->DataType);
        DcXmlSet(item, QStringLiteral("Mask"), sString, domain->Mask);
        DcXmlSet(item, QStringLiteral("Length"), sInteger, domain->Length);
        DcXmlSet(item, QStringLiteral("Decimals"), sInteger, domain->Decimals);
        // The cast drops any fraction: a RangeEnd of 9.75 is written as 9.
        DcXmlSet(item, QStringLiteral("RangeStart"), sInteger, static_cast<qint64>(domain->RangeStart));
        DcXmlSet(item, QStringLiteral("RangeEnd"), sInteger, static_cast<qint64>(domain->RangeEnd));
        DcXmlSet(item, QStringLiteral("IsMultLevel"), sBoolean, domain->IsMultLevel);
        DcXmlSet(item, QStringLiteral("AllowLength"), sBoolean, domain->AllowLength);
        DcXmlSet(item, QStringLiteral("AllowScale"), sBoolean, domain->AllowScale);
    }
    return reader.GetXMLText();
}

// Not const because a generated mask is stored back into the domain.
QString TDCDomainList::GetDomainMask(const QString& name)
{
    TDCDomain* domain = FindByName(name);
    // A mask of only spaces counts as none; a real mask is returned as stored, untrimmed.
    if (domain && !domain->Mask.trimmed().isEmpty())
        return domain->Mask;
    QString mask = QStringLiteral("#,###,###,###,##0");
    // For example, 3 decimals give "#,###,###,###,##0.000". An unknown name gets the bare mask,
    // which is stored nowhere.
    if (domain && domain->Decimals > 0)
        mask += QLatin1Char('.') + QString(domain->Decimals, QLatin1Char('0'));
    if (domain)
        domain->Mask = mask;
    return mask;
}

int TDCDomainList::GetDomainDecimals(const QString& name) const
{
    const TDCDomain* domain = FindByName(name);
    // Only exactly 0 falls back to 2; any other stored value is returned as it is.
    return domain && domain->Decimals != 0 ? domain->Decimals : 2;
}

void TDCDomainList::RefreshMasks()
{
    // A missing standard domain caches an empty mask and 0 decimals instead of keeping the old
    // values.
    const auto read = [this](const char* name, QString& mask, int& decimals) {
        const TDCDomain* domain = FindByName(QLatin1String(name));
        mask = domain ? domain->Mask : QString();
        decimals = domain ? domain->Decimals : 0;
    };
    read("QTD_PADRAO", MaskQtd, DecimalsQtd);
    read("VALOR_PADRAO", MaskValor, DecimalsValor);
    read("DECIMAL", MaskDecimal, DecimalsDecimal);
}
