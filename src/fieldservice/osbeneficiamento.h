#pragma once

#include "business.h"

class TOsCertificado;

// A processing service order: the material of one incoming note item that a
// client sent to be processed, with the quality data of the work. Only an
// open order (status 1) may be changed while validation is on. Child "Cert":
// the certificates of the shipments that returned the goods.
class TOsBeneficiamento : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_OsBenef = 1,
        numero,
        fk_ItemPedidoNota,
        Fk_CliFor,
        Fk_Produto,
        Obs,
        Data,
        Status,
        Qtde,
        CamadaMed,
        Desidrogenacao,
        DtAprovacao,
        Fk_Cooperador_Cq,
        Fk_UnidadeFisica,
        PesoTambor,
        InspVisual,
        SaltSpray,
        Kestemich,
    };

    // The only status in which an order may be edited.
    static constexpr int StatusAberta = 1;

    Q_INVOKABLE explicit TOsBeneficiamento(QObject* owner = nullptr);
    ~TOsBeneficiamento() override;

    TOsCertificado* GetCertificados() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
