#pragma once

#include "business.h"

class TCotacaoItemProgItemPedido;
class TItemPedidoNota;
class TScItemProgEntLinkItemPedido;
class TPedidoNota;

// The delivery schedule of an order item (child "ProgramacaoEntrega"): the
// parts of its quantity planned for each date and what the billed notes
// have delivered of each. The open rows never schedule more than the item's
// quantity; a row is finished when its whole quantity was delivered.
class TItemProgramacaoEntrega : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_itemProgramacaoEntrega = 1,
        quantidade,
        quantEntregue,
        dataPrevEntrega,
        dataFinalizado,
        finalizado,
        excedente,
        fk_itemPedidoNota,
    };

    Q_INVOKABLE explicit TItemProgramacaoEntrega(QObject* owner = nullptr);
    ~TItemProgramacaoEntrega() override;

    // The owning item; refused without one.
    TItemPedidoNota* GetItemPedido() const;
    // The purchase-request and quotation schedule rows the row serves.
    TScItemProgEntLinkItemPedido* GetScItemProgEntLinkItemPedido() const;
    TCotacaoItemProgItemPedido* GetCotacaoItemProgItemPedido() const;
    // The order that owns the given item; refused without one.
    static TPedidoNota* GetPedido(TItemPedidoNota* item);

    // What the open rows (finalizado not "1") schedule; the current row is kept.
    TKxDecimal TotalProgramado();
    bool PossuiExcedente();
    // What the item's quantity leaves for the row being edited or added (not below 0).
    TKxDecimal QuantidadeRestante();
    TKxDecimal SaldoAEntregar();
    // Books a delivered quantity on the current row and posts it; a negative
    // one (an undone billing) reopens a finished row. Never below 0.
    void AdicionaQuantEntregue(const TKxDecimal& quantidadeEntregue);

    // What the other open rows schedule, taken before a row is edited or added.
    TKxDecimal QtdProgramadaOutras;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    virtual bool ValidaQuantidade();
    virtual bool ValidaDataPrevEntrega();
};
