/*
 * Describes the storage of stock count items: the ContagemEstoqueItem table, keyed by
 * pk_ContagemEstoqueItem with generated keys and tied to its count through Fk_ContagemEstoque as
 * master field.
 */
#include "contagemestoqueitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TContagemEstoqueItem::TContagemEstoqueItem(QObject* owner)
    : TBusiness(owner)
{
}

TContagemEstoqueItem::~TContagemEstoqueItem() = default;

void TContagemEstoqueItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContagemEstoqueItem"));
    info->KeyField = QStringLiteral("pk_ContagemEstoqueItem");
    info->MasterField = QStringLiteral("Fk_ContagemEstoque");
    info->GenerateKey = true;
    // The order of these names gives the TColumn positions callers use, so inserting a name here
    // shifts every later column.
    AddFields({QStringLiteral("PK_ContagemEstoqueItem"), QStringLiteral("Fk_Produto"),
               QStringLiteral("DataContagem1"), QStringLiteral("Contagem1"), QStringLiteral("Invalido1"),
               QStringLiteral("DataContagem2"), QStringLiteral("Contagem2"), QStringLiteral("Invalido2"),
               QStringLiteral("DataContagem3"), QStringLiteral("Contagem3"), QStringLiteral("Invalido3"),
               QStringLiteral("Responsavel1"), QStringLiteral("Responsavel2"), QStringLiteral("Responsavel3"),
               QStringLiteral("Fk_ContagemEstoque"), QStringLiteral("Fk_MovEstq"), QStringLiteral("Obs")});
}

bool TContagemEstoqueItem::Validate()
{
    // Skips the base validation completely while validation is disabled on this object.
    if (ValidationDisabled())
        return true;
    return TBusiness::Validate();
}
