#pragma once

#include "business.h"

class TMDFeItem;
class TMDFe_Uf_Perc;

// An MDF-e record: the vehicle, driver and insurance of one trip, the states
// it crosses ("MFDePerc"), the NF-e it carries ("MFDeItem") and what the
// authority answered. Once authorised, cancelled or closed it is no longer
// edited, except by the status updates of the transmission, which switch
// validation off around their own change.
class TMdfeTransp : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_mdfe = 1,
        Fk_empresa,
        Fk_serie,
        Numero,
        Datahoraemis,
        Fk_uf_ini,
        Fk_uf_fin,
        Rntcr,
        Ciot,
        Veic_cod,
        Veic_tp_carroc,
        Veic_placa,
        Veic_uf,
        Veic_tipo,
        Veic_capac_kg,
        Veic_capac_m3,
        Veic_tara_kg,
        Nome_condutor,
        Cpf_condutor,
        Status,
        Recibo,
        Xml,
        ChaveMDFe,
        Protocolo,
        RespSeguro,
        CpfCnpj,
        CnpjSeg,
        Apolice,
        Seguradora,
        SegAverbacao,
        Obs,
    };

    static constexpr int StatusNovo = 1;
    static constexpr int StatusAutorizado = 100;
    static constexpr int StatusCancelado = 101;
    static constexpr int StatusEncerrado = 132;

    Q_INVOKABLE explicit TMdfeTransp(QObject* owner = nullptr);
    ~TMdfeTransp() override;

    TMDFeItem* GetItens() const;
    TMDFe_Uf_Perc* GetPercurso() const;
    // Authorised, cancelled and closed manifests are the authority's record.
    static bool Bloqueado(int status);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
