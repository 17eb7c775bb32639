#include "reportsscreens.h"

#include "debugfuncform.h"
#include "frmparamlist.h"
#include "grprocessor.h"
#include "grprogram.h"

void RegisterReportsScreens()
{
    TGRProcessor::ParamFormFactory = [] { return std::make_unique<TGRParamDialog>(); };
    TGRProgram::DebuggerFactory = [](TGRProgram*) { return std::make_unique<TDebugFuncForm>(); };
}
