#pragma once

#include "grobject.h"

// One open IF or WHILE block of a running function. Its lines run while Cond
// differs from InElse and are skipped while the two are equal; Nest counts
// the blocks opened inside a skipped part, whose END closes nothing.
class TGRFunctionNooseStackItem final : public TGRObject {
public:
    explicit TGRFunctionNooseStackItem(TGRObject* boss = nullptr) : TGRObject(boss) {}
    bool Cond = false;
    bool InElse = false;
    int Nest = 0;
    int StartLine = 0;
    bool IsLoop = false;
};
