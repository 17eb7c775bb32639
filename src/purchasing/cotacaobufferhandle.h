#pragma once

#include "kxvalues.h"

#include <QPointer>
#include <QString>
#include <QVector>

class TCotacao;

// The suppliers a buyer picks for offers, held until the selection closes and
// then turned into offers of the current item or of every item of the
// quotation. Kept by the item frame; empty between two selections.
class TCotacaoBufferHandle final {
public:
    struct TFornecedor {
        int CliFor = 0;
        QString Nome;
        TKxDecimal Qtd;
    };

    // Remembers the quotation and its current item's product and quantity.
    void Prepara(TCotacao* cotacao);
    QString Produto() const { return m_produto; }
    TKxDecimal Quantidade() const { return m_quantidade; }

    void Adiciona(int cliFor, const QString& nome);
    const QVector<TFornecedor>& Fornecedores() const { return m_fornecedores; }

    // Each buffered supplier without an offer on the item (the current one, or
    // every item in row order) gets one of the item's quantity at price 0.
    // The buffer is emptied. The number of offers added.
    int Aplica(bool todosItens);

    // A supplier not registered for the product is offered registration; on
    // Yes it is saved at once. True when a registration was saved.
    static bool OfereceCadastro(int fornecedor, const QString& produto);

private:
    int AplicaItem();

    QPointer<TCotacao> m_cotacao;
    QString m_produto;
    TKxDecimal m_quantidade;
    QVector<TFornecedor> m_fornecedores;
};
