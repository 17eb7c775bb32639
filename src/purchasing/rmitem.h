#pragma once

#include "business.h"

#include <QPointer>

class TProduto;
class TRmItemCusto;
class TRmItemProgEntrega;

// The items of a material requisition (child "Itens" of TRm): product,
// unit and quantity, with the delivery schedule (child "Entrega") and, when
// cost centres are kept per item, the cost-centre split (child "Custo").
class TRmItem : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_rmitem = 1,
        fk_rm,
        fk_produto,
        fk_unidadefisica,
        quantidade,
        fk_RmItemStatus,
        quantAtendida,
        descricaoRed,
        descricao,
        Fk_ItemPedidoNota,
    };

    Q_INVOKABLE explicit TRmItem(QObject* owner = nullptr);
    ~TRmItem() override;

    TRmItemProgEntrega* Entrega() const;
    TRmItemCusto* Custo() const;
    // The product of the current item, loaded again by its code on every call.
    TProduto* GetProduto();

    // "1" in the general configuration: cost centres per item.
    static bool CentroCustoPorItem();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    bool ValidaQuantidade();
    void ProdutoChange();
    // The cost-centre line and the delivery line a new item needs, before it is checked.
    void AntesGravar();

private:
    QPointer<TProduto> m_produto;
};
