#pragma once

class TScItem;

// The processes of purchase requests; here, the defaults an item takes
// before it is posted.
class TScHandle final {
public:
    TScHandle() = delete;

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
};
