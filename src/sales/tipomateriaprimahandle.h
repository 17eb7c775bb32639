#pragma once

#include "sqlcomando.h"

#include <memory>

class TKxDataSet;

// The processes of the raw-material types; today only the search list, which
// the register screen takes from here.
class TTipoMateriaPrimaHandle final {
public:
    TTipoMateriaPrimaHandle();
    ~TTipoMateriaPrimaHandle();

    static TSqlComando SqlTiposMateriaPrima();
    // A data set on the default connection, made with the handle.
    TKxDataSet* DataSet() const { return m_dataSet.get(); }

private:
    std::unique_ptr<TKxDataSet> m_dataSet;
};
