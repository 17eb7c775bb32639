#pragma once

#include "kxvalues.h"
#include "sqlcomando.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>

class TKxDataSet;
class TKxDataSource;
class TKxField;
class TKxTransacao;
class TNota;
class TNotaEntrada;

// The working data of one run of the return wizard: the outgoing notes that
// may come back and their items, the quantities typed, and the incoming note
// built in memory from them (items pointing back to the outgoing items, cost
// centres, the "Sua(s) NF(s)" and "Pedidos" messages). The note lives in the
// transaction opened when it is created, which the handle holds until the
// wizard saves and commits it (GravaNota) or gives it up; freeing the handle
// rolls back whatever is still open. Stock, finance and the fiscal receipt of
// the note are the incoming-note processes', run afterwards.
class TRetornoDevolucaoHandle final {
public:
    // What the return does (the wizard's "Operação a Realizar").
    enum TOperacaoRealizar : int { OpRemessa = 0, OpSomenteCobranca = 1, OpAmbos = 2 };

    TRetornoDevolucaoHandle();
    ~TRetornoDevolucaoHandle();
    TRetornoDevolucaoHandle(const TRetornoDevolucaoHandle&) = delete;
    TRetornoDevolucaoHandle& operator=(const TRetornoDevolucaoHandle&) = delete;

    // --- parameters, set by the wizard before each step
    int Empresa = 0;
    qint64 Cliente = 0;
    QString Serie;
    int Operacao = 0;
    QDate DataInicial;
    QDate DataFinal;
    int OperacaoRealizar = OpRemessa;
    // The note chosen by the user ("Somente Cobrança") or the transfer note.
    qint64 NotaVinculada = 0;
    bool Transferencia = false;
    int CondPagto = 0;

    void SetDataSourceNotas(TKxDataSource* fonte);
    void SetDataSourceItens(TKxDataSource* fonte);
    void SetDataSourceNotasGeradas(TKxDataSource* fonte);
    TKxDataSet* Notas() const { return m_notas.get(); }
    TKxDataSet* Itens() const { return m_itens.get(); }
    TKxDataSet* NotasGeradas() const { return m_geradas.get(); }

    // The outgoing notes of the filters (or the one transfer note) and all
    // their items; the items follow the current note.
    void CarregaNotas();
    TKxField* ItemFieldByName(const QString& nome) const;
    // Leaving the quantity: above what is still pending (exact, at the
    // quantity mask) it becomes 0; "Somente Cobrança" checks nothing.
    void ValidaQtdDevolver();
    void AtenderTodos();
    void SetMaterialTransformado(bool transformado);

    // The note in memory, created once (with the transaction it lives in).
    void CriaNotaEntrada();
    // Builds the note's items, links, cost centres and messages from the
    // quantities typed. Each run rebuilds what the previous one built, so a
    // note generated again returns what is typed now; items added by the
    // transformed-material editor stay.
    void GeraNotaEntrada();
    TNotaEntrada* GetNotaEntrada() const { return m_nota.get(); }

    // Saves the note and its NF-e origin key, then commits the transaction;
    // any failure rolls it back whole and is raised again, the note staying
    // in memory to be saved again.
    void GravaNota();
    bool TransacaoAberta() const;
    void DesfazTransacao();

    // The access key of the NF-e the note returns, saved in the note.
    static void AtualizaChaveNFeOrigem(TNotaEntrada* nota);
    // Every return link of the note's items returns nothing any more.
    static void ZeraQtdLinks(TNota* nota);
    // A saved note given up: its links zeroed and the note cancelled, in one
    // transaction.
    void AbandonaNota();
    // Raises the settled-titles occurrence (type 45) when titles were found
    // and its map is active; answers the task's key (0 when none).
    qint64 GeraOcorrenciaTitulos();
    QString TitulosBaixados() const { return m_titulos; }

    static TSqlComando SqlPedidosCompra(int empresa, const QString& numero, bool comColunas);
    static TSqlComando SqlNotasEntradaFornecedor(int empresa, qint64 fornecedor);
    // The transfer notes `empresaEmissora` issued to the session company.
    static TSqlComando SqlNotasTransferidas(int empresaEmissora);
    // The client register of a company of the group (its CNPJ as the
    // client's CPF); 0 when there is none.
    static qint64 CliForDaEmpresa(int empresa);
    static bool TemSaldoEstoque(const QString& produto, int operFisica, const TKxDecimal& quantidade);

    // What a product coming back in place of a returned item takes from it.
    struct TItemDevolvido {
        bool Encontrado = false;
        QString Cfop;
        QString SitTributaria;
        // The devolution formula of the returned item's formula.
        QString Formula;
    };
    static TItemDevolvido ItemDevolvido(qint64 item);
    // The physical operation of a formula; empty when it has none.
    static QString OperFisicaDaFormula(const QString& formula);
    // --- look-ups of the wizard's filters
    // The client's default payment condition; 0 when none.
    static int CondPagtoDoCliente(qint64 cliente);
    // The number and client/supplier of a note; empty and 0 when not found.
    static QString NumeroDaNota(qint64 nota, qint64* cliente = nullptr);
    // The head office of a company; 0 when it has none.
    static int MatrizDaEmpresa(int empresa);
    // The purchase order of that number among the company's open ones; 0 when none.
    static qint64 PedidoCompraPorNumero(int empresa, const QString& numero);
    // The order looked up by that number is served (status 4), when it is
    // still among the company's open ones.
    static void MarcaPedidoCompraAtendido(int empresa, const QString& numero, qint64 pedido);

    // Ties the note's current item to an order item (a sales order for an
    // outgoing note, a purchase order for an incoming one): the link, the
    // delivery schedule, the order's status; the order is saved in the
    // caller's transaction.
    static void VinculaPedido(TNota* nota, qint64 pedido, qint64 itemPedido);

    static const QString MsgOperacaoCancelada;
    static const QString MsgTitulosBaixados;
    static const QString MsgOcorrencia;
    static constexpr int OcorrenciaTitulos = 45;

private:
    void RestringeItens();
    void LeTitulos(qint64 nota);
    void DesfazGeracao();
    void GeraItem(TNota* origem);
    void AcrescentaMensagens(const QVector<qint64>& itensDevolvidos);

    std::unique_ptr<TKxDataSet> m_notas;
    std::unique_ptr<TKxDataSet> m_itens;
    std::unique_ptr<TKxDataSet> m_geradas;
    std::unique_ptr<TNotaEntrada> m_nota;
    std::unique_ptr<TKxTransacao> m_transacao;
    QString m_beneficiamento;
    QString m_titulos;
    QSet<qint64> m_notasComTitulosLidos;
    // What the last generation added, taken out by the next.
    QSet<qint64> m_itensGerados;
    QSet<qint64> m_mensagensGeradas;
};
