#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

class TCotacao;
class TKxDataSet;
class TKxDataSource;

// Serving released purchase requests with one new quotation. The pending
// schedule rows get the quantity to quote typed by the user; every product
// among the rows taken becomes one quotation item holding the sum, linked to
// the request items, with one schedule row per request row taken. Grava
// saves the quotation and puts the quantities in process on the requests, in
// one transaction.
class TAtendimentoSCParaCotacaoHandle final {
public:
    TAtendimentoSCParaCotacaoHandle();
    ~TAtendimentoSCParaCotacaoHandle();
    TAtendimentoSCParaCotacaoHandle(const TAtendimentoSCParaCotacaoHandle&) = delete;
    TAtendimentoSCParaCotacaoHandle& operator=(const TAtendimentoSCParaCotacaoHandle&) = delete;

    // A product of the quotation: the first row's descriptions, the sum of
    // the quantities taken.
    struct TProdutoCotado {
        QString Produto;
        TKxDecimal Quantidade;
        QString Descricao;
        QString DescricaoRed;
    };
    // A request row taken, with how much of it.
    struct TLinhaTomada {
        QString Produto;
        qint64 Sc = 0;
        qint64 ScItem = 0;
        TKxDecimal Quantidade;
        qint64 Programacao = 0;
    };

    // The pending rows of requests in status 2 or 3 (of one request when sc
    // is above 0) due between the dates, whatever their company.
    void CarregaProgramacoes(int empresa, qint64 sc, const QDate& ate, const QDate& de);
    void SetDataSourceProgramacoes(TKxDataSource* fonte);
    TKxDataSet* Programacoes() const { return m_programacoes.get(); }

    // Every pending row is quoted whole.
    void AtenderTudo();
    // The products and the rows taken, from the rows with a quantity above 0.
    void Agrupa(int empresa);
    const QVector<TProdutoCotado>& Produtos() const { return m_produtos; }
    const QVector<TLinhaTomada>& Linhas() const { return m_linhas; }

    // The new quotation in memory, one item per product, linked to the
    // request items (a new one each call).
    void CriaCotacao();
    TCotacao* GetCotacao() const { return m_cotacao.get(); }
    // The schedule rows of the quotation items and the quantities in process
    // on the requests, in the caller's transaction; the quotation saved.
    void GravaProgramacoes();
    // Post, save and requests in one transaction: all or nothing.
    void Grava();

private:
    int m_empresa = 0;
    std::unique_ptr<TKxDataSet> m_programacoes;
    QVector<TProdutoCotado> m_produtos;
    QVector<TLinhaTomada> m_linhas;
    std::unique_ptr<TCotacao> m_cotacao;
};
