#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>

// The collection notice of one title: which of the two texts it takes and
// the placeholders filled in, whatever their case.
class TCobrancaEmailTexto final {
public:
    TCobrancaEmailTexto() = delete;

    // Overdue only strictly after the due date: a title due today still
    // takes the not-yet-due texts.
    static bool Vencido(const QDate& hoje, const QDate& vencimento);

    // "<Cliente>", "<NumTitulo>", "<DtVencto>" and "<VlrTitulo>" (value as
    // "98.765,40"), in any case.
    static QString Substitui(const QString& texto, const QString& cliente, const QString& numTitulo,
                             const QDate& vencimento, const TKxDecimal& valor);
};
