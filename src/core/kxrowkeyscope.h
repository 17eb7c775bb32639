#pragma once

// While one lives on this thread, TKxConnection::NextID is taking the key of
// a new row, which may come from a block the connection reserved ahead (one
// gen_id for many rows). Outside it NextID asks the generator each time: a
// generator that numbers documents must give its next value in order, and
// at once after an administrator restarts it.
class TKxRowKeyScope {
public:
    TKxRowKeyScope();
    ~TKxRowKeyScope();
    TKxRowKeyScope(const TKxRowKeyScope&) = delete;
    TKxRowKeyScope& operator=(const TKxRowKeyScope&) = delete;

    static bool Active();
};
