#include "scitemcusto.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TScItemCusto::TScItemCusto(QObject* owner)
    : TScItemLinha(owner, Quantidade, QStringLiteral("-Objeto Parent Item Pedido não encontrado."))
{
    SetRequired(fk_CentroCusto);
    SetRequired(Quantidade);
    SetFieldValidateEvent(Quantidade, [this](TBusinessFieldInfo*) { return ValidaQuantidade(); });
}

TScItemCusto::~TScItemCusto() = default;

void TScItemCusto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("SCItemCusto"));
    info->KeyField = QStringLiteral("pk_SCItemCusto");
    info->MasterField = QStringLiteral("fk_SCItem");
    AddFields({QStringLiteral("pk_scItemCusto"), QStringLiteral("fk_ScItem"), QStringLiteral("fk_CentroCusto"),
               QStringLiteral("Quantidade")});
}

bool TScItemCusto::ValidaQuantidade()
{
    const TKxDecimal propria = GetFieldAsDecimal(Quantidade);
    if (propria.Sign() <= 0 || propria + QuantidadeOutros > QuantidadeItem()) {
        AddValidationMessage(Quantidade, QStringLiteral("-Total do centro custo está ultrapassando total do item!"));
        return false;
    }
    return true;
}
