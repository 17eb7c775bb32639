#pragma once

#include <memory>

class TKxDataSet;
class TKxDataSource;

// The items of a purchase order and their open delivery schedule rows, the
// rows following the current item, for the replanning wizard.
class TReprogramacaoPedidoHandle final {
public:
    TReprogramacaoPedidoHandle();
    ~TReprogramacaoPedidoHandle();
    TReprogramacaoPedidoHandle(const TReprogramacaoPedidoHandle&) = delete;
    TReprogramacaoPedidoHandle& operator=(const TReprogramacaoPedidoHandle&) = delete;

    // Reads the order again (0: an empty list), on its first item.
    void CarregaPedido(qint64 pedido);
    // Leaves only the schedule rows of the current item.
    void FiltraProgramacoes();

    TKxDataSet* Itens() const { return m_itens.get(); }
    TKxDataSet* Programacoes() const { return m_programacoes.get(); }
    void LigaItens(TKxDataSource* dataSource);
    void LigaProgramacoes(TKxDataSource* dataSource);

private:
    std::unique_ptr<TKxDataSet> m_itens;
    std::unique_ptr<TKxDataSet> m_programacoes;
};
