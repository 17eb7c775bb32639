#pragma once

#include <QDate>
#include <QString>

// What the pre-billing summary computes by itself: the period a contract is
// billed for and the fixed-width fields of the text print.
class TPreFaturamento final {
public:
    TPreFaturamento() = delete;

    // The period from the day after the last billed date when there is one,
    // else from the given start, else from the default date; up to the given
    // end, else the default date. An invalid date is one not given.
    static void PeriodoCobranca(QDate& inicio, QDate& fim, const QDate& padrao, const QDate& inicioInformado,
                                const QDate& fimInformado, const QDate& ultimoFaturamento);
    // The text right-aligned in 10 characters; a longer text stays whole.
    static void Campo10(const QString& texto, QString& campo);
    // The text preceded by blanks up to the width; a longer text stays whole.
    static QString AlinhaDireita(const QString& texto, int largura);
};
