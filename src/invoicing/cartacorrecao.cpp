#include "cartacorrecao.h"

#include "cartacorrecaoitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TCartaCorrecao::TCartaCorrecao(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(fk_Nota);
    SetRequired(Data);
    AddChild<TCartaCorrecaoItem>(QStringLiteral("Itens"));
}

TCartaCorrecao::~TCartaCorrecao() = default;

TCartaCorrecaoItem* TCartaCorrecao::GetItens() const
{
    return FindChild<TCartaCorrecaoItem>(QStringLiteral("Itens"));
}

void TCartaCorrecao::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("CARTACORRECAO"));
    info->KeyField = QStringLiteral("pk_CartaCorrecao");
    AddFields({QStringLiteral("pk_CartaCorrecao"), QStringLiteral("fk_Nota"), QStringLiteral("Data"),
               QStringLiteral("Saida")});
}
