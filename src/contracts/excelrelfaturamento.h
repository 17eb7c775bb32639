#pragma once

#include "exceldatasethandle.h"

// The contract billing summary as a sheet.
class TExcelRelFaturamento final : public TExcelDataSetHandle {
protected:
    void Inicializa() override;
};
