#pragma once

#include "business.h"

// Link of a commission line to the receivable title it depends on (child
// "ComissoesLinkCRec"); it lives and dies with the line.
class TComissoesLinkCRec : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ComissaoLinkCRec = 1,
        fk_Comissao,
        fk_CRec,
    };

    Q_INVOKABLE explicit TComissoesLinkCRec(QObject* owner = nullptr);
    ~TComissoesLinkCRec() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
