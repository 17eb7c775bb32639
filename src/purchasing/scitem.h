#pragma once

#include "business.h"

#include <QPointer>

class TProduto;
class TRmItemLinkScItem;
class TScItemCusto;
class TScItemProgEntrega;

// The items of a purchase request (child "Itens" of TSC), numbered 1, 2, ...
// within the request, each with its requisition links, cost-centre split and
// delivery schedule.
class TScItem : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ScItem = 1,
        fk_Sc,
        fk_ScItemStatus,
        fk_produto,
        fk_unidadefisica,
        quantSolicitada,
        dataLiberacao,
        dataFinalizado,
        finalizado,
        descricaoRed,
        descricao,
        numeroItem,
    };

    Q_INVOKABLE explicit TScItem(QObject* owner = nullptr);
    ~TScItem() override;

    TScItemCusto* Custo() const;
    TScItemProgEntrega* Entrega() const;
    TRmItemLinkScItem* RmItemLinkScItem() const;
    // The item's product, positioned on the current fk_produto.
    TProduto* Produto();

    // numeroItem := 1, 2, ... over the rows in their order.
    virtual void Renumera();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    bool ValidaCentroCusto();
    void ProdutoChange();

private:
    void AntesGravar();

    QPointer<TProduto> m_produto;
    bool m_renumerando = false;
};
