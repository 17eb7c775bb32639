#include "cartacorrecaoitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TCartaCorrecaoItem::TCartaCorrecaoItem(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(fk_cartaCorrecao);
    SetRequired(DescricaoOcorrencia);
    SetRequired(DescricaoErro);
}

TCartaCorrecaoItem::~TCartaCorrecaoItem() = default;

void TCartaCorrecaoItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("CARTACORRECAOITEM"));
    info->KeyField = QStringLiteral("pk_CartaCorrecaoItem");
    info->MasterField = QStringLiteral("Fk_cartaCorrecao");
    AddFields({QStringLiteral("pk_CartaCorrecaoItem"), QStringLiteral("fk_cartaCorrecao"),
               QStringLiteral("DescricaoOcorrencia"), QStringLiteral("DescricaoErro"),
               QStringLiteral("Fk_OcorrenciaCartaCorrecao")});
}
