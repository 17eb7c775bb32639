#pragma once

#include "business.h"

// An instalment from which a seller of the contract is paid.
class TContratoVendedorParcela : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { pk_contratoVendedorParc = 1, fk_contratoVendedor, parcela };

    Q_INVOKABLE explicit TContratoVendedorParcela(QObject* owner = nullptr);
    ~TContratoVendedorParcela() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// A seller of a contract, with the instalments he is paid on.
class TContratoVendedor : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { pk_contratoVendedor = 1, fk_contrato, fk_vendedor, escopoComissao, percComissao, percBaseComissao, valorFixoComissao, observacao };

    Q_INVOKABLE explicit TContratoVendedor(QObject* owner = nullptr);
    ~TContratoVendedor() override;

    TContratoVendedorParcela* GetVendedorParcela() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
