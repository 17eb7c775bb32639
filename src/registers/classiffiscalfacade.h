#pragma once

#include <QString>

// What the screens ask of the fiscal classifications.
class TClassifFiscalFacade final {
public:
    TClassifFiscalFacade() = delete;

    static QString SqlPesquisa();
    // The split a new classification of this code takes (TClassifFiscalDAO).
    static int ProximoDesmembramento(const QString& classificacao);
};
