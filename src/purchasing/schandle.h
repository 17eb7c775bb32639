#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class TCotacaoItem;
class TKxDataSource;
class TItemPedido;
class TSC;
class TScItem;
class TScItemProgEntrega;

// One line of the purchase need: a product to buy, with what is asked.
struct TNecessidadeCompra {
    int Grupo = 0;
    QString Produto;
    QString UnidadeCompra;
    QString DescricaoRed;
    TKxDecimal EstoqueMin;
    TKxDecimal Saldo;
    TKxDecimal QtdeSolic;
    QDate DataPrevEntrega;  // invalid: none given
};

// The processes of purchase requests: release, wait for an authorisation,
// cancel (the requisitions get their quantities back), reversal, finishing;
// the defaults an item takes before it is posted; the quantities in process
// and delivered on the schedule rows, and the statuses that follow. They
// change the request with validation off; TScFacade saves.
class TScHandle final {
public:
    TScHandle() = delete;

    // Document type of a purchase request in approvals.
    static constexpr int TipoDocSc = 46;

    // Status 2 from 1, 6 or 7, with the log row "L" and notice 30.
    static void Liberar(TSC& sc);
    // Status 6; refused past status 1.
    static void AguardarLiberacao(TSC& sc);
    // Gives the requisitions their quantities back, then status 8 (from 1, 6 or 7).
    static void Cancelar(TSC& sc);
    // Status 1 and the log row "E"; the facade checks nothing is in process.
    static void EstornarLiberacao(TSC& sc);
    // Status 5.
    static void Finalizar(TSC& sc);
    // True when no schedule row of the request has a quantity in process.
    static bool SemItensEmTramite(qint64 sc);

    // Puts a quantity in process on the request row (taken back with
    // estorno) and links it: to a new schedule row of the order item (only
    // the link, with somenteVinculo), or to a new schedule row of the
    // quotation item. Links are removed on a reversal.
    static void AtualizaQuantidadeTramite(TScItemProgEntrega& programacao, TItemPedido* itemPedido,
                                          TCotacaoItem* itemCotacao, const TKxDecimal& quantidade, bool estorno,
                                          bool somenteVinculo);
    // After a note received goods of purchase orders (or was undone, with
    // estorno), moves on each request row served by those orders, directly
    // or through a quotation, what this note delivered on the order's rows
    // from in process to delivered (or back); the statuses follow.
    static void AtualizaEntregas(qint64 nota, bool estorno);
    // The current item's status from what its rows delivered; the last row
    // of an item delivered in full gets the finishing date.
    static void AtualizaStatusItem(TScItem& itens);
    // The request's status from what its items delivered; saved.
    static void AtualizaStatus(TSC& sc);

    // The purchase need: the lines of a planning sheet (code, quantity,
    // date from its second line; unknown codes are told and skipped), or,
    // without one, the active products below their minimum stock (at the
    // places, of the group, when given), asking what reaches the minimum or
    // the purchase lot when larger. Appended to the list.
    static void GeraNecessidadeCompra(QVector<TNecessidadeCompra>& lista, const QList<int>& locais,
                                      const QString& caminho, int grupo);
    // One open request with an item per line of the chosen products, all or
    // nothing; a line without date is due on the given date, else today.
    // The new request's key; 0 when no product was chosen.
    static qint64 GeraSC(const QVector<TNecessidadeCompra>& lista, const QStringList& produtos, const QDate& data);

    // An item without cost-centre rows takes the product's first cost centre
    // of the session company, for the whole quantity.
    static void CentroCustoDoProduto(TScItem& item);
    // An item without schedule rows gets one of its whole quantity due on
    // the server date; otherwise the schedule is rescaled to the item.
    static void GeraProgramacaoEntrega(TScItem& item);
    // When the rows do not add up to the item, each takes its share of the
    // item's quantity, to two decimals; the last row takes what the others
    // leave, so the schedule adds up exactly.
    static void AjustaProgramacaoEntrega(TScItem& item);

    // The company's requests to release up to the date, in a new query handed
    // to the data source; the data source's owner frees it.
    static void AbreSolicitacoesALiberar(int empresa, TKxDataSource* dataSource, const QDate& data);
};
