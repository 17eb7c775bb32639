#pragma once

#include "kxvalues.h"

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

// A supplier's winning bids turned into one purchase order. The pending
// lines get the quantity to order typed by the user; each line with a
// quantity becomes one order line (one quotation item each), with its fiscal
// proposal and the cost centres its purchase requests recorded. The order is
// built in memory; Grava saves it and puts the ordered quantities in transit
// on the quotations, in one transaction.
class TAtendimentoCotacaoHandle final {
public:
    TAtendimentoCotacaoHandle();
    ~TAtendimentoCotacaoHandle();
    TAtendimentoCotacaoHandle(const TAtendimentoCotacaoHandle&) = delete;
    TAtendimentoCotacaoHandle& operator=(const TAtendimentoCotacaoHandle&) = delete;

    // The supplier's winning lines still short of ordering in the company's
    // quotations (of one when cotacao is above 0), the supplier and its
    // terms in that quotation.
    void CarregaPendencias(int empresa, qint64 cotacao, int fornecedor);
    // Every line with something pending is served whole.
    void AtenderTodos();
    // The order lines, quotation links and cost centres of the lines with a
    // quantity to serve, each line with its fiscal proposal.
    void PreparaItens(int empresa);

    // Conditions of the current order line's look-ups.
    QString FiltroOperacoes();
    QString FiltroMacros();
    QString FiltroClassFiscal() const;
    QString FiltroOperFisica() const;
    // The physical operation of a fiscal formula; empty when it has none.
    QString OperacaoFisicaDaFormula(const QString& formula);
    // Formula and physical operation of the current line on every line;
    // false when the current line lacks one of them.
    bool CopiarParaTodos();

    // Builds the order in memory (a new one each call).
    void GeraPedido();
    TPedidoEntrada* Pedido() const { return m_pedido.get(); }
    // Saves the order, then the ordered quantities in transit on the
    // quotations, in the caller's transaction.
    void AtualizaCotacoes();
    // The order and the quotations in one transaction: all or nothing.
    void Grava();

    TKxDataSet* Cabecalho() const { return m_cabecalho.get(); }
    TKxDataSet* Pendencias() const { return m_pendencias.get(); }
    TKxDataSet* Fornecedores() const { return m_fornecedores.get(); }
    TKxDataSet* Itens() const { return m_itens.get(); }

    // One order line's quotation item, with the bid's charge.
    struct TVinculo {
        QString Produto;
        qint64 CotacaoItem = 0;
        TKxDecimal Quantidade;
        TKxDecimal Valor;
        TKxDecimal Encargo;
    };
    // The quantity the purchase requests of a quotation item recorded for
    // a cost centre.
    struct TCentroCusto {
        QString Produto;
        qint64 CotacaoItem = 0;
        int CentroCusto = 0;
        TKxDecimal Quantidade;
    };
    const QVector<TVinculo>& Vinculos() const { return m_vinculos; }
    const QVector<TCentroCusto>& CentrosCusto() const { return m_centros; }

    // The item's quantity split over the recorded quantities in proportion,
    // four decimals, the remainder on the last share; equal shares when
    // nothing was recorded.
    static QVector<TKxDecimal> Rateia(const TKxDecimal& quantidade, const QVector<TKxDecimal>& registradas);
    // The bids' charges as a percentage of the lines' value; 0 without value.
    static TKxDecimal PercentualEncargo(const TKxDecimal& encargos, const TKxDecimal& valorLinhas);

private:
    void PreparaAutomacao();
    void SugereOperacaoFormula();

    std::unique_ptr<TKxDataSet> m_cabecalho;
    std::unique_ptr<TKxDataSet> m_pendencias;
    std::unique_ptr<TKxDataSet> m_fornecedores;
    std::unique_ptr<TKxDataSet> m_termos;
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
