#include "dcuser.h"

TDCUser::TDCUser(TGRObject* boss) : TDCObjectChild(boss) {}
