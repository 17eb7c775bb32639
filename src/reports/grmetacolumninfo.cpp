/*
 * Answers a report column's name, table, description, width, kind and field type from its
 * dictionary column when it has one, and from its own text or fixed defaults when it has none. The
 * kind comes from the domain the manager lists, else from the domain's name, and the field type is
 * derived from the kind. The column owns its node info and each keeps a pointer to the other; the
 * destructor and SetNodeInfo break that link before letting a node go.
 */
#include "grmetacolumninfo.h"

#include "dccolumn.h"
#include "dcdomain.h"
#include "dctable.h"
#include "grnodeinfo.h"

namespace {

// The domain type of a column whose domain the manager does not list: the
// columns read from the database catalogue name the built-in domains.
int DomainTypeByName(const QString& domain)
{
    // Names are matched trimmed and upper-cased, so " bigint" reads as BIGINT and gives an integer
    // domain.
    const QString name = domain.trimmed().toUpper();
    if (name == QLatin1String("CHAR"))
        return TDCDomain::dtChar;
    if (name == QLatin1String("VARCHAR"))
        return TDCDomain::dtVarchar;
    if (name == QLatin1String("INTEGER") || name == QLatin1String("BIGINT"))
        return TDCDomain::dtInteger;
    if (name == QLatin1String("DATE"))
        return TDCDomain::dtDate;
    if (name == QLatin1String("DATETIME"))
        return TDCDomain::dtDateTime;
    if (name == QLatin1String("TEXT"))
        return TDCDomain::dtText;
    if (name == QLatin1String("IMAGE"))
        return TDCDomain::dtImage;
    if (name == QLatin1String("DECIMAL") || name == QLatin1String("QTD_PADRAO") || name == QLatin1String("VALOR_PADRAO"))
        return TDCDomain::dtFloat;
    return 8;
}

} // namespace

TGRMetaColumnInfo::TGRMetaColumnInfo(TGRObject* boss)
    : TGRObjectChild(boss)
{
}

TGRMetaColumnInfo::~TGRMetaColumnInfo()
{
    // The member and the node's back pointer are both cleared before the delete, so neither object
    // points at the other while the node is being freed.
    TGRNodeInfo* info = m_nodeInfo;
    m_nodeInfo = nullptr;
    if (info) {
        info->m_column = nullptr;
        delete info;
    }
}

void TGRMetaColumnInfo::SetNodeInfo(TGRNodeInfo* info)
{
    // Setting the same node again does nothing; otherwise the old node is only detached, its back
    // pointer cleared just when it still names this column, and it is not deleted here.
    if (m_nodeInfo == info)
        return;
    TGRNodeInfo* old = m_nodeInfo;
    m_nodeInfo = info;
    if (old && old->m_column == this)
        old->m_column = nullptr;
    // SetColumn makes the new node point back at this column.
    if (info)
        info->SetColumn(this);
}

QString TGRMetaColumnInfo::ColumnName() const
{
    return DictionaryColumn ? DictionaryColumn->ColumnName : OwnText;
}

QString TGRMetaColumnInfo::TableName() const
{
    if (Calculated)
        return QStringLiteral("_CALCULATED");
    TDCTable* table = DictionaryColumn ? DictionaryColumn->Table() : nullptr;
    return table ? table->TableName : QString();
}

QString TGRMetaColumnInfo::Description() const
{
    // A node's empty text means the column's own description.
    if (m_nodeInfo && !m_nodeInfo->Description.isEmpty())
        return m_nodeInfo->Description;
    if (DictionaryColumn)
        return DictionaryColumn->Description;
    return OwnText;
}

void TGRMetaColumnInfo::SetDescription(const QString& text)
{
    // The text goes to every holder present; because the dictionary column is written too, the
    // change shows through any other info built on that same column.
    if (m_nodeInfo)
        m_nodeInfo->Description = text;
    if (DictionaryColumn)
        DictionaryColumn->Description = text;
    OwnText = text;
}

int TGRMetaColumnInfo::DisplayWidth() const
{
    // A length of 0 or less, or no dictionary column at all, gives the default width of 14.
    if (DictionaryColumn && DictionaryColumn->Length > 0)
        return DictionaryColumn->Length;
    return 14;
}

TGRColumnKind TGRMetaColumnInfo::KindOfDomainType(int domainType)
{
    switch (domainType) {
    case TDCDomain::dtChar:
    case TDCDomain::dtVarchar:
        return ckText;
    case TDCDomain::dtInteger:
        return ckInteger;
    case TDCDomain::dtFloat:
        return ckDecimal;
    case TDCDomain::dtDate:
    case TDCDomain::dtDateTime:
        return ckDate;
    case TDCDomain::dtText:
        return ckMemo;
    case TDCDomain::dtImage:
        return ckImage;
    default:
        return ckOther;
    }
}

TGRColumnKind TGRMetaColumnInfo::ColumnKind() const
{
    // With no dictionary column the kind is decimal, which FieldType turns into ftCurrency.
    if (!DictionaryColumn)
        return ckDecimal;
    TDCDomain* domain = DictionaryColumn->DomainInfo();
    // A domain the manager does not list is typed by its name: "BIGINT" gives dtInteger, hence
    // ckInteger and then ftLargeint.
    return KindOfDomainType(domain ? domain->DataType : DomainTypeByName(DictionaryColumn->Domain));
}

TFieldType TGRMetaColumnInfo::FieldType() const
{
    switch (ColumnKind()) {
    case ckText:
        return ftString;
    case ckInteger:
        // Keys are 64-bit.
        return ftLargeint;
    case ckDecimal:
        return ftCurrency;
    case ckDate:
        return ftTimeStamp;
    case ckImage:
        return ftBlob;
    case ckMemo:
        return ftMemo;
    case ckOther:
        break;
    }
    // A level keeps such a value as text.
    return ftString;
}

TDCRelation* TGRMetaColumnInfo::ForeignKey() const
{
    if (Calculated || !DictionaryColumn)
        return nullptr;
    return DictionaryColumn->FKInfo();
}

bool TGRMetaColumnInfo::IsFK() const
{
    return DictionaryColumn && DictionaryColumn->IsFK;
}

bool TGRMetaColumnInfo::IsPK() const
{
    return DictionaryColumn && DictionaryColumn->IsPK();
}

TDCRelationList* TGRMetaColumnInfo::TableRelations() const
{
    TDCTable* table = DictionaryColumn ? DictionaryColumn->Table() : nullptr;
    return table ? table->Relations() : nullptr;
}
