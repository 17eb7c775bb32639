#pragma once

#include "kxprint.h"

class TCurvaABCFornecedoresBufferHandle;

// "CURVA ABC - FORNECEDOR" on the character grid: the period, one line per
// supplier with its total (shown positive) and the grand total.
class TCurvaABCFornecedoresPrintHandle final : public TKxPrint {
public:
    explicit TCurvaABCFornecedoresPrintHandle(TCurvaABCFornecedoresBufferHandle* buffer);
    ~TCurvaABCFornecedoresPrintHandle() override;

protected:
    void PrintReport() override;

private:
    void Cabecalho();
    void Detalhe();
    void Total();

    TCurvaABCFornecedoresBufferHandle* m_buffer;  // not owned
    int m_linha = 0;
};
