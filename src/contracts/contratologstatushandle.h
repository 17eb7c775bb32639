#pragma once

class TContrato;

// The status log of contracts.
class TContratoLogStatusHandle final {
public:
    TContratoLogStatusHandle() = delete;

    // One row, from `statusAntigo` to the contract's status, by the logged
    // user at the server's clock, written at once in the caller's transaction.
    static void GravaLog(TContrato* contrato, int statusAntigo);
};
