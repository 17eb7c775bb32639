#pragma once

#include "business.h"

// Link of a commission line to the payable title that pays it (child
// "ComissoesLinkCPag"); it lives and dies with the line.
class TComissoesLinkCPag : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ComissaoLinkCpag = 1,
        fk_Comissao,
        fk_CPag,
    };

    Q_INVOKABLE explicit TComissoesLinkCPag(QObject* owner = nullptr);
    ~TComissoesLinkCPag() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
