#pragma once

#include "rmgeradaservico.h"

#include <memory>

class TRm;
class TItemPedidoNota;

// The material requisitions that sales orders short of stock generate, as
// purchasing keeps them: one requisition collected while an order is being
// reserved, finished when the order is, and the per-tree requisitions of
// product-tree reservations, each given the next release priority.
class TRmGeradaCompras final : public TRmGeradaServico {
public:
    TRmGeradaCompras();
    ~TRmGeradaCompras() override;

    void CriaRMGerada(qint64 pedidoNota) override;
    bool TemRMGerada() const override { return m_rm != nullptr; }
    void AdicionaItemRMGerada(TItemPedidoSaida* item) override;
    void AdicionaArvoreRMGerada(const QVector<TRmComponente>& componentes, TItemPedidoSaida* item) override;
    void SalvaRMGerada() override;
    void FinalizaRMGerada(TItemPedidoSaida* item) override;
    void DescartaRMGerada() override;
    void GeraRMPorUnidade(const QVector<TRmComponente>& componentes, TItemPedidoSaida* item) override;
    void GeraRMArvore(const QVector<TRmComponente>& componentes, TItemPedidoSaida* item) override;
    bool ExcluiRMsAbertasPedido(qint64 pedidoNota) override;

private:
    // A new requisition of the order with the preferences' cost centre and purpose.
    static void NovaRm(TRm& rm, qint64 pedidoNota, const QString& solicitante);
    // One item per component; quantity per unit times the multiplier.
    static void AdicionaComponentes(TRm& rm, const QVector<TRmComponente>& componentes, const TKxDecimal& multiplicador,
                                    TItemPedidoSaida* entregas);
    static void Salva(TRm& rm);

    std::unique_ptr<TRm> m_rm;
    qint64 m_pedidoNota = 0;
};
