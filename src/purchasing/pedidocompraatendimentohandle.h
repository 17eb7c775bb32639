#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <memory>

class TAtendimentoPedidoCompraXml;
class TKxDataSet;
class TKxDataSource;
class TKxField;
class TNotaEntrada;
class TPedidoCompraAtendimentoParaNotaHandle;

// The working set of the receipt of purchase orders: the released or partly
// received orders of one supplier with schedule rows due by a date, their
// open items and the open schedule rows of each item. The user states per
// item what arrived; the items with a quantity are handed to the note
// generator. Only the saving of the notes writes to the database.
class TPedidoCompraAtendimentoHandle final {
public:
    TPedidoCompraAtendimentoHandle();
    ~TPedidoCompraAtendimentoHandle();
    TPedidoCompraAtendimentoHandle(const TPedidoCompraAtendimentoHandle&) = delete;
    TPedidoCompraAtendimentoHandle& operator=(const TPedidoCompraAtendimentoHandle&) = delete;

    static const QString MsgClienteNaoInformado;

    // Clears the supplier filter, then keeps the supplier when incluir is set.
    void AdicionaFornecedor(qint64 fornecedor, bool incluir);
    void SetDataProgramacao(const QDate& data);
    void SetUsaProgramacao(bool usa);
    void SetEmpresa(int empresa) { m_empresa = empresa; }
    void SetAtendimentoAutomatico(bool automatico) { m_automatico = automatico; }
    void SetNumeroNota(const QString& numero) { m_numeroNota = numero; }
    void SetDataEmissao(const QDateTime& data) { m_emissao = data; }
    void SetDataEntrada(const QDateTime& data) { m_entrada = data; }
    void SetPedidoEspecifico(qint64 pedido) { m_pedidoEspecifico = pedido; }
    // The company's order of that number becomes the only one searched;
    // false (and no order) when there is none.
    bool LocalizaPedidoEspecifico(const QString& numero);

    // Loads the orders, items and schedule rows anew; the typed quantities go.
    void Pesquisar();
    // Over-receipt check of the current item.
    void ConfereQuantidadeAtender();
    // Spreads the quantity over the current item's schedule rows by date; the
    // last row takes what is left.
    void ConsomeProgramacao(const TKxDecimal& quantidade);
    // Every item of the current order takes its scheduled quantity.
    void AtendeAutomaticamente();
    // The current item's quantity in the stock unit, from its unit.
    void ConverteQuantidadeItem();
    // The XML's items fill the current order's items of the same number
    // (others are skipped): unit and price first, then the quantity with
    // its check, schedule view and conversion in that unit.
    void AplicaXml(const TAtendimentoPedidoCompraXml& xml);
    bool ExisteItemAtender();
    void GravaItem();
    // Hands the items with a quantity to the note generator, which builds the notes.
    void GerarNotas(const QString& serie);

    // Generates the notes and saves every one of them, with its schedule
    // deliveries and the updates of the purchasing chain, in one
    // transaction; the XML, when read, gives the access key.
    void GravaNotas(const QString& serie, const TAtendimentoPedidoCompraXml* xml);
    // Cancels a saved note not yet received: the schedule rows, orders,
    // quotations and requests get back what it took. One transaction.
    static void CancelaNota(qint64 nota);

    TKxField* CampoItem(const QString& nome) const;
    TKxField* CampoPedido(const QString& nome) const;
    TKxDataSet* Pedidos() const { return m_pedidos.get(); }
    TKxDataSet* Itens() const { return m_itens.get(); }
    TKxDataSet* Programacao() const { return m_programacao.get(); }
    void LigaPedidos(TKxDataSource* fonte);
    void LigaItens(TKxDataSource* fonte);
    void LigaProgramacao(TKxDataSource* fonte);
    TPedidoCompraAtendimentoParaNotaHandle* ParaNota() const { return m_paraNota.get(); }

private:
    void CarregaItens(qint64 pedido);
    void RestringeItens();
    void RestringeProgramacao();
    void TentaAtenderTodos();

    std::unique_ptr<TKxDataSet> m_pedidos;
    std::unique_ptr<TKxDataSet> m_itens;
    std::unique_ptr<TKxDataSet> m_programacao;
    std::unique_ptr<TPedidoCompraAtendimentoParaNotaHandle> m_paraNota;
    QVector<qint64> m_fornecedores;
    int m_empresa = 0;
    QDate m_data;
    bool m_usaProgramacao = false;
    bool m_automatico = false;
    qint64 m_pedidoEspecifico = 0;
    QString m_numeroNota;
    QDateTime m_emissao;
    QDateTime m_entrada;
};
