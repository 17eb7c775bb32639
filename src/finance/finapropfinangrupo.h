#pragma once

#include "entidadecustom.h"

// An appropriation group (FINAPROPFINANGRUPO): its key comes from the
// generator when a group is inserted, so a new group passes the key check;
// its code is unique among the groups.
class TFinApropFinanGrupo : public TEntidadeCustom {
protected:
    void DefineEntity() override;
    void ValidField(const QString& fieldName, bool allFields) override;
};
