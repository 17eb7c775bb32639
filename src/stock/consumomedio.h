#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

struct TLinhaConsumoMedio {
    bool Seleciona = false;
    QString FK_Produto;
    QString Descricao;
    int QtdeDias = 0;
    TKxDecimal QtdeConsumida;
    TKxDecimal ConsumoMedio;
    TKxDecimal EstoqueMin;
};

// Average daily consumption of the products issued in a period at the places
// of the chosen companies, and its use as the products' minimum stock.
class TConsumoMedio {
public:
    // The issues ("S") of the period, both days included, per product (only the
    // product given, when one is). The days are the span between the first and
    // the last issue of the product inside the period, plus one; the average
    // is rounded to `casas` decimals.
    static QVector<TLinhaConsumoMedio> Calcula(const QDate& dataDe, const QDate& dataAte, const QString& produto,
                                               const QList<int>& empresas, int casas);
    // Writes the average of every selected row as its product's minimum stock,
    // all in one transaction (rolled back whole on any error), and keeps the
    // value in the row. Without a selected row it only warns.
    static void AlteraEstoqueMinimo(QVector<TLinhaConsumoMedio>& linhas);
};
