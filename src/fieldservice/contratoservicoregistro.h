#pragma once

#include <QObject>

class TKxDataSet;

// An equipment service contract (FATCONTRATOSERVICO) with its items, sellers
// and extra expenses, kept as a plain register: the header and its three
// detail lists stored or deleted in one transaction. A contract needs a
// client, a company and a number; the rest is the user's. Kinds "C"
// (contract) and "P" (pre-contract); statuses 2 pre-contract, 5 active,
// 3 closed.
class TContratoServicoRegistro : public QObject {
public:
    explicit TContratoServicoRegistro(QObject* owner = nullptr);
    ~TContratoServicoRegistro() override;

    TKxDataSet* Contrato() const { return m_contrato; }
    TKxDataSet* Itens() const { return m_itens; }
    TKxDataSet* Vendedores() const { return m_vendedores; }
    TKxDataSet* Despesas() const { return m_despesas; }
    qint64 Chave() const;
    bool EmEdicao() const;

    void Abre(qint64 contrato);
    // A new active contract of the session company, issued today.
    void Novo();
    void Edita();
    // Validates and stores the contract with its lists; a failure rolls all
    // of it back and leaves the edits in memory.
    void Grava();
    void Cancela();
    // Deletes the contract and its lists; one with equipment exits stays.
    void Exclui();

private:
    TKxDataSet* m_contrato;
    TKxDataSet* m_itens;
    TKxDataSet* m_vendedores;
    TKxDataSet* m_despesas;
};
