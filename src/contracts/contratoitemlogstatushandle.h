#pragma once

#include <QString>

class TContratoItem;

// The situation log of contract items.
class TContratoItemLogStatusHandle final {
public:
    TContratoItemLogStatusHandle() = delete;

    // One row, from `situacaoAntiga` to the item's situation, with the reason,
    // written at once in the caller's transaction.
    static void GravaLog(TContratoItem* item, const QString& situacaoAntiga, int motivo);
};
