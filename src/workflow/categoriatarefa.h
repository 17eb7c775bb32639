#pragma once

#include "business.h"

// A category of workflow tasks. The system's own categories are marked fixed
// and cannot be changed; a category the user makes never is.
class TCategoriaTarefa : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_CategoriaTarefa = 1,
        Descricao,
        Fixo,
    };

    Q_INVOKABLE explicit TCategoriaTarefa(QObject* owner = nullptr);
    ~TCategoriaTarefa() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
