#pragma once

#include <QDate>
#include <QString>

#include <memory>

class TKxDataSet;
class TKxField;

// The suppliers of a company ranked by their payable titles in a period: by
// what the titles forecast for payment, or by what their write-offs paid.
// Totals are kept negated (TOTALPAGO), so the ascending order gives the
// largest supplier first.
class TCurvaABCFornecedoresBufferHandle final {
public:
    TCurvaABCFornecedoresBufferHandle();
    ~TCurvaABCFornecedoresBufferHandle();
    TCurvaABCFornecedoresBufferHandle(const TCurvaABCFornecedoresBufferHandle&) = delete;
    TCurvaABCFornecedoresBufferHandle& operator=(const TCurvaABCFornecedoresBufferHandle&) = delete;

    // At most `maximo` suppliers (refused when not above 0); the rows are
    // FK_CLIFOR, NOME and TOTALPAGO, and the period is kept for the printout.
    void CarregaCurva(int empresa, int maximo, bool somentePagos, const QDate& dataFinal, const QDate& dataInicial);

    TKxField* CampoCurva(const QString& nome) const;
    TKxDataSet* DadosCurva() const { return m_dados.get(); }
    QDate DataInicial() const { return m_dataInicial; }
    QDate DataFinal() const { return m_dataFinal; }

private:
    std::unique_ptr<TKxDataSet> m_dados;
    QDate m_dataInicial;
    QDate m_dataFinal;
};
