#pragma once

#include "business.h"

class TContratoItemProdLoteRegistro;
class TItemNotaProdLoteRegistro;
class TItemPedidoProdLoteRegistro;

// One registration (serial number or asset tag) of a product lot: status 1
// free, 2 tied to a document, 3 void; linked to the order, note and contract
// items that carry it.
class TProdutoLoteRegistro : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_produtoLoteRegistro = 1,
        fk_produtoLote,
        registro,
        descricao,
        fk_produtoLoteRegistroStatus,
    };
    static constexpr int StatusDisponivel = 1;
    static constexpr int StatusBaixado = 2;
    static constexpr int StatusCancelado = 3;

    Q_INVOKABLE explicit TProdutoLoteRegistro(QObject* owner = nullptr);
    ~TProdutoLoteRegistro() override;

    TItemNotaProdLoteRegistro* ItensNota() const;
    TItemPedidoProdLoteRegistro* ItensPedido() const;
    TContratoItemProdLoteRegistro* ItensContrato() const;
    TItemPedidoProdLoteRegistro* GetItensPedido() const { return ItensPedido(); }

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
