#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QList>
#include <QString>

// The filters of the incoming-note report. Empty texts, supplier 0 and
// null dates mean "not filtered"; every value travels as a parameter.
struct TFiltroRecebimentoFiscal {
    QList<int> Status;  // incoming-note states
    QString Ordem = QStringLiteral("data");  // "data", "nota", "fornecedor", "produto"
    QString NotaInicial;
    QString NotaFinal;
    QDate DataInicial;
    QDate DataFinal;
    QString ProdutoInicial;
    QString ProdutoFinal;
    int FornecedorInicial = 0;
    int FornecedorFinal = 0;
};

// The queries of the incoming-note report, over the company's notes.
class TRelatorioRecebimentoFiscalDAO final {
public:
    // The distinct note numbers in the states, for the number look-ups
    // (numbers holding "##" or not above "000000" left out).
    static TSqlComando SQLNumerosNotas(int empresa, const QList<int>& status);
    // One row per note item, ordered by the key.
    static TSqlComando SQLAnalitico(int empresa, const TFiltroRecebimentoFiscal& filtro);
    // One row per note, ordered by the key (products not filtered).
    static TSqlComando SQLSintetico(int empresa, const TFiltroRecebimentoFiscal& filtro);
};
