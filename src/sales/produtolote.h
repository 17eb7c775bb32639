#pragma once

#include "business.h"

class TProdutoLoteRegistro;

// The order-item links of a lot registration. A note item keeps its own links
// as its child (TItemNotaProdLoteRegistro of the documents).
class TItemPedidoProdLoteRegistro : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { pk_ItemPedidoProdLoteRegistro = 1, fk_ItemPedido, fk_ProdutoLoteRegistro };
    Q_INVOKABLE explicit TItemPedidoProdLoteRegistro(QObject* owner = nullptr);
    ~TItemPedidoProdLoteRegistro() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// One registration (serial number or asset tag) of a product lot; status 1
// available, 2 gone out with a document.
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

    Q_INVOKABLE explicit TProdutoLoteRegistro(QObject* owner = nullptr);
    ~TProdutoLoteRegistro() override;

    TItemPedidoProdLoteRegistro* GetItensPedido() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// A lot of one product, holding its registrations.
class TProdutoLote : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_produtoLote = 1,
        fk_produto,
        fk_cliFor,
        serieInicial,
        serieFinal,
        dataEntrada,
        fk_produtoLoteStatus,
    };

    Q_INVOKABLE explicit TProdutoLote(QObject* owner = nullptr);
    ~TProdutoLote() override;

    TProdutoLoteRegistro* GetRegistros() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
