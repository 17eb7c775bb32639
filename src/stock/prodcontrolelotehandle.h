#pragma once

#include "kxvalues.h"

#include <QString>

#include <functional>
#include <memory>

class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;

// The lots of one document as the lot screen works on them: the
// lot-controlled items with the quantity lots must cover, and the lot list
// (the lots available to the items on exits, the lots typed on entries). It
// writes the document's lot movements inside the transaction of the process
// that opened the screen: entries create or relocate lots, transfers move
// them, and an exit is refused when another workstation took the lot's
// balance first.
class TProdControleLoteHandle final {
public:
    TProdControleLoteHandle();
    ~TProdControleLoteHandle();
    TProdControleLoteHandle(const TProdControleLoteHandle&) = delete;
    TProdControleLoteHandle& operator=(const TProdControleLoteHandle&) = delete;

    // The item list in use (the handle's own query or the caller's) and the lot list.
    TKxClientDataSet* Itens() const { return m_itens; }
    TKxDataSet* Lotes() const { return m_lotes.get(); }

    // Empties both lists, takes the caller's items or queries the document's,
    // loads the available lots on exits (or both directions) and binds the
    // sources. Both lists stand on their first row.
    void CarregaItens(const QString& sentido, const QString& documento, qint64 idDocumento, TKxDataSource* dsItens,
                      TKxDataSource* dsLotes, TKxClientDataSet* dataSetItens, bool ambosSentidos);
    // Narrows the lot list to the current item's product.
    void RestringeLotes();
    // Sum over the lot rows of a product and place: qtdeSelec for mode 1,
    // qtdeDisp otherwise. The current row stays where it was.
    TKxDecimal TotalLotes(const QString& produto, int local, int modo);
    // Writes the lot movements of every lot row (entries, exits, transfers)
    // and the serial-number message of an outgoing note.
    void GravaMovimentos(const QString& sentido, const QString& documento, qint64 idDocumento, bool ambosSentidos);
    // Removes the lot movements of a document.
    static void ExcluiMovimentos(const QString& documento, qint64 idDocumento);
    // The key of the first lot of the product with that number (see
    // TProdControleLoteDAO::SQLLoteProduto), 0 when none.
    static qint64 BuscaLote(const QString& produto, const QString& numeroLote, int local);

    // What a document asks of the lot screen.
    struct TAbertura {
        QString Sentido;          // "S" exits, "E" entries
        QString Documento;        // kind written on the movements
        qint64 IdDocumento = 0;
        bool AmbosSentidos = false;
        TKxClientDataSet* DataSetItens = nullptr;  // items given by the caller, not owned
    };
    // The lot screen, installed by the stock screens: shown modally, it
    // answers its Falha (above 0: the document must not go on). A failure
    // while writing the movements leaves it as an exception.
    struct THooks {
        std::function<int(const TAbertura& abertura)> TelaLotes;
    };
    static THooks Hooks;
    // The documents' door: when the document has lot-controlled items
    // (queried with origem, or the items given), opens the lot screen and
    // answers its Falha; 0 when there is nothing to do. Without a screen
    // installed the lots cannot be chosen, which is a failure (1).
    static int ControlaLotes(const QString& sentido, const QString& origem, const QString& documento,
                             qint64 idDocumento, bool ambosSentidos, TKxClientDataSet* dataSetItens = nullptr);

    static const QString MsgSemSaldo;  // "-Lote %1 sem saldo suficiente."

private:
    void CarregaLotes();
    void VerificaSaldos(const QString& sentido, bool ambosSentidos);

    std::unique_ptr<TKxDataSet> m_consulta;
    std::unique_ptr<TKxDataSet> m_lotes;
    TKxClientDataSet* m_itens = nullptr;
    QString m_produtoRestrito;
    bool m_restrito = false;
};
