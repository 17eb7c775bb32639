#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class TKxDataSet;
class TKxDataSource;
class TPedidoSaida;

// The batch release of sales quotations: the clients with open quotations
// up to a date, the open quotations of the chosen clients (or of all), and
// the release of the ticked ones, each in a transaction of its own through
// the order facade.
class TOrcamentoLiberacaoHandle final {
public:
    TOrcamentoLiberacaoHandle();
    ~TOrcamentoLiberacaoHandle();
    TOrcamentoLiberacaoHandle(const TOrcamentoLiberacaoHandle&) = delete;
    TOrcamentoLiberacaoHandle& operator=(const TOrcamentoLiberacaoHandle&) = delete;

    static const QString MsgClienteNaoInformado;

    int Empresa = 0;
    bool TodosClientes = true;
    // What releases one quotation; the facade's release unless replaced.
    std::function<void(TPedidoSaida&)> Liberacao;

    void SetDataProcessamento(const QDate& data) { m_data = data; }
    QDate DataProcessamento() const { return m_data; }

    // The clients with open quotations generated up to the processing date;
    // the chosen clients are forgotten.
    void CarregaClientes();
    void MarcaCliente(qint64 cliente, bool marcado);
    const QStringList& ClientesMarcados() const { return m_marcados; }
    // The open quotations of the chosen clients (every client with
    // TodosClientes, whatever their date), on the first row.
    void CarregaOrcamentos();

    TKxDataSet* Clientes() const { return m_clientes.get(); }
    TKxDataSet* Orcamentos() const { return m_orcamentos.get(); }
    void LigaClientes(TKxDataSource* dataSource);
    void LigaOrcamentos(TKxDataSource* dataSource);

    // Releases the quotations of the keys in the order the list shows them,
    // one transaction each. A refusal stops the run and raises; those
    // released before it stay released. The list is read again in any case.
    void LiberaMarcados(const QVector<qint64>& marcados, const std::function<void()>& progresso = {});

private:
    QDate m_data;
    QStringList m_marcados;
    std::unique_ptr<TKxDataSet> m_clientes;
    std::unique_ptr<TKxDataSet> m_orcamentos;
};
