#pragma once

#include "business.h"

class TCliForContato;
class TCliForEndereco;

// A party of the company group (client, pre-client, supplier, carrier, seller,
// representative; several roles at once), with its addresses (child
// "Enderecos") and contacts (child "Contato"). Orders, notes, contracts and
// the tax engine load a party by key and walk its addresses.
class TCliForGeneric : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_clifor = 1,
        nome,
        fk_condPagto,
        diaFixoVenc,
        percEncargo,
        cliente,
        fornecedor,
        transportadora,
        vendedor,
        representante,
        receitaDespesa,
        preCliente,
        tipoPessoa,
        CPF,
        RG,
        fk_tabPreco,
        fk_matriz,
        transportadorapropria,
        situacao,
        ZFM,
        desdobramentoIpi,
        diaFixoVencimentoSemana,
        fk_atividadeEmpresa,
        nomeresumido,
        datacadastro,
        fk_perfil,
        referencia,
        email,
        subtributaria,
        cadempresa,
        orgaoPublico,
        homePage,
        fone,
        fk_filtro1,
        fk_filtro2,
        fk_filtro3,
        fk_filtro4,
        fk_filtro5,
        fk_filtro6,
        fk_filtro7,
        fk_filtro8,
        fk_filtro9,
        fk_filtro10,
        desdobramentoSubsTrib,
        AliqBeneficiamento,
        OptanteSimples,
        DescontoNegociado,
    };

    Q_INVOKABLE explicit TCliForGeneric(QObject* owner = nullptr);
    ~TCliForGeneric() override;

    TCliForEndereco* GetEnderecos() const;
    TCliForContato* GetContatos() const;

    // The party's flags in ALLCLIFORCONFIG ("1" yes, "0" no); "" when the party
    // has no configuration row. Callers take anything but "1" as no.
    QString GetConsumidorFinal();
    QString GetRecebeEmailResumoFat();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;

private:
    QString ConfigValue(const QString& column);
};
