#include "reportsscreens.h"

#include "debugfuncform.h"
#include "grprogram.h"

void RegisterReportsScreens()
{
    TGRProgram::DebuggerFactory = [](TGRProgram*) { return std::make_unique<TDebugFuncForm>(); };
}
