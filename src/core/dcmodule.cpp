/*
 * Only constructs a module under its Boss; the fields keep their defaults.
 */
#include "dcmodule.h"

TDCModule::TDCModule(TGRObject* boss) : TDCObjectChild(boss) {}
