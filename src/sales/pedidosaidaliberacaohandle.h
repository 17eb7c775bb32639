#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxField;
class TPedidoSaida;

// The batch release of sales orders: the clients with open orders up to a
// date, the orders open or waiting for release of the chosen clients (or of
// all), and the release of the ticked ones, each in a transaction of its own
// through the order facade.
class TPedidoSaidaLiberacaoHandle final {
public:
    TPedidoSaidaLiberacaoHandle();
    ~TPedidoSaidaLiberacaoHandle();
    TPedidoSaidaLiberacaoHandle(const TPedidoSaidaLiberacaoHandle&) = delete;
    TPedidoSaidaLiberacaoHandle& operator=(const TPedidoSaidaLiberacaoHandle&) = delete;

    static const QString MsgClienteNaoInformado;

    void SetData(const QDate& data) { m_data = data; }
    QDate Data() const { return m_data; }
    void SetEmpresa(int empresa) { m_empresa = empresa; }
    int Empresa() const { return m_empresa; }
    void SetTodosClientes(bool todos) { m_todosClientes = todos; }
    bool TodosClientes() const { return m_todosClientes; }

    // Clients with open orders of the company generated up to the date; the
    // selection is cleared.
    void PesquisarClientes();
    void SelecionaCliente(qint64 cliente, bool selecionado);
    const QStringList& ClientesSelecionados() const { return m_selecionados; }
    // Orders open or waiting for release of the chosen clients (all with
    // TodosClientes), on the first row. Refuses when no client is chosen.
    void PesquisarPedidos();

    TKxDataSet* Clientes() const { return m_clientes.get(); }
    TKxDataSet* Pedidos() const { return m_pedidos.get(); }
    void SetDataSourceClientes(TKxDataSource* dataSource);
    void SetDataSourcePedidos(TKxDataSource* dataSource);
    TKxField* CampoCliente(const QString& nome) const;
    TKxField* CampoPedido(const QString& nome) const;

    // LimiteUtilizado of every order: the client's limit less his available
    // credit (each client asked once), when the session company checks
    // credit limits; otherwise nothing changes.
    static void CalculaLimiteUtilizado(TKxClientDataSet* pedidos);

    // Releases the orders of the keys, in the order the list shows them.
    // An order without commission (when the configuration asks for the
    // alert) is released only when the user confirms. A refusal stops the
    // run; the orders released before it stay released. `progresso` hears
    // each row walked.
    void LiberarPedidos(const QVector<qint64>& selecionados, const std::function<void()>& progresso = {});

    // Whether the order lacks the commission the configuration expects.
    static bool PedidoSemComissao(TPedidoSaida& pedido);

private:
    QDate m_data;
    int m_empresa = 0;
    bool m_todosClientes = true;
    QStringList m_selecionados;
    std::unique_ptr<TKxDataSet> m_clientes;
    std::unique_ptr<TKxDataSet> m_pedidos;
};
