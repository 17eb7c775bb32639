#pragma once

#include "business.h"

class TEcf_Red_Z_Total;

// A Z reduction of a fiscal printer, saved with its totalizers.
class TEcf_Red_Z : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_Reducao = 1,
        Fk_Ecf,
        DataMov,
        CRO,
        CRZ,
        Coo_Fin,
        Vlr_Final,
        Vlr_Bruto,
    };

    Q_INVOKABLE explicit TEcf_Red_Z(QObject* owner = nullptr);
    ~TEcf_Red_Z() override;
    TEcf_Red_Z_Total* GetTotalizadores() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
