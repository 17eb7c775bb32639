#pragma once

#include "entidadecustom.h"

#include <QVariant>

// A financial appropriation code (FINAPROPFINAN): the key comes from the
// generator on insert; the code shown to users (APELIDO) is unique, and the
// kind is "D" (payables) or "C" (receivables). Checks only fill the error
// list; the caller shows it.
class TFinApropFinan : public TEntidadeCustom {
public:
    // True when the cost centre may be charged together with the appropriation.
    static bool CentroCustoPermitido(qint64 apropriacao, qint64 centroCusto);
    // True when an appropriation already has the code, exactly as typed.
    static bool ApelidoExiste(const QVariant& codigo);

protected:
    void DefineEntity() override;
    void ValidField(const QString& fieldName, bool allFields) override;
};
