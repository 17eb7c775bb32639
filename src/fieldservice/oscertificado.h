#pragma once

#include "business.h"

// The quality certificate of one shipment that returned processed goods:
// the outgoing note's number, the quantity and unit returned, and the
// results of the tests (child "Cert" of a processing service order).
class TOsCertificado : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_OsCertificado = 1,
        Fk_OsBenef,
        CamadaMed,
        Desidrogenacao,
        DtAprovacao,
        Fk_Coop_Cq,
        InspVisual,
        SaltSpray,
        Kestemich,
        NotaNumero,
        Qtde,
        UN,
    };

    Q_INVOKABLE explicit TOsCertificado(QObject* owner = nullptr);
    ~TOsCertificado() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    // A certificate records what was shipped; it has no rule of its own.
    bool Validate() override { return true; }
};
