#pragma once

// The SQL of quotations.
class TCotacaoDAO final {
public:
    TCotacaoDAO() = delete;

    // The key of the first active default buyer; 0 when there is none.
    static int CompradorPadrao();
};
