#pragma once

#include "entidadecustom.h"

// The collection terms of a company or a client (FININSTRUCAOCOBRANCA):
// interest, daily late fee and fine with the days after the due date from
// which each runs. The instruction screen makes its data set this entity's
// validation data set and checks the row before saving and each field as the
// user leaves it.
class TFinInstrucaoCobranca : public TEntidadeCustom {
protected:
    void DefineEntity() override;
    void ValidField(const QString& fieldName, bool allFields) override;
};
