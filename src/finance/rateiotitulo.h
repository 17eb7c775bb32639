#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVector>

// The arithmetic and texts of a title's apportionment over appropriations
// and cost centres, and of its withheld taxes, shared by the two frames.
class TRateioTitulo final {
public:
    TRateioTitulo() = delete;

    // The rows a template gives a title: each percentage of the value in
    // cents. When the percentages total 100 (to two decimals) the last row
    // takes what the others left, so the rows add up to the value exactly.
    static QVector<TKxDecimal> ValoresDoModelo(const QVector<TKxDecimal>& percentuais, const TKxDecimal& valorTitulo);
    // The value of a percentage of the title, in cents; 0 for a title of 0.
    static TKxDecimal ValorDoPercentual(const TKxDecimal& valorTitulo, const TKxDecimal& percentual);
    // The row's share of the title with two decimals ("0,00" when either is 0).
    static QString Percentual(const TKxDecimal& valor, const TKxDecimal& valorTitulo);
    // The three-line refusal of a total above the title's value.
    static QString MensagemExcedido(const TKxDecimal& total, const TKxDecimal& valorTitulo,
                                    const QString& mascaraTotal = QStringLiteral("###,###,##0.000"));
    // The companies whose cost centres may be chosen: the company and its
    // head office when it has one; with `apropriacao` above 0 only the cost
    // centres linked to that appropriation.
    static QString CondicaoCentroCusto(qint64 empresa, qint64 matriz, qint64 apropriacao);
    // A table or column name an owner screen hands a frame, refused unless it
    // is a plain identifier.
    static QString Identificador(const QString& nome);
};
