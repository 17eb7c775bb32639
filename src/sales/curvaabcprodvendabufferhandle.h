#pragma once

#include <QDate>
#include <QString>

#include <memory>

class TKxDataSet;
class TKxField;

// The products a company sold in a period, ranked by net value or by
// quantity, with their quantities and net totals.
class TCurvaABCProdVendaBufferHandle final {
public:
    TCurvaABCProdVendaBufferHandle();
    ~TCurvaABCProdVendaBufferHandle();
    TCurvaABCProdVendaBufferHandle(const TCurvaABCProdVendaBufferHandle&) = delete;
    TCurvaABCProdVendaBufferHandle& operator=(const TCurvaABCProdVendaBufferHandle&) = delete;

    // ordem: 1 by quantity, anything else by net value.
    void Carrega(int empresa, int maximo, int ordem, const QDate& dataInicial, const QDate& dataFinal);
    // Takes every "/" out of the loaded product codes (the chart's labels and
    // whatever shows the rows afterwards).
    void RemoveBarrasDosCodigos();

    TKxField* Campo(const QString& nome) const;
    TKxDataSet* DataSet() const { return m_dados.get(); }
    QDate DataInicial() const { return m_dataInicial; }
    QDate DataFinal() const { return m_dataFinal; }

private:
    std::unique_ptr<TKxDataSet> m_dados;
    QDate m_dataInicial;
    QDate m_dataFinal;
};
