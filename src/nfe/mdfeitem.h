#pragma once

#include "business.h"

// One NF-e a manifest carries: the outgoing note and its access key.
class TMDFeItem : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_mdfeitem = 1,
        Fk_mdfe,
        Fk_pedidonota,
        Chv_nfe,
        Ibge,
        Municipio,
    };

    Q_INVOKABLE explicit TMDFeItem(QObject* owner = nullptr);
    ~TMDFeItem() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
