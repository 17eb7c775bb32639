#pragma once

#include "business.h"

class TECFFiscal;

// One imported day of a fiscal printer; the summary map gives it its number.
class TECF : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_ecf = 1,
        Mfd,
        ContadorCF,
        Vlr_Cancelamento,
        Vlr_Descontos,
        Vlr_ISS,
        COO,
        CF_Inicial,
        CF_Final,
        CRO,
        Fk_empresa,
        NumeroMapa,
        fk_natoperpadrao,
        fk_natopersubst,
        Ecf,
    };

    Q_INVOKABLE explicit TECF(QObject* owner = nullptr);
    ~TECF() override;
    TECFFiscal* GetFiscal() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
