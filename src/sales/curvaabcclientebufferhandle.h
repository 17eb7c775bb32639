#pragma once

#include <QDate>
#include <QString>

#include <memory>

class TKxDataSet;
class TKxField;

// The clients of a company ranked by the value of their receivable titles in a
// period, largest first, each with its share of the listed total. Totals are
// kept negated so that the ascending index gives the largest-first order.
class TCurvaABCClienteBufferHandle final {
public:
    TCurvaABCClienteBufferHandle();
    ~TCurvaABCClienteBufferHandle();
    TCurvaABCClienteBufferHandle(const TCurvaABCClienteBufferHandle&) = delete;
    TCurvaABCClienteBufferHandle& operator=(const TCurvaABCClienteBufferHandle&) = delete;

    // tipoData: 0 expected receipt, 1 issue, 2 settlement occurrence (only
    // titles paid); any other value counts as 0.
    void Carrega(int empresa, int maximo, const QDate& dataInicial, const QDate& dataFinal, int tipoData,
                 bool carregaEndereco);

    TKxField* Campo(const QString& nome) const;
    TKxDataSet* DataSet() const { return m_dados.get(); }
    QDate DataInicial() const { return m_dataInicial; }
    QDate DataFinal() const { return m_dataFinal; }

private:
    std::unique_ptr<TKxDataSet> m_dados;
    QDate m_dataInicial;
    QDate m_dataFinal;
};
