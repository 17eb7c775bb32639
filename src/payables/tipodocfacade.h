#pragma once

#include "sqlcomando.h"

// The one door of the document-kind register to the kinds' queries.
class TTipoDocFacade final {
public:
    TTipoDocFacade() = delete;

    // The register's search: every kind, active or not, in no order.
    static TSqlComando SqlTipoDoc();
};
