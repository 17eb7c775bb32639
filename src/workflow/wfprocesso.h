#pragma once

#include "business.h"

class TWfProcessoItem;

// A workflow process: a description and its ordered stages, the child
// "ProcessoItem". A process is saved only with at least one stage.
class TWfProcesso : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_Processo = 1,
        Descricao,
    };

    Q_INVOKABLE explicit TWfProcesso(QObject* owner = nullptr);
    ~TWfProcesso() override;

    TWfProcessoItem* GetItens() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    bool Validate() override;
    void ChildEvent(TBusiness* child, quint8 code) override;
};
