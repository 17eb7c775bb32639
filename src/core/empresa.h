#pragma once

#include "business.h"

#include <QPointer>

class TMunicipio;
class TPrefComercial;

// A company (establishment) of the installation, with its commercial
// preferences and its municipality loaded on demand.
class TEmpresa : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_Empresas = 1,
        NomeEmpresa,
        Fk_Municipio,
        Fk_Preferencia,
        fk_uf,
        tipoPessoa,
        fk_empDestCpag,
        fk_empDestCRec,
        fk_matriz,
        ie,
        endereco,
        numero,
        complemento,
        bairro,
        cep,
        ddd,
        telefone,
        optanteSimples,
        fk_atividadeEmpresa,
        fk_finPreferencia,
        CNPJ,
        TipoLucro,
        ccm,
        msgsimples,
        TetoSimples,
        CNAE,
        ProximaChec,
        CodigoAtividadePrefeitura,
        AliqSimples,
        LinkNFSePref,
    };

    Q_INVOKABLE explicit TEmpresa(QObject* owner = nullptr);
    ~TEmpresa() override;

    // The preferences of Fk_Preferencia (a null key reads as 0); the same object
    // on every call, loaded again only when the key changed.
    TPrefComercial* GetPrefComercial();
    // The municipality of Fk_Municipio, kept the same way.
    TMunicipio* GetMunicipio();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;

private:
    QPointer<TPrefComercial> m_prefComercial;
    QPointer<TMunicipio> m_municipio;
};
