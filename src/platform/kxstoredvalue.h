#pragma once

#include <QVariant>

class TKxChangedRow;

// For an update resolver: the store filled a column an inserted row left
// empty (a column default or a trigger). The row takes the stored value, so
// that a later change or delete of it finds the row as it is stored. Rows of
// other kinds, and columns the row already fills, are left as they are.
void KxTakeStoredValue(const TKxChangedRow& row, int index, const QVariant& value);
