#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class TKxDataSet;
class TKxDataSource;
class TKxField;
class TPedidoEntrada;

// The batch release of purchase orders: the suppliers with orders waiting
// for release up to a date, the waiting orders of the chosen suppliers (or of
// all, whatever their date), and the release of the ticked ones, each in a
// transaction of its own with the limit judged again.
class TPedidoCompraLiberacaoHandle final {
public:
    TPedidoCompraLiberacaoHandle();
    ~TPedidoCompraLiberacaoHandle();
    TPedidoCompraLiberacaoHandle(const TPedidoCompraLiberacaoHandle&) = delete;
    TPedidoCompraLiberacaoHandle& operator=(const TPedidoCompraLiberacaoHandle&) = delete;

    static const QString MsgFornecedorNaoInformado;

    int Empresa = 0;
    bool TodosFornecedores = true;
    // What releases one order; the facade's release within the limit unless
    // replaced.
    std::function<void(TPedidoEntrada&)> Liberacao;

    void SetDataProcessamento(const QDate& data) { m_data = data; }
    QDate DataProcessamento() const { return m_data; }

    // The suppliers with orders waiting generated up to the date; the chosen
    // suppliers are forgotten.
    void CarregaFornecedores();
    void MarcaFornecedor(qint64 fornecedor, bool selecionado);
    const QStringList& Fornecedores() const { return m_fornecedores; }
    // The waiting orders of the chosen suppliers (every supplier with
    // TodosFornecedores), on the first row.
    void CarregaPedidos();

    void LigaFornecedores(TKxDataSource* fonte);
    void LigaPedidos(TKxDataSource* fonte);
    TKxField* CampoFornecedor(const QString& nome) const;
    TKxField* CampoPedido(const QString& nome) const;
    TKxDataSet* QryFornecedores() const { return m_qryFornecedores.get(); }
    TKxDataSet* QryPedidos() const { return m_qryPedidos.get(); }

    // Releases the orders of the keys in list order, one transaction each. A
    // refusal stops the run and is raised; those released before it stay
    // released. The list is read again in any case.
    void LiberaMarcados(const QVector<qint64>& marcados, const std::function<void()>& progresso = {});

private:
    QDate m_data;
    QStringList m_fornecedores;
    std::unique_ptr<TKxDataSet> m_qryFornecedores;
    std::unique_ptr<TKxDataSet> m_qryPedidos;
};
