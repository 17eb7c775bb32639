#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

class TKxDataSet;

// The SQL of material requisitions.
class TRMDAO final {
public:
    TRMDAO() = delete;

    // Requisitions in status 1 that came from a sales order and have a
    // priority row, in release order: "Prioridade", "Data RM", "Solicitante",
    // "Num. Pedido", "Cod. Cliente", "Cliente", PK_PEDIDONOTA, FK_RM.
    static QString SQLPrioridades();
    // "SELECT PK_RMSTATUS, DESCRICAO FROM rmstatus".
    static QString SQLStatus();
    // The service orders a requisition may name: "Código", contract, client,
    // the kind of order, the contract's number, the client's name and the
    // situation of each attendance ("NÃO EXISTE ATENDIMENTO" without one).
    static QString SQLOrdensServico();
    // Deletes the requisition's priority rows, inside the open transaction.
    static void ExcluiPrioridade(qint64 rm);
    // The priority after the last pending one (1 when none).
    static int ProximaPrioridade();
    // Gives the requisition the next priority.
    static void InserePrioridade(qint64 rm);

    // The search list of the requisition screen, of the session company, in
    // the given statuses (all when the list is empty): "Código", "Empresa",
    // "Status", "EM COMPRAS", DATA, "Solicitante", "Cód Finalidade",
    // "Finalidade", "OP".
    static TSqlComando SQLRequisicoes(const QList<int>& status);
    // Requisitions of the company with a delivery line still short of
    // purchasing due between the dates; status 0 reads as 2 or 3, rm 0 as all.
    static TSqlComando SQLRequisicoesPendentes(int empresa, qint64 rm, int status, const QDate& de, const QDate& ate);
    // The open or partly served items of the requisition, one row per
    // delivery line short of purchasing due between the dates, with the
    // quantity already in open production orders (QtdeEmProducao).
    static TSqlComando SQLItensProgramados(qint64 rm, const QDate& de, const QDate& ate);
    // The unfinished delivery lines of the requisition due between the dates
    // and short of purchasing, by item.
    static TSqlComando SQLProgramacaoRequisicao(qint64 rm, const QDate& de, const QDate& ate);
    // QUANTIDADENEGAT of the product.
    static TSqlComando SQLQuantidadeNegativa(const QString& produto);
    // The company's open requisitions dated up to the date, with the blank
    // SLOT and valor columns of the release screen.
    static TSqlComando SQLRequisicoesALiberar(int empresa, const QDate& data);
    // SQLStatus opened; the caller owns it.
    static std::unique_ptr<TKxDataSet> StatusDataSet();
    // True when the purpose dates the service with the requisition's date.
    static bool AtendeNaDataRM(int finalidade);

    // One internal stock-control document (key -1: none, to append to).
    static TSqlComando SQLControleInterno(qint64 chave);
    // The items of one control document (key -1: none, to append to).
    static TSqlComando SQLControleInternoItens(qint64 chave);
    // No link of control items to requisition items, to append to.
    static QString SQLLinkControleItem();
    // The control documents (key, date, requester, obs) that served items of
    // the requisition.
    static TSqlComando SQLControlesDaRequisicao(qint64 rm);
};
