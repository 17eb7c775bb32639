#pragma once

#include <functional>

#include "kxvalues.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class TKxDataSet;
class TKxDataSource;
class TSC;

// Serving released material requisitions. For every open delivery line of
// the chosen requisitions it proposes what stock can give (stock is promised
// first come, first served across the whole run, requisitions taken oldest
// key first) and lets the user split the pending quantity between stock
// (an internal exit document per requisition), purchase (a purchase request
// awaiting release per requisition) and production (a production order per
// line). Each of the two steps runs in the caller's transaction.
class TAtendimentoRMHandle final {
public:
    TAtendimentoRMHandle();
    ~TAtendimentoRMHandle();
    TAtendimentoRMHandle(const TAtendimentoRMHandle&) = delete;
    TAtendimentoRMHandle& operator=(const TAtendimentoRMHandle&) = delete;

    // The stock situations of a line.
    enum TSituacao : int { SituacaoParcial = 0, SituacaoTotal = 1, SituacaoSemSaldo = 2, SituacaoServico = 3 };

    // Requisitions of the company with lines still to serve: status 0 lists
    // 2 and 3; rm 0 lists all. Proposes the quantities from stock.
    void CarregaRequisicoes(int empresa, int operacao, int status, qint64 rm, const QDate& de, const QDate& ate);

    // The requisition list; its scroll restricts the line table to it.
    TKxDataSet* Requisicoes() const { return m_requisicoes.get(); }
    // One row per delivery line offered (quantAtender, quantComprar and
    // quantProduzir are the user's split).
    TKxDataSet* Linhas() const { return m_linhas.get(); }
    // fk_produto, QuantEstoque, fk_LocalEstoque, ReservaLocal.
    TKxDataSet* Saldos() const { return m_saldos.get(); }
    // The lot-controlled quantities handed to the lot screen.
    TKxDataSet* Lotes() const { return m_lotes.get(); }
    // The control documents of the first step (key, date, requester, obs).
    TKxDataSet* Guias() const { return m_guias.get(); }
    void LigaRequisicoes(TKxDataSource* fonte);
    void LigaLinhas(TKxDataSource* fonte);
    void LigaGuias(TKxDataSource* fonte);

    // The stock situation of the current line.
    int SituacaoLinha() const;
    // Empty when the split can be served; else the refusal.
    bool ValidaQuantidades(QString& mensagem);

    // First step: control documents written, purchase requests built in
    // memory, production orders created, lots chosen.
    void GeraDocumentos();
    // Second step: purchase requests saved, quantities booked on the
    // requisitions, control documents posted unless they wait for a guide.
    void FinalizaAtendimento(const QString& motivo);
    // Forgets the first step's documents when the second never ran.
    void DescartaDocumentos();

    // The control documents generated, in order.
    QList<qint64> Documentos() const { return m_documentos; }
    qint64 UltimoDocumento() const { return m_documentos.isEmpty() ? 0 : m_documentos.last(); }
    // The purchase requests generated in this run.
    QList<qint64> Solicitacoes() const;
    QDate De() const { return m_de; }
    QDate Ate() const { return m_ate; }
    bool ModoRecebimento = false;

    static const QString MsgFalhaLotes;
    static const QString MsgNenhumaQuantidade;

    // Brings the served items of a requisition into its service order, in the
    // serving's transaction. The field service installs it at start (it sits
    // above purchasing); none: requisitions of orders are served as others.
    static std::function<void(qint64 rm)> GeraItensOS;

private:
    void RequisicaoAfterScroll();
    void RestringeLinhas(qint64 rm);
    void CarregaSaldo(const QString& produto, int local, bool comOrdem);
    TKxDecimal DistribuiLinha(const TKxDecimal& necessaria);
    int LocalDaLinha() const;
    void GeraItemControle(qint64 cabecalho, int operacao);
    void GeraItemSC();
    void AbreGuias();

    std::unique_ptr<TKxDataSet> m_requisicoes;
    std::unique_ptr<TKxDataSet> m_linhas;
    std::unique_ptr<TKxDataSet> m_saldos;
    std::unique_ptr<TKxDataSet> m_lotes;
    std::unique_ptr<TKxDataSet> m_guias;
    std::unique_ptr<TSC> m_sc;
    QList<qint64> m_documentos;
    // Delivery lines that got a control item in the first step.
    QSet<qint64> m_linhasComControle;
    int m_empresa = 0;
    QDate m_de;
    QDate m_ate;
    bool m_gerado = false;
};
