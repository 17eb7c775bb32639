#include "pedidocompraliberacaohandle.h"

#include "pedidoentradafacade.h"

#include "pedidoentrada.h"
#include "pedidoentradadao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"

const QString TPedidoCompraLiberacaoHandle::MsgFornecedorNaoInformado =
    QString::fromUtf8("-Fornecedor não Informado!");

TPedidoCompraLiberacaoHandle::TPedidoCompraLiberacaoHandle()
    : Liberacao([](TPedidoEntrada& pedido) { TPedidoEntradaFacade::LiberaNaAlcada(pedido); })
    , m_qryFornecedores(std::make_unique<TKxDataSet>())
    , m_qryPedidos(std::make_unique<TKxDataSet>())
{
    m_qryFornecedores->SetConnection(GetDefaultConnection());
    m_qryPedidos->SetConnection(GetDefaultConnection());
}

TPedidoCompraLiberacaoHandle::~TPedidoCompraLiberacaoHandle() = default;

void TPedidoCompraLiberacaoHandle::CarregaFornecedores()
{
    m_fornecedores.clear();
    m_qryFornecedores->Close();
    TPedidoEntradaDAO::SqlFornecedoresPedidosAbertos(Empresa, m_data).AplicaEm(m_qryFornecedores.get());
    m_qryFornecedores->Open();
}

void TPedidoCompraLiberacaoHandle::MarcaFornecedor(qint64 fornecedor, bool selecionado)
{
    const QString chave = QString::number(fornecedor);
    if (!selecionado)
        m_fornecedores.removeAll(chave);
    else if (!m_fornecedores.contains(chave))
        m_fornecedores << chave;
}

void TPedidoCompraLiberacaoHandle::CarregaPedidos()
{
    QVector<qint64> fornecedores;
    if (!TodosFornecedores) {
        for (const QString& chave : m_fornecedores)
            fornecedores << chave.toLongLong();
        if (fornecedores.isEmpty())
            throw EKxError(MsgFornecedorNaoInformado);
    }
    TKxDataSet& pedidos = *m_qryPedidos;
    pedidos.DisableControls();
    try {
        pedidos.SetConnection(GetDefaultConnection());
        pedidos.Close();
        TPedidoEntradaDAO::SqlPedidosALiberar(Empresa, fornecedores).AplicaEm(&pedidos);
        pedidos.Open();
    } catch (...) {
        pedidos.EnableControls();
        throw;
    }
    pedidos.EnableControls();
    pedidos.First();
}

void TPedidoCompraLiberacaoHandle::LigaFornecedores(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_qryFornecedores.get());
}

void TPedidoCompraLiberacaoHandle::LigaPedidos(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_qryPedidos.get());
}

TKxField* TPedidoCompraLiberacaoHandle::CampoFornecedor(const QString& nome) const
{
    return m_qryFornecedores->Active() ? m_qryFornecedores->FindField(nome) : nullptr;
}

TKxField* TPedidoCompraLiberacaoHandle::CampoPedido(const QString& nome) const
{
    return m_qryPedidos->Active() ? m_qryPedidos->FindField(nome) : nullptr;
}

void TPedidoCompraLiberacaoHandle::LiberaMarcados(const QVector<qint64>& marcados,
                                                  const std::function<void()>& progresso)
{
    TKxDataSet& pedidos = *m_qryPedidos;
    if (!pedidos.Active())
        return;
    // The keys in list order, read before the first release changes anything.
    QVector<qint64> ordem;
    TKxField* id = pedidos.FieldByName(QStringLiteral("pk_pedidoNota"));
    for (pedidos.First(); !pedidos.Eof(); pedidos.Next())
        if (marcados.contains(id->AsLargeInt()))
            ordem << id->AsLargeInt();
    try {
        for (const qint64 chave : ordem) {
            TPedidoEntrada pedido;
            if (pedido.LoadByPk(chave) && !pedido.IsEmpty())
                Liberacao(pedido);
            if (progresso)
                progresso();
        }
    } catch (...) {
        CarregaPedidos();
        throw;
    }
    CarregaPedidos();
}
