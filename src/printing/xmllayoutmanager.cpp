#include "xmllayoutmanager.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "xmllayout.h"

std::unique_ptr<TKxDataSet> TXMLLayoutManager::OpenLayouts(const QString& key)
{
    QString sql = QStringLiteral("SELECT * FROM LAYOUTSXML");
    if (!key.isEmpty())
        sql += QStringLiteral(" WHERE PK_LAYOUTSXML = :PK_LAYOUTSXML");
    std::unique_ptr<TKxDataSet> dataSet(TKxDataSet::CreateQuery(sql));
    if (!key.isEmpty())
        dataSet->SetParamByName(QStringLiteral("PK_LAYOUTSXML"), key);
    dataSet->Open();
    return dataSet;
}

std::unique_ptr<TGRObjectChildList> TXMLLayoutManager::GetLayoutList()
{
    auto list = std::make_unique<TGRObjectChildList>();
    const std::unique_ptr<TKxDataSet> dataSet = OpenLayouts();
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        auto* info = new TLayoutInfo(list.get());
        info->LayoutKey = dataSet->FieldByName(QStringLiteral("PK_LAYOUTSXML"))->AsString();
        info->LayoutName = dataSet->FieldByName(QStringLiteral("NOME"))->AsString();
        list->Add(info);
    }
    return list;
}

bool TXMLLayoutManager::LoadLayout(const QString& key, TXMLLayout* layout)
{
    if (key.trimmed().isEmpty())
        return false;
    const std::unique_ptr<TKxDataSet> dataSet = OpenLayouts(key);
    if (dataSet->RecordCount() == 0)
        return false;
    layout->LoadFromXML(dataSet->FieldByName(QStringLiteral("XML"))->AsString());
    return true;
}
