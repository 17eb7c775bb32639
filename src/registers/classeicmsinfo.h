#pragma once

#include "kxvalues.h"

#include <QString>

// What the ICMS class of an item says for one route: filled by
// TClasseIcms::GetClasseICMSInfo and copied by the caller. When no row
// matches, the values stay as the caller passed them and Encontrado is false.
struct TClasseICMSInfo {
    TKxDecimal Aliquota = TKxDecimal(0, 4);     // ICMS rate, percent
    TKxDecimal Reducao = TKxDecimal(0, 4);      // base reduction, percent
    QString Cst;                                // the two CST digits after the goods-origin digit
    TKxDecimal Diferimento = TKxDecimal(0, 4);  // deferred share of the ICMS, percent
    bool Encontrado = false;
    // The row the values came from, so the tax engine need not trust a cursor:
    // the key of the origin/destination exception, or of the destination's rate
    // row (the one the interstate sharing reads); 0 for the one not used.
    int PkClasseIcmsOrigDest = 0;
    int PkClasseIcmsAliq = 0;
};
