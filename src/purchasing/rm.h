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

// What the screens do to a requisition. Each state change runs the handle's
// process and saves the requisition in one transaction of its own: a
// refusal or failure leaves the database as it was and the object reloaded.
class TRmFacade final {
public:
    TRmFacade() = delete;

    static void LiberaRM(TRm& rm);
    static void AguardaLiberacao(TRm& rm);
    static void EstornaLiberacao(TRm& rm);
    // Only an open requisition, and not once its sales order is in production.
    static void CancelaRM(TRm& rm);
    static void FinalizaRM(TRm& rm);
    static QString TextoStatus();
    // Asks the approval limit for the requisition's value at average cost:
    // within it the requisition is released, otherwise it waits for the
    // authorisation asked. Always false.
    static bool MontaResumoItensRM(TRm& rm);
};
