#include "reportsscreens.h"

#include "frmparamlist.h"
#include "grprocessor.h"

void RegisterReportsScreens()
{
    TGRProcessor::ParamFormFactory = [] { return std::make_unique<TGRParamDialog>(); };
}
