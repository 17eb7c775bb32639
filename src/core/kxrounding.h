#pragma once

#include "kxvalues.h"

#include <QString>

// Amounts and quantities are rounded in one place: to the decimals of a display
// mask ("#,##0.00"), in decimal as a person does it (2,675 gives 2,68), working on
// the shortest decimal text of the double, never on its binary artefacts.
//
// A mask is a number format in the original mask language: "0" a digit always
// shown, "#" a digit shown when significant, the first "." the decimal point,
// "," (anywhere before it) thousands grouping, quoted or other characters literal
// text, and up to three sections "positive;negative;zero". Only "0" and "#" after
// the decimal point count as decimals. Output is always in the program's fixed
// Brazilian format: decimal comma, thousands point.

// Rounding method of the session company's commercial preferences (MetodoArred):
// 2 raises the last kept decimal only when the dropped fraction is above 0,55;
// any other value raises it from 0,5 on (half away from zero).
void SetRoundingMethod(int method);
int RoundingMethod();

// Masks of the domains VALOR_PADRAO and QTD_PADRAO. The data dictionary sets them
// when it loads its domains; until then "#,##0.00" and "#,##0.000" hold.
void SetValueMask(const QString& mask);
QString ValueMask();
void SetQuantityMask(const QString& mask);
QString QuantityMask();

// Number of decimals of a mask: the "0" and "#" after its first decimal point.
int KxMaskDecimals(const QString& mask);

double RoundByMask(const QString& mask, double value);
// The value rounded by RoundByMask, then written with the same mask.
QString FormatByMask(const QString& mask, double value);

double RoundValue(double value);
QString FormatValue(double value);
double RoundQuantity(double value);
QString FormatQuantity(double value);
// An amount of money as people read it beside a caption ("Pagar: 8.925,00"):
// two decimals, whatever the precision the value mask keeps for storage.
QString FormatMoney(double value);

// The exact forms of the routines above, by the same rule and the same company
// method: the result has the mask's decimals (or `decimals`) as its scale.
// Throws EKxError when rounding up does not fit.
TKxDecimal RoundByMask(const QString& mask, const TKxDecimal& value);
TKxDecimal RoundValue(const TKxDecimal& value);
TKxDecimal RoundQuantity(const TKxDecimal& value);
TKxDecimal RoundDecimals(const TKxDecimal& value, int decimals);

// The value rounded half away from zero to `decimals` places and written with a
// "." and no grouping ("-12.50"): for machine texts and fixed-width fields.
// Not affected by the rounding method.
QString KxFixedText(double value, int decimals);
