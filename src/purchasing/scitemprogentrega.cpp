#include "scitemprogentrega.h"

#include "rmitemprogentlink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TScItemProgEntrega::TScItemProgEntrega(QObject* owner)
    : TScItemLinha(owner, quantidade, QStringLiteral("-Objeto Parent Item SC não encontrado."))
{
    AddChild<TRmItemProgEntLink>(QStringLiteral("RmItemProgEntLink"));
    SetRequired(quantidade);
    SetRequired(dataPrevEntrega);
    SetFieldValidateEvent(quantidade, [this](TBusinessFieldInfo*) { return ValidaQuantidade(); });
}

TScItemProgEntrega::~TScItemProgEntrega() = default;

void TScItemProgEntrega::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ScItemProgEntrega"));
    info->KeyField = QStringLiteral("pk_ScItemProgEntrega");
    info->MasterField = QStringLiteral("fk_ScItem");
    AddFields({QStringLiteral("pk_ScItemProgEntrega"), QStringLiteral("fk_ScItem"), QStringLiteral("quantidade"),
               QStringLiteral("quantidadeTramite"), QStringLiteral("quantidadeEntregue"),
               QStringLiteral("dataPrevEntrega"), QStringLiteral("finalizado"), QStringLiteral("dataFinalizado")});
}

TRmItemProgEntLink* TScItemProgEntrega::RmItemProgEntLink() const
{
    return FindChild<TRmItemProgEntLink>(QStringLiteral("RmItemProgEntLink"));
}

bool TScItemProgEntrega::ValidaQuantidade()
{
    if (ValidationDisabled())
        return true;
    if (GetFieldAsDecimal(quantidade).Sign() <= 0 || QuantidadeOutros > QuantidadeItem()) {
        AddValidationMessage(quantidade, QStringLiteral("-Total da programação está ultrapassando total do item!"));
        return false;
    }
    return true;
}
