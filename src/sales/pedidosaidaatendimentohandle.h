#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;
class TPedidoSaidaAtendimentoParaNotaHandle;

// What the billing wizard works on: the clients and released orders of one
// company waiting to be billed, the items of each order with how much of them
// can be billed now (from stock, or by delivery schedule), and a per-product
// view of stock kept for as long as the handle lives, so an item served takes
// its quantity away from the next one. Nothing here is written to the
// database: every set lives in memory until the note builder it owns saves
// the notes.
class TPedidoSaidaAtendimentoHandle final {
public:
    enum TEstado { Ocioso, Pesquisando, Atendendo, Cancelando };
    // Serving situation of an item, for the wizard's colours.
    enum TSituacaoItem {
        SituacaoParcial = 0,
        SituacaoSuficiente = 1,
        SituacaoNaoAtendido = 2,
        SituacaoServico = 3,
        SituacaoSemEstoque = 4,
    };

    static const QString SlotTotal;
    static const QString SlotParcial;
    static const QString SlotNaoAtendido;

    TPedidoSaidaAtendimentoHandle();
    ~TPedidoSaidaAtendimentoHandle();
    TPedidoSaidaAtendimentoHandle(const TPedidoSaidaAtendimentoHandle&) = delete;
    TPedidoSaidaAtendimentoHandle& operator=(const TPedidoSaidaAtendimentoHandle&) = delete;

    // --- settings, given by the wizard before searching
    void SetEmpresa(int empresa) { m_empresa = empresa; }
    int Empresa() const { return m_empresa; }
    void SetUsaProgramacao(bool usa);
    bool UsaProgramacao() const { return m_usaProgramacao; }
    void SetDataProgramacao(const QDate& data);
    QDate DataProgramacao() const { return m_data; }
    void SetAtendimentoAutomatico(bool automatico) { m_automatico = automatico; }
    void SetTodosClientes(bool todos) { m_todosClientes = todos; }
    bool TodosClientes() const { return m_todosClientes; }
    // Document model of the chosen series ("55": NF-e).
    void SetModeloDocto(const QString& modelo) { m_modeloDocto = modelo.trimmed(); }
    QString ModeloDocto() const { return m_modeloDocto; }
    void SetPedidoEspecifico(qint64 pedido) { m_pedido = pedido; }
    qint64 PedidoEspecifico() const { return m_pedido; }
    TEstado Estado() const { return m_estado; }

    // --- clients
    void PesquisarClientes();
    void SelecionaCliente(qint64 cliente, bool selecionado);
    int QtdClientesSelecionados() const { return m_selecionados.size(); }
    bool LocalizaPedido(const QString& numero);

    // --- orders and items
    void PesquisarPedidos();
    // Orders of blocked clients left out by the last search, one line each.
    QString ClientesBloqueados() const { return m_bloqueados; }
    void AtendeTodosPedidos();
    // Serves the current order again from scratch; answers how many of its
    // items have something to bill afterwards.
    int TentaAtenderPedido();
    void CancelaAtendimento();
    // After the user typed quantFaturar of the current item: it gives back
    // what it held and is served again for the typed quantity.
    void ReatendeItem();
    void PostItem();
    int SituacaoItem();
    // The same for the row `linha` of the item set, wherever its cursor stands.
    int SituacaoItem(int linha) const;
    bool ExisteItemAFaturar();
    void GeraItensNotas(const QString& serie);

    TKxDataSet* Clientes() const { return m_clientes.get(); }
    TKxDataSet* Pedidos() const { return m_pedidos.get(); }
    TKxDataSet* Itens() const { return m_itens.get(); }
    TKxDataSet* Estoques() const { return m_estoques.get(); }
    TPedidoSaidaAtendimentoParaNotaHandle* ParaNota() const { return m_paraNota.get(); }

private:
    class TEstadoGuarda;
    void CriaItens();
    void CriaEstoques();
    void RestringeItens();
    void CarregaItens(qint64 pedido, const TKxDecimal& margem);
    void CarregaEstoque(const QString& produto, int local, const QString& unidade, const QString& tipoBaixa);
    TKxDecimal BaixaEstoque(const QString& produto, int local, qint64 item, const TKxDecimal& desejada);
    void LiberaEstoque(const QString& produto, int local, const TKxDecimal& quantidade);
    void AtendeItem(const TKxDecimal& desejada);
    void LiberaItem();
    void AtendePedido();
    void AtualizaSituacaoPedido();
    bool PermiteNegativo(const QString& produto);

    int m_empresa = 0;
    bool m_usaProgramacao = false;
    QDate m_data;
    bool m_automatico = true;
    bool m_todosClientes = true;
    QString m_modeloDocto;
    qint64 m_pedido = 0;
    TEstado m_estado = Ocioso;
    QStringList m_selecionados;
    QString m_bloqueados;
    QHash<QString, bool> m_negativo;

    std::unique_ptr<TKxDataSet> m_clientes;
    std::unique_ptr<TKxDataSet> m_pedidos;
    std::unique_ptr<TKxDataSet> m_itens;
    std::unique_ptr<TKxDataSet> m_estoques;
    std::unique_ptr<TPedidoSaidaAtendimentoParaNotaHandle> m_paraNota;
};
