#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

#include <memory>

class TKxDataSet;

// What the four billing reports share: the report rows and the operations to
// choose from, and the pass that marks the first row of each note, drops
// repeated rows and writes the group and grand totals into every row. The
// rows are computed in memory only; nothing is written back.
class TFaturamentoBHandle {
public:
    TFaturamentoBHandle();
    virtual ~TFaturamentoBHandle();
    TFaturamentoBHandle(const TFaturamentoBHandle&) = delete;
    TFaturamentoBHandle& operator=(const TFaturamentoBHandle&) = delete;

    TKxDataSet* Dados() const { return m_dados.get(); }
    TKxDataSet* ListaOperacoes() const { return m_listaOperacoes.get(); }

    void CarregaOperacoes();

protected:
    enum class TAgrupamento { Produto, Cliente, ClienteAnalitico, Dia };

    void Calcula(const TSqlComando& comando, TAgrupamento agrupamento, bool pedido, bool vendedor);

private:
    std::unique_ptr<TKxDataSet> m_dados;
    std::unique_ptr<TKxDataSet> m_listaOperacoes;
};
