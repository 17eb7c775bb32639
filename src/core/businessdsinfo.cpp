/*
 * Keeps one table a business object declares: its name, stored trimmed and upper-cased and used as
 * its ID, checked against the other entries of the same list, and a data set made on the first
 * call to DataSet with its refresh cache off. The owning business object is reached through the
 * list, and is nullptr when there is no list.
 */
#include "businessdsinfo.h"

#include "business.h"
#include "businessdsinfolist.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "nomemaiusculo.h"

TBusinessDSInfo::TBusinessDSInfo(TBusinessDSInfoList* list) : TGRObjectChild(list), m_list(list) {}

TKxDataSet* TBusinessDSInfo::DataSet() const
{
    if (!m_dataSet) {
        m_dataSet = std::make_unique<TKxDataSet>();
        // The object assigns keys itself (SetDefaultKeys), never the data set.
        m_dataSet->SetRefreshCache(false);
    }
    return m_dataSet.get();
}

TBusinessDSInfo::~TBusinessDSInfo() = default;

TBusiness* TBusinessDSInfo::Business() const
{
    return m_list ? m_list->Business() : nullptr;
}

void TBusinessDSInfo::SetTableName(const QString& name)
{
    // Each other entry's stored upper-case name is compared without regard to case; the error
    // shows the name as the caller gave it, before trimming.
    const QString upper = KxNomeMaiusculo(name.trimmed());
    if (m_list) {
        for (int i = 0; i < m_list->Count(); ++i) {
            TBusinessDSInfo* other = m_list->Item(i);
            if (other && other != this && other->m_tableName.compare(upper, Qt::CaseInsensitive) == 0) {
                throw EKxError(QStringLiteral("-Tabela %1 já definida na classe %2.")
                                   .arg(name, Business() ? Business()->ClassName() : QString()));
            }
        }
    }
    m_tableName = upper;
    SetID(upper);
}
