#pragma once

#include "business.h"

// One product line of an FCI registration: the interstate sales, the
// imported part, the import content in percent and the FCI number the
// authority returned (child "RegFciItem" of the registration).
class TRegFciItem : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_regcfiitem = 1,
        Fk_regfci,
        Fk_produto,
        Vlrvendas,
        Vlrparcimport,
        Percimportado,
        Codigofci,
    };

    Q_INVOKABLE explicit TRegFciItem(QObject* owner = nullptr);
    ~TRegFciItem() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
