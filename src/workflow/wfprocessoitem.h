#pragma once

#include "business.h"

// A stage of a workflow process: an occurrence type in its place in the
// process, with the follow-up history it records, its lead time and the
// contacts' department it concerns.
class TWfProcessoItem : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ProcessoItem = 1,
        Fk_Processo,
        Fk_OcorrenciaTipo,
        Ordem,
        Fk_FollowUpHist,
        LeadTime,
        FK_Depart,
    };

    Q_INVOKABLE explicit TWfProcessoItem(QObject* owner = nullptr);
    ~TWfProcessoItem() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
