#include "cotacaoitemprogentrega.h"

#include "cotacaoitem.h"
#include "scitemprogentlink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxexception.h"

TCotacaoItemProgEntrega::TCotacaoItemProgEntrega(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TScItemProgEntLink>(QStringLiteral("ScItemProgEntLink"));
    SetRequired(Quantidade);
    SetRequired(DataPrevEntrega);
    SetFieldValidateEvent(Quantidade, [this](TBusinessFieldInfo*) { return ValidaQuantidade(); });
}

TCotacaoItemProgEntrega::~TCotacaoItemProgEntrega() = default;

void TCotacaoItemProgEntrega::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("CotacaoItemProgEntrega"));
    info->KeyField = QStringLiteral("pk_CotacaoItemProgEntrega");
    info->MasterField = QStringLiteral("fk_cotacaoItem");
    AddFields({QStringLiteral("pk_CotacaoItemProgEntrega"), QStringLiteral("fk_CotacaoItem"),
               QStringLiteral("Quantidade"), QStringLiteral("QuantidadeEntregue"), QStringLiteral("DataPrevEntrega"),
               QStringLiteral("DataFinalizado"), QStringLiteral("Finalizado"), QStringLiteral("quantidadeTramite")});
}

TScItemProgEntLink* TCotacaoItemProgEntrega::ScItemProgEntLink() const
{
    return FindChild<TScItemProgEntLink>(QStringLiteral("ScItemProgEntLink"));
}

TBusiness* TCotacaoItemProgEntrega::GetItem() const
{
    auto* item = qobject_cast<TBusiness*>(parent());
    if (!item)
        throw EKxError(QStringLiteral("-Objeto Parent Item Pedido não encontrado."));
    return item;
}

TKxDecimal TCotacaoItemProgEntrega::QuantidadeItem() const
{
    return GetItem()->GetFieldAsDecimal(TCotacaoItem::Quantidade);
}

TKxDecimal TCotacaoItemProgEntrega::Soma(int coluna)
{
    TKxDecimal total(0, 4);
    if (!Active())
        return total;
    PushBookmark();
    try {
        for (First(); !Eof(); Next())
            total += GetFieldAsDecimal(coluna);
    } catch (...) {
        PopBookmark();
        throw;
    }
    PopBookmark();
    return total;
}

TKxDecimal TCotacaoItemProgEntrega::TotalQuantidade()
{
    return Soma(Quantidade);
}

TKxDecimal TCotacaoItemProgEntrega::TotalEntregue()
{
    return Soma(QuantidadeEntregue);
}

TKxDecimal TCotacaoItemProgEntrega::QuantidadeRestante()
{
    const TKxDecimal restante = QuantidadeItem() - OutrasQuantidades;
    return restante.Sign() > 0 ? restante : TKxDecimal(0, 4);
}

bool TCotacaoItemProgEntrega::ValidaQuantidade()
{
    if (ValidationDisabled())
        return true;
    const TKxDecimal propria = GetFieldAsDecimal(Quantidade);
    if (propria.Sign() <= 0 || propria + OutrasQuantidades > QuantidadeItem()) {
        AddValidationMessage(Quantidade, QStringLiteral("-Total da programação está ultrapassando total do item!"));
        return false;
    }
    return true;
}

void TCotacaoItemProgEntrega::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    switch (code) {
    case beBeforeEdit:
        OutrasQuantidades = TotalQuantidade() - GetFieldAsDecimal(Quantidade);
        break;
    case beBeforeInsert:
        OutrasQuantidades = TotalQuantidade();
        break;
    case beAfterInsert:
        SetFieldDecimal(Quantidade, QuantidadeRestante());
        break;
    default:
        break;
    }
}
