#pragma once

#include "kxvalues.h"

#include <QString>

class TContagemEstoqueItem;

// The processes of a stock count, for the count screen: validating the round
// the count waits for, closing it with the adjustment of every settled
// product, cancelling it and importing counted quantities from a spreadsheet.
// Each works on a freshly loaded count, given by key, and saves it in one
// transaction of its own; questions go through the message sink and progress
// through the wait sink.
class TContagemEstoqueHandle final {
public:
    // Validates the round of the status the screen shows (1 to 3); other
    // statuses change nothing.
    static void ValidarContagem(int contagem, int status);
    static void CancelarContagem(int contagem);
    // Asks whether to adjust the stock; on Yes every settled product whose
    // count differs from the balance gets one movement at the average cost,
    // posted to the average cost. Yes or No, the count is closed (status 5).
    // Movements, cost postings, the items' movement keys and the closing are
    // one transaction: a failure leaves the count open and the stock untouched.
    static void FinalizarContagem(int contagem);
    // Reads product, quantity, responsible and date (columns 1 to 4, from row
    // 1) into the round the count waits for. Rows whose product is not
    // registered or has no first-round item are reported and skipped; a cell
    // that cannot be read rolls the whole import back, naming its row.
    static void ImportarContagem(int contagem, const QString& arquivo);

    // False, after warning, when the current item's product occurs twice or more.
    static bool ProdutoUnico(TContagemEstoqueItem* itens);
    // Shows only the items of the round that follows the status.
    static void FiltraItens(TContagemEstoqueItem* itens, int status);
    // Whether the third count agrees with the first, the second or the
    // balance; otherwise shows the four values and answers false.
    static bool ContagemConfere(TContagemEstoqueItem* item, const TKxDecimal& saldo);

    // The place counted: that of the operation's first place line; 0 when none.
    static int LocalDaOperacao(int operacao);
    static QString TextoEspera();
    // The statement of the count screen's search, returning "ID".
    static QString SqlPesquisa();
};
