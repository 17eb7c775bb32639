#pragma once

#include "business.h"

class TRmItem;

// A material requisition: a department's request for products, with its
// requester, date, purpose, cost centre and status, and its items (child
// "Itens"). Sales orders short of stock generate them too.
class TRm : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_rm = 1,
        fk_empresa,
        fk_centrocusto,
        data,
        solicitante,
        fk_RmStatus,
        dataaprovacao,
        fk_rmfinalidade,
        emProcessoCompra,
        fk_Os,
        fk_PedidoNota,
        fk_of,
        emProcessoProducao,
        Motivo,
        Observacao,
    };

    // The status codes the processes move a requisition through.
    enum TStatus : int {
        StatusAberta = 1,
        StatusLiberada = 2,
        StatusAtendidaParcial = 3,
        StatusAtendidaTotal = 4,
        StatusLiquidada = 5,
        StatusAguardandoLiberacao = 6,
        StatusCancelada = 7,
    };

    Q_INVOKABLE explicit TRm(QObject* owner = nullptr);
    ~TRm() override;

    TRmItem* Itens() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    bool Validate() override;
};

// What the screens of other areas do to a requisition.
class TRmFacade final {
public:
    TRmFacade() = delete;

    // Cancels the requisition (status 7) in a transaction of its own. An
    // open, released or waiting requisition can be cancelled; one served,
    // settled or cancelled is refused, and so is one already in production.
    static void CancelaRM(TRm& rm);
};
