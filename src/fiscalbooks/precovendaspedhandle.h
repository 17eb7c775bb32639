#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class TKxDataSet;

// Generates the monthly sale prices of a range of months: per product and
// month the highest price it was sold at, each month saved in one transaction.
class TPrecoVendaSpedHandle final {
public:
    TPrecoVendaSpedHandle();
    ~TPrecoVendaSpedHandle();
    TPrecoVendaSpedHandle(const TPrecoVendaSpedHandle&) = delete;
    TPrecoVendaSpedHandle& operator=(const TPrecoVendaSpedHandle&) = delete;

    // The input box of the generation: the question and the proposed text,
    // the answer (the proposed text when cancelled). The screen gives the
    // real box; without it nothing is asked and nothing generated.
    static std::function<QString(const QString& pergunta, const QString& proposto)> Pergunta;

    // Asks the periods ("mm/yyyy") and the product, then generates.
    void GeraPrecos();
    // The months from the initial to the final period; a blank period stops
    // without a message. Returns the number of months generated.
    int GeraPrecos(const QString& periodoInicial, const QString& periodoFinal, const QString& produto);
    // Adds the current product's row of the month when it sold in it.
    void InserePreco(const QDate& mes);
    void AbreProdutos(const QString& produto);

private:
    std::unique_ptr<TKxDataSet> m_produtos;
};
