#pragma once

#include "kxprint.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

// "Resumo Faturamento" on the character grid: what the session company billed
// per product in the period (unit value times the instalment's share times
// the quantity), optionally one page block per product group with its total.
class TRelatorioResumoFaturamentoPrintHandle final : public TKxPrint {
public:
    // One product of the working set.
    struct TProdutoResumo {
        QString pk_produto;
        QString descricao;
        TKxDecimal valor;  // four decimals
        int fk_grupoProd = 0;
    };

    TRelatorioResumoFaturamentoPrintHandle();
    ~TRelatorioResumoFaturamentoPrintHandle() override;

    QDate DataInicial;
    QDate DataFinal;
    bool SeparaPorGrupo = true;
    int Filtro = 0;             // TRelatorioResumoFaturamentoDAO::TFiltro
    bool PorVencimento = true;  // false: by the instalments' issue date

    // Reads the billed items into the working set, in print order.
    void Totaliza();
    const QVector<TProdutoResumo>& Produtos() const { return m_produtos; }
    // Pages printed by the last run.
    int Paginas() const { return m_pagina; }

protected:
    void PrintReport() override;

private:
    void Cabecalho();
    void Total(const TKxDecimal& total);

    QVector<TProdutoResumo> m_produtos;
    QString m_empresa;
    QDate m_hoje;
    int m_linha = 0;
    int m_pagina = 0;
};
