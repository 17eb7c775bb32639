#pragma once

#include "custompatch.h"

#include <functional>

// Rebuilds every bank account's balance rows from its movements.
class TPatchRecalcSaldoContCorr final : public TCustomPatch {
public:
    TPatchRecalcSaldoContCorr();
    void Executa() override;

    // Deletes every balance row and applies each movement again; shared by the
    // corrections that rebuild balances. Messages through `mensagem`.
    static void RefazSaldos(const std::function<void(const QString&)>& mensagem, const std::function<void()>& passo,
                            const std::function<void(int)>& inicio);
};
