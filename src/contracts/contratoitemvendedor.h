#pragma once

#include "business.h"

// An instalment of a contract item on which its seller earns.
class TContratoItemVendedorParcela : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { pk_contratoItemVendedorParc = 1, fk_contratoItemVendedor, parcela };

    Q_INVOKABLE explicit TContratoItemVendedorParcela(QObject* owner = nullptr);
    ~TContratoItemVendedorParcela() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// A seller of a contract item; the commissions read these rows by item.
class TContratoItemVendedor : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { pk_contratoItemVendedor = 1, fk_contratoItem, fk_vendedor, escopoComissao, percComissao, percBaseComissao, valorFixoComissao, valoritem, observacao };

    Q_INVOKABLE explicit TContratoItemVendedor(QObject* owner = nullptr);
    ~TContratoItemVendedor() override;

    TContratoItemVendedorParcela* GetItemVendedorParcela() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
