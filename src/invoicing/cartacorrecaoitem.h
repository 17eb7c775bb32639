#pragma once

#include "business.h"

// One occurrence of a correction letter: what was found and the error.
class TCartaCorrecaoItem : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_CartaCorrecaoItem = 1,
        fk_cartaCorrecao,
        DescricaoOcorrencia,
        DescricaoErro,
        Fk_OcorrenciaCartaCorrecao,
    };

    Q_INVOKABLE explicit TCartaCorrecaoItem(QObject* owner = nullptr);
    ~TCartaCorrecaoItem() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
