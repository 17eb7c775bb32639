#include "reprogramacaopedidohandle.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "pedidoentradadao.h"

TReprogramacaoPedidoHandle::TReprogramacaoPedidoHandle() = default;

TReprogramacaoPedidoHandle::~TReprogramacaoPedidoHandle()
{
    if (m_itens)
        m_itens->AfterScroll = nullptr;
}

void TReprogramacaoPedidoHandle::CarregaPedido(qint64 pedido)
{
    if (m_itens)
        m_itens->AfterScroll = nullptr;
    m_itens.reset();
    m_programacoes.reset();
    m_programacoes = TPedidoEntradaDAO::SqlProgramacoesAbertas(pedido).CriaQuery();
    m_programacoes->SetIndexFieldNames(QStringLiteral("fk_itemPedidoNota"));
    m_programacoes->Open();
    m_itens = TPedidoEntradaDAO::SqlItensReprogramacao(pedido).CriaQuery();
    m_itens->SetIndexFieldNames(QStringLiteral("pk_itemPedidoNota"));
    m_itens->Open();
    m_itens->AfterScroll = [this](TKxClientDataSet*) { FiltraProgramacoes(); };
    m_itens->First();
    FiltraProgramacoes();
}

void TReprogramacaoPedidoHandle::FiltraProgramacoes()
{
    if (!m_itens || !m_programacoes)
        return;
    // The item key is an integer of our own query: safe in the filter text.
    const qint64 item = m_itens->IsEmpty() ? 0 : m_itens->FieldByName(QStringLiteral("pk_itemPedidoNota"))->AsLargeInt();
    m_programacoes->SetFilter(QStringLiteral("fk_itemPedidoNota = ") + QString::number(item));
    m_programacoes->SetFiltered(true);
    m_programacoes->First();
}

void TReprogramacaoPedidoHandle::LigaItens(TKxDataSource* dataSource)
{
    dataSource->SetDataSet(m_itens.get());
}

void TReprogramacaoPedidoHandle::LigaProgramacoes(TKxDataSource* dataSource)
{
    dataSource->SetDataSet(m_programacoes.get());
}
