#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

class TCalculoComissao;
class TItemPedidoNota;
class TKxConnection;
class TPedidoNota;
class TPedidoNotaComissao;
class TPedidoNotaComissaoItem;

// One instalment of a salesman's commission on a billed note.
struct TParcComissao {
    TKxDecimal Valor;
    QString Prevista;
    QDate DataPrevista;
    qint64 PK_CRec = 0;
};
using TParcsComissao = QVector<TParcComissao>;

// The salesmen's commissions of an order or note: commission items kept in
// step with the document's items, each item's percentage, base and
// commission through the calculator, the salesman row's totals, and the
// forecasts a billed note leaves for each salesman by his payment mode.
// Everything works inside the caller's transaction.
class TPedidoNotaComissaoHandle final {
public:
    TPedidoNotaComissaoHandle() = delete;

    // Aligns, then computes every salesman row.
    static void CalculaComissoes(TPedidoNota& nota);
    // When the current salesman row asks for it (refactory "1"), every
    // salesman row loses the commission items of items no longer in the
    // document and gains one (percentage -1, to be resolved by the rules) for
    // each item it lacks. The current rows stay where they were.
    static void AlinhaItensComissao(TPedidoNota& nota);
    // The current salesman row.
    static void CalcComissaoVendedor(TPedidoNota& nota);
    // One commission item from the current document item; percEncargoFinan
    // is the header's financial-charge percentage.
    static void CalcComissaoItem(TCalculoComissao& calculadora, TItemPedidoNota& item,
                                 TPedidoNotaComissaoItem& comissaoItem, const TKxDecimal& percEncargoFinan);
    // The forecasts (FATCOMISSAO) of a billed outgoing note, built again from
    // scratch: payment mode "2" one row due today, "3" one row due with the
    // note's first title (its issue date without one), "4" one row per title
    // splitting the commission, anything else none. The note's titles are
    // its receivables of origin 215, by due date and then key.
    static void GeraComissoesNota(TPedidoNota& nota);
    // The instalments of one salesman row by his payment mode; empty for a
    // mode that generates nothing.
    static TParcsComissao ParcelasComissao(const QString& modo, const TKxDecimal& valor, const QDate& hoje,
                                           const QDate& emissao, const QVector<qint64>& titulos,
                                           const QVector<QDate>& vencimentos);
    // pk_pedidonotacomissao of the first salesman row holding a commission
    // item of the document item; -1 when none does.
    static qint64 GetComissaoDoItem(TPedidoNotaComissao& comissoes, qint64 pkItemPedido);
};

// Clears the forecast mark of the commissions the settled money stood for:
// with a note, the rows of modes "1" and "2" of the note's orders; else with
// an order, its rows of mode "1"; else with a title, its rows of modes "3" and
// "4". Nothing is chosen without any of them or for a note without order.
void AtualizaComissaoPrevista(qint64 pedido, qint64 nota, qint64 tituloPedido, TKxConnection* connection = nullptr);
