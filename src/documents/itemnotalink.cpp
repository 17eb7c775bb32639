/*
 * Return links of a note item, kept under the item through FK_ItemNota. Each new link starts with
 * its transformed-material flag off, and QuantidadeTotal walks all rows to add up what they
 * return.
 */
#include "itemnotalink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemNotaLink::TItemNotaLink(QObject* owner)
    : TBusiness(owner)
{
}

TItemNotaLink::~TItemNotaLink() = default;

void TItemNotaLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemNotaLink"));
    info->KeyField = QStringLiteral("PK_ItemNotaLink");
    info->MasterField = QStringLiteral("FK_ItemNota");
    AddFields({QStringLiteral("pk_itemNotaLink"), QStringLiteral("fk_itemNota"), QStringLiteral("fk_itemNotaDest"), QStringLiteral("quantidade"), QStringLiteral("materialTransformado")});
}

void TItemNotaLink::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    // The flag is written as "0" right after insert, so it reads false until it is set.
    if (code == beAfterInsert)
        SetFieldAsString(materialTransformado, QStringLiteral("0"));
}

TKxDecimal TItemNotaLink::QuantidadeTotal(bool& transformado)
{
    transformado = false;
    TKxDecimal total;
    if (!Active())
        return total;
    TKxDataSet* dados = GetInternalDataSet();
    // The walk moves the cursor, so controls are disabled and the bookmark is pushed; the catch
    // restores both before rethrowing. Example: links of 2 and 3.5 give 5.5.
    dados->DisableControls();
    PushBookmark();
    try {
        for (First(); !Eof(); Next()) {
            total += GetFieldAsDecimal(quantidade);
            if (GetFieldAsBoolean(materialTransformado))
                transformado = true;
        }
    } catch (...) {
        PopBookmark();
        dados->EnableControls();
        throw;
    }
    PopBookmark();
    dados->EnableControls();
    return total;
}
