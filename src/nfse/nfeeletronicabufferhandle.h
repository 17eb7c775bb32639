#pragma once

#include <memory>

class TKxDataSet;

// The in-memory tables of the RPS file road: the notes to be written (one row
// per printed service item) and the rows of a return file read back, with the
// header and trailer layouts kept beside them.
class TNFEEletronicaBufferHandle final {
public:
    TNFEEletronicaBufferHandle();
    ~TNFEEletronicaBufferHandle();
    TNFEEletronicaBufferHandle(const TNFEEletronicaBufferHandle&) = delete;
    TNFEEletronicaBufferHandle& operator=(const TNFEEletronicaBufferHandle&) = delete;

    TKxDataSet* Cabecalho() const { return m_cabecalho.get(); }
    TKxDataSet* Detalhe() const { return m_detalhe.get(); }
    TKxDataSet* Rodape() const { return m_rodape.get(); }
    TKxDataSet* Notas() const { return m_notas.get(); }

private:
    std::unique_ptr<TKxDataSet> m_cabecalho;
    std::unique_ptr<TKxDataSet> m_detalhe;
    std::unique_ptr<TKxDataSet> m_rodape;
    std::unique_ptr<TKxDataSet> m_notas;
};
