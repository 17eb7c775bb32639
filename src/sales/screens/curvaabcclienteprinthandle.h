#pragma once

#include "kxprint.h"

class TCurvaABCClienteBufferHandle;

// The client ranking on the character grid: header with the period, one line
// per client with its total and share, and the grand total.
class TCurvaABCClientePrintHandle final : public TKxPrint {
public:
    TCurvaABCClientePrintHandle(TCurvaABCClienteBufferHandle* buffer, bool imprimeEndereco);
    ~TCurvaABCClientePrintHandle() override;

protected:
    void PrintReport() override;

private:
    void Cabecalho();
    void Detalhe();
    void Total();

    TCurvaABCClienteBufferHandle* m_buffer;  // not owned
    bool m_imprimeEndereco;
    int m_linha = 0;
};
