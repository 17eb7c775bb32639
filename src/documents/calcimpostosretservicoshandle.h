#pragma once

// The withheld service taxes of notes; here only what the documents ask of
// it while the tax area does not extend it.
class TCalcImpostosRetServicosHandle final {
public:
    TCalcImpostosRetServicosHandle() = delete;

    // The client withholds PIS, COFINS and CSLL on goods as well.
    static bool ReterPccProduto(int cliente);
};
