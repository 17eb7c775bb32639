/*
 * Adapters that plug sales code into service interfaces declared elsewhere. Each class overrides
 * one interface and forwards every call unchanged to a static handle method. InstalaVendas hands
 * fresh instances to the installers and sets the commission hooks and the customer price-history
 * hook.
 */
#include "vendas.h"

#include "pedidosaidahandle.h"
#include "pedidonotacomissaohandle.h"
#include "pcpordemproducaohandle.h"

#include "dmprecos.h"
#include "fincrecdocbaixa.h"
#include "itempedidosaida.h"
#include "limitecreditohandle.h"
#include "ordemproducaoservico.h"
#include "pedidonota.h"
#include "pedidosaida.h"
#include "pedidosaidaservicos.h"

namespace vendas {

class TServicosVendas final : public TPedidoSaidaServicos {
public:
    void GeraMensagensAutomaticas(TPedidoSaida& pedido, bool remover) override
    {
        TPedidoSaidaHandle::GeraMensagensAutomaticas(pedido, remover);
    }

    bool NumeroPedidoDisponivel(const QString& numero, int empresa) override
    {
        return TPedidoSaidaHandle::NumeroPedidoDisponivel(numero, empresa);
    }

    void AjustaProgramacaoEntrega(TItemPedidoSaida& item) override
    {
        TPedidoSaidaHandle::AjustaProgramacaoEntrega(item);
    }
};

class TCreditoVendas final : public TLimiteCreditoServico {
public:
    void VerificaLimiteCredito(int empresa, qint64 cliente, const TKxDecimal& totalVenda) override
    {
        TLimiteCreditoHandle::VerificaLimiteCredito(empresa, cliente, totalVenda);
    }
};

class TOrdensVendas final : public TOrdemProducaoServico {
public:
    qint64 OrdemEmProcessoDoPedido(qint64 pedidoNota) override
    {
        return TPCPOrdemProducaoHandle::OrdemEmProcessoDoPedido(pedidoNota);
    }
    qint64 GeraOrdemProducaoRM(int empresa, qint64 rmItem, qint64 itemPedido, const TKxDecimal& quantidade,
                               const QString& documento, const QString& produto, const QString& solicitante,
                               const QDate& dataEntrega, const QDate& data, qint64 rmItemProgEntrega) override
    {
        // The interface's RM-named method reaches GeraOrdemProducao with the same arguments in the
        // same order.
        return TPCPOrdemProducaoHandle::GeraOrdemProducao(empresa, rmItem, itemPedido, quantidade, documento, produto,
                                                         solicitante, dataEntrega, data, rmItemProgEntrega);
    }
};

} // namespace vendas

void InstalaVendas()
{
    // Each installer receives ownership of a new instance.
    InstalaPedidoSaidaServicos(std::make_unique<vendas::TServicosVendas>());
    InstalaLimiteCreditoServico(std::make_unique<vendas::TCreditoVendas>());
    // The note arrives as a pointer and is dereferenced here, so the hook must not be called with
    // null.
    TPedidoNota::Hooks.CalculaComissoes = [](TPedidoNota* pedidoNota) {
        TPedidoNotaComissaoHandle::CalculaComissoes(*pedidoNota);
    };
    // Zeros go in the first two arguments; the caller's connection is forwarded so the update runs
    // on it.
    TfinCRecDocBaixa::InstalaAtualizaComissaoPrevista(
        [](TKxConnection* connection, qint64 titulo) { AtualizaComissaoPrevista(0, 0, titulo, connection); });
    InstalaHistoricoPrecoCliente();
    InstalaOrdemProducaoServico(std::make_unique<vendas::TOrdensVendas>());
}
