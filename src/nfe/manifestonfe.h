#pragma once

#include "business.h"

// An NF-e addressed to the company as the national distribution listed it,
// with the recipient's manifest state (table MANIFESTONFE).
class TManifestoNfe : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_manifesto = 1,
        Fk_empresa,
        Datahora,
        Xml,
        Situacao,
        Justificativa,
        ChaveNFe,
        NSU,
        CnpjEmit,
        NomeEmit,
        IeEmit,
        DtEmiss,
        Valor,
        NumNFe,
        Serie,
    };

    // Manifest states.
    static constexpr const char* SemManifesto = "0";

    Q_INVOKABLE explicit TManifestoNfe(QObject* owner = nullptr);
    ~TManifestoNfe() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
