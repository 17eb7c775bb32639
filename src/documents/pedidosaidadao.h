#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

class TKxDataSet;

// The statements of sales-order lists and look-ups: class functions without
// state. Every value reaches the SQL bound; lists of keys and status codes
// are integers before they reach the text. Documents are "2" orders, "5"
// quotations and "6" point-of-sale quotations; orders are billable in
// statuses 3 and 5 only.
class TPedidoSaidaDAO final {
public:
    TPedidoSaidaDAO() = delete;

    // ---- numbering and identity

    // The next value of the company's generator NEXTPEDIDOSAIDA<company>,
    // "000000"; with a salesman, preceded by his trimmed siglavend.
    static QString ProximoNumeroPedido(int empresa, qint64 vendedor = 0);
    // The next value of NEXTORCAMENTO<company>, "000000".
    static QString ProximoNumeroOrcamento(int empresa);
    // The sales order (type 2 only) of the company holding the number, other
    // than the excluded key; 0 when none.
    static qint64 GetPedidoPorNumero(const QString& numero, int empresa, qint64 excluir = 0);
    // The keys of the sales orders of the company holding the number.
    static TSqlComando SqlPedidoPorNumero(const QString& numero, int empresa);

    // ---- the order screen

    // What a screen may add to the search list: statuses and keys, integers only.
    struct TFiltroPesquisa {
        QVector<int> Status;
        QVector<qint64> Pedidos;
    };
    // Documents of a type ("2", "5" or "6"; anything else is refused) in the
    // session company, restricted to the logged user's portfolio when his
    // seller record asks for it.
    static TSqlComando SqlPesquisa(const QString& tipoDocumento, const TFiltroPesquisa& filtro = {});
    static TSqlComando SqlStatus();
    // Opened; owned by the caller.
    static std::unique_ptr<TKxDataSet> GetStatus();
    // Orders of the session company holding an item that matches the text, by
    // the company's TipoPesquisaItem: 0 the client's product code, 1 the
    // product code, otherwise a lot registry.
    static TSqlComando SqlPedidosPorItem(const QString& texto);
    static TSqlComando SqlRMsDoPedido(qint64 pedido);
    static TSqlComando SqlRMs(qint64 pedido);
    // Outgoing notes served from the order's items, cancelled and denied ones
    // (note statuses 4, 10 and 6) left out.
    static TSqlComando SqlNotasGeradas(qint64 pedido);
    static TSqlComando SqlNotasAguardandoFaturamento(qint64 pedido);
    static bool ExisteNotaAguardandoFaturamento(qint64 pedido);
    static bool PossuiNotasGeradas(qint64 pedido);
    // The quotation the order's items were copied from: its key (0 = none),
    // number and client name.
    static qint64 GetOrcamentoOrigem(qint64 pedido, QString& numero, QString& nomeCliente);
    static TSqlComando SqlStatusPedidosDerivados(qint64 documento);
    static TSqlComando SqlRastreabilidade(qint64 pedido);
    static TSqlComando SqlMensagemPadraoCliente(qint64 cliente);
    static TSqlComando SqlMensagensCliente(qint64 cliente);
    static TSqlComando SqlGeraWorkflow(int operacao);
    static TSqlComando SqlPrecosItens(const QVector<qint64>& itens);
    // Sales orders of the session company by client range (when the first
    // client is not 0) or else by generation date; ordered by number (0),
    // date (1) or client name (2).
    static TSqlComando SqlListaPedidos(qint64 clienteIni, qint64 clienteFim, const QDate& dataIni,
                                       const QDate& dataFim, int ordem);

    // ---- billing: never quotations, only statuses 3 and 5

    static QString SqlStatusAtendiveis();
    static TSqlComando SqlClientesAtendimento(int empresa, const QDate& data, qint64 pedido = 0);
    static TSqlComando SqlPedidosAtendimento(int empresa, const QDate& data, const QVector<qint64>& clientes,
                                             qint64 pedido = 0);
    static TSqlComando SqlItensAtendimento(qint64 pedido);
    // As above, through the items' delivery schedules: rows due up to the
    // date and not finished.
    static TSqlComando SqlClientesProgramacao(int empresa, const QDate& data, qint64 pedido = 0);
    static TSqlComando SqlPedidosProgramacao(int empresa, const QDate& data, const QVector<qint64>& clientes,
                                             qint64 pedido = 0);
    static TSqlComando SqlItensProgramacao(qint64 pedido, const QDate& data);
    static TSqlComando SqlProgramacaoItens(qint64 pedido, const QDate& data);
    static TSqlComando SqlQuantidadeNegativa(const QString& produto);

    // ---- release of orders and quotations

    static TSqlComando SqlClientesLiberacao(int empresa, const QDate& data);
    static TSqlComando SqlPedidosLiberacao(int empresa, const QVector<qint64>& clientes);
    static TSqlComando SqlOrcamentosLiberacao(int empresa, const QVector<qint64>& clientes);
    static TSqlComando SqlClientesOrcamentosLiberacao(int empresa, const QDate& data);

    // ---- neighbours

    // Outgoing notes of a company and series issued between the dates, in the
    // statuses of the kind (0 and 2: 2, 3, 5, 7; 1: 7, 8), whose operation has
    // the processing flag; of one client when it is not 0.
    static TSqlComando SqlNotasDevolucao(int empresa, const QString& serie, const QDate& dataIni, const QDate& dataFim,
                                         int tipo, bool beneficiamento, qint64 cliente = 0);
    static TSqlComando SqlItensNotaDevolucao(qint64 nota);
    static TSqlComando SqlNotaSaida(int empresa, qint64 nota);
    // Incoming notes (type 3) of a company and client.
    static TSqlComando SqlNotasEntradaCliente(int empresa, qint64 cliente);
    // Purchase orders of the company in statuses 3 and 5, of one number when
    // given; the grid's columns, or only the key.
    static TSqlComando SqlPedidosEntradaAtendiveis(int empresa, const QString& numero, bool somenteChave);
    static TSqlComando SqlNotasTransferencia(int empresa, qint64 cliente);
    static TSqlComando SqlOperFisicaEmpresa(int empresa, const QString& formula);
    static TSqlComando SqlAliquotaIssMunicipio(int municipio, const QString& produto);
    static TSqlComando SqlAliquotaIssProduto(const QString& produto);
    static TSqlComando SqlGrupoProduto(const QString& produto);
    // Lot registries of the items of a client's sales orders (3, 4, 5) and
    // incoming notes (note statuses 2 and 4).
    static TSqlComando SqlRegistrosCliente(qint64 cliente);
    static QString GetBeneficiamento(int operacao);
    static TSqlComando SqlCliForPorCpf(const QString& cpf);
    static TSqlComando SqlEmbalagem(int embalagem);
    // The defaults of the complement a link row (its IDLINK) points to, with
    // the CFOP its formula uses for other states.
    static TSqlComando SqlComplementoPorLink(qint64 idLink);
    static TSqlComando SqlTitulosBaixados(qint64 origem);
};
