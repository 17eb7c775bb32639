#pragma once

#include "pedido.h"

class TItemPedidoEntrada;

// A purchase order: price table, validity, status and buyer. It numbers
// itself from its company's generator when saved, and moves through its
// statuses only by the status operations below; the purchasing handle and
// facade call them inside their transactions. The tax engine reads its class.
class TPedidoEntrada : public TPedido {
    Q_OBJECT
public:
    enum TColumnPedidoEntrada : int {
        pk_pedidoNotaEntrada = pedidoUltimaColuna + 1,
        fk_tabPreco,
        dataValidade,
        fk_PedidoEntradaStatus,
        fk_Comprador,
    };

    // Statuses of PEDIDOENTRADASTATUS.
    enum TStatus : int {
        stAberto = 1,
        stAguardandoLiberacao = 2,
        stLiberado = 3,
        stFaturadoTotal = 4,
        stFaturadoParcial = 5,
        stLiquidado = 6,
        stCancelado = 7,
    };

    Q_INVOKABLE explicit TPedidoEntrada(QObject* owner = nullptr);
    // With another item class where a process needs it.
    TPedidoEntrada(QObject* owner, const TClasseItem& classeItem);
    ~TPedidoEntrada() override;

    // The items as purchase-order items; nil for another item class.
    TItemPedidoEntrada* GetItensEntrada() const;
    int Status();

    // Status operations: each refuses ("-...") before anything changes when
    // the status does not allow it, and stores the new status with validation
    // off. Only Liberar posts.
    void AguardarLiberacao();
    void Liberar();
    // Any status but cancelled; an open order only when the company allows it.
    void Finalizar();
    void Cancelar();

    // Asks for a new number at the next post, kept behind what was typed.
    bool Renumerar = false;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    void CliForChange() override;
    virtual bool ValidaDataValidade();

private:
    void Inicia();
    bool ValidaObrigatorio(int coluna);
    void GravaStatus(int status);
    void VerificaAlteracao();
    void AposInsercao();
    void Numera();
};
