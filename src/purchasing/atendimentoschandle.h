#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

class TAutomacaoFiscal;
class TCliForGeneric;
class TEmpresa;
class TFormulaFiscal;
class TKxDataSet;
class TKxDataSource;
class TOperNota;
class TPedidoEntrada;
class TProduto;

// Serving released purchase requests with one purchase order. The pending
// schedule rows get the quantity to buy typed by the user; rows of the same
// product and description become one order item, split over the requests'
// cost centres and linked, schedule row by schedule row, to what it serves.
// The order is built in memory; Grava saves it and puts the served
// quantities in process on the request rows, in one transaction.
class TAtendimentoSCHandle final {
public:
    TAtendimentoSCHandle();
    ~TAtendimentoSCHandle();
    TAtendimentoSCHandle(const TAtendimentoSCHandle&) = delete;
    TAtendimentoSCHandle& operator=(const TAtendimentoSCHandle&) = delete;

    // The pending rows of released requests (of one request when sc is
    // above 0) due between the dates, whatever their company.
    void CarregaProgramacoes(int empresa, qint64 sc, const QDate& de, const QDate& ate);
    void SetDataSourceProgramacoes(TKxDataSource* fonte);
    void SetDataSourceItens(TKxDataSource* fonte);
    void SetDataSourcePedido(TKxDataSource* fonte);

    // Every pending row is served whole.
    void AtenderTudo();
    // The order items from the rows with a quantity to serve, with their
    // links to the request rows and the cost-centre totals.
    void GeraItens(int empresa);

    // Conditions of the current item's look-ups.
    QString FiltroOperacoes();
    QString FiltroFormulas();
    QString FiltroOperacaoFisica();
    QString FiltroClassificacaoFiscal() const;
    // The physical operation of a fiscal formula; empty when it has none.
    QString OperacaoFisicaDaFormula(const QString& formula);
    // True when the current item has operation, formula, physical operation
    // and fiscal classification.
    bool ItemCompleto() const;

    // Builds the order in memory (a new one each call).
    void GeraPedido();
    TPedidoEntrada* Pedido() const { return m_pedido.get(); }
    // Saves the order and puts the served quantities in process, in the
    // caller's transaction.
    void AtualizaSolicitacoes();
    // Post, save and requests in one transaction: all or nothing.
    void Grava();

    TKxDataSet* Programacoes() const { return m_programacoes.get(); }
    TKxDataSet* Itens() const { return m_itens.get(); }
    TKxDataSet* Cabecalho() const { return m_cabecalho.get(); }

    // One request schedule row served by an order item.
    struct TVinculo {
        QString Produto;
        QString Descricao;
        qint64 ScItem = 0;
        TKxDecimal Quantidade;
        qint64 Programacao = 0;
        QString Chave;
    };
    // The quantity of a cost centre in the request items served.
    struct TCentroCusto {
        QString Produto;
        QString Descricao;
        int CentroCusto = 0;
        TKxDecimal Quantidade;
        QString Chave;
    };
    const QVector<TVinculo>& Vinculos() const { return m_vinculos; }
    const QVector<TCentroCusto>& CentrosCusto() const { return m_centros; }

    // The key grouping request rows into one order item and matching the
    // item with its links: product code followed by the description, whole.
    static QString Chave(const QString& produto, const QString& descricao);

private:
    void PreparaAutomacao();
    void SugereOperacaoFormula();

    std::unique_ptr<TKxDataSet> m_programacoes;
    std::unique_ptr<TKxDataSet> m_cabecalho;
    std::unique_ptr<TKxDataSet> m_itens;
    QVector<TVinculo> m_vinculos;
    QVector<TCentroCusto> m_centros;
    std::unique_ptr<TAutomacaoFiscal> m_automacao;
    std::unique_ptr<TEmpresa> m_empresa;
    std::unique_ptr<TCliForGeneric> m_cliFor;
    std::unique_ptr<TOperNota> m_operNota;
    std::unique_ptr<TFormulaFiscal> m_formula;
    std::unique_ptr<TProduto> m_produto;
    std::unique_ptr<TPedidoEntrada> m_pedido;
};
