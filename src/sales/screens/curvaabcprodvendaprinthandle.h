#pragma once

#include "kxprint.h"

class TCurvaABCProdVendaBufferHandle;

// The product ranking on the character grid: header with the period, one
// line per product with its quantity and net total, and the totals.
class TCurvaABCProdVendaPrintHandle final : public TKxPrint {
public:
    explicit TCurvaABCProdVendaPrintHandle(TCurvaABCProdVendaBufferHandle* buffer);
    ~TCurvaABCProdVendaPrintHandle() override;

protected:
    void PrintReport() override;

private:
    void Cabecalho();
    void Detalhe();
    void Totais();

    TCurvaABCProdVendaBufferHandle* m_buffer;  // not owned
    int m_linha = 0;
};
