#pragma once

#include "entidadecustom.h"

// A supplier-payment (PagFor) profile: bank, layouts, folder, accounts and
// company-level macro values, and the running remittance file number. Load
// it by key before asking for a number.
class TFinPagForDef : public TEntidadeCustom {
public:
    TFinPagForDef() = default;

    // The next remittance file number, used up at once: a remittance that
    // fails afterwards leaves a gap rather than a number written twice.
    int ProximaSequenciaArquivo();

protected:
    void DefineEntity() override;
    void ValidField(const QString& fieldName, bool allFields) override;
};
