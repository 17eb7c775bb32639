#pragma once

#include "business.h"

#include <QPointer>

class TCotacaoItemProgEntrega;
class TCotacaoTomada;
class TProduto;
class TScItemLinkCotacaoItem;

// The items of a quotation (child "Itens"), numbered 1, 2, ... within it,
// each with the suppliers' offers ("Tomada"), the schedule it asks for
// ("Entrega") and the purchase-request items it serves.
class TCotacaoItem : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_cotacaoItem = 1,
        fk_cotacao,
        fk_produto,
        fk_unidadefisica,
        Quantidade,
        fk_CotacaoItemStatus,
        descricaoRed,
        descricao,
        NumeroItem,
    };

    Q_INVOKABLE explicit TCotacaoItem(QObject* owner = nullptr);
    ~TCotacaoItem() override;

    TCotacaoTomada* Tomada() const;
    TCotacaoItemProgEntrega* Entrega() const;
    TScItemLinkCotacaoItem* ScItemLinkCotacaoItem() const;
    // The product of the current item, loaded again by its code on every call.
    TProduto* GetProduto();
    // NumeroItem := 1, 2, ... over the rows in their order.
    void Renumera();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    bool ValidaQuantidade();
    void ProdutoChange();

private:
    QPointer<TProduto> m_produto;
    bool m_renumerando = false;
};
