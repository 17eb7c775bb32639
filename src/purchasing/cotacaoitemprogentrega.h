#pragma once

#include "business.h"

class TScItemProgEntLink;

// One row of the delivery schedule a quotation item asks for (child
// "Entrega" of the item); its child "ScItemProgEntLink" names the purchase-
// request schedule rows it serves.
class TCotacaoItemProgEntrega : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_CotacaoItemProgEntrega = 1,
        fk_CotacaoItem,
        Quantidade,
        QuantidadeEntregue,
        DataPrevEntrega,
        DataFinalizado,
        Finalizado,
        quantidadeTramite,
    };

    Q_INVOKABLE explicit TCotacaoItemProgEntrega(QObject* owner = nullptr);
    ~TCotacaoItemProgEntrega() override;

    TScItemProgEntLink* ScItemProgEntLink() const;
    // The owning item; refused when the schedule has none.
    TBusiness* GetItem() const;
    // Sums over every row of the schedule; the current row stays where it was.
    TKxDecimal TotalQuantidade();
    TKxDecimal TotalEntregue();
    // The item's quantity less the other rows, or 0 when they cover it.
    TKxDecimal QuantidadeRestante();

    // What the other rows of the schedule take.
    TKxDecimal OutrasQuantidades;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    virtual bool ValidaQuantidade();

private:
    TKxDecimal Soma(int coluna);
    TKxDecimal QuantidadeItem() const;
};
