#pragma once

#include "kxdbgrid.h"

#include <QAbstractItemModel>
#include <gtest/gtest.h>

// Whether a grid on the page shows its data set's rows: as many model rows as
// records, and the first of them inside the visible part of the grid.
inline ::testing::AssertionResult MostraAsLinhas(const TKxDbGrid* grade, int registros)
{
    if (!grade->isVisible())
        return ::testing::AssertionFailure() << "hidden grid";
    const int linhas = grade->model()->rowCount();
    if (linhas != registros)
        return ::testing::AssertionFailure() << linhas << " rows for " << registros << " records";
    if (linhas > 0 && !grade->viewport()->rect().intersects(grade->visualRect(grade->model()->index(0, 0))))
        return ::testing::AssertionFailure() << "the first row is out of sight";
    return ::testing::AssertionSuccess();
}
