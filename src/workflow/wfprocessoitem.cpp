#include "wfprocessoitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TWfProcessoItem::TWfProcessoItem(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(Fk_OcorrenciaTipo);
    SetRequired(Ordem);
}

TWfProcessoItem::~TWfProcessoItem() = default;

void TWfProcessoItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("WfProcessoItem"));
    info->KeyField = QStringLiteral("pk_ProcessoItem");
    info->MasterField = QStringLiteral("Fk_Processo");
    info->GenerateKey = true;
    SetOrderField(QStringLiteral("Ordem"));
    AddFields({
        QStringLiteral("pk_ProcessoItem"), QStringLiteral("Fk_Processo"), QStringLiteral("Fk_OcorrenciaTipo"),
        QStringLiteral("Ordem"), QStringLiteral("Fk_FollowUpHist"), QStringLiteral("LeadTime"),
        QStringLiteral("FK_Depart")
    });
}
